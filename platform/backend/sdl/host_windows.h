// The host windows that show a scene. Normally each scene item (a top-level window or a desktop
// icon) has its own borderless host window at its screen position, so the host's desktop is the
// emulated screen; in screen mode one host window the size of the screen shows the composed
// picture. A hidden window always exists as well: SDL needs one to wake its event wait.
#pragma once

#include "backend/backend.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win16::backend {

class HostWindows {
  public:
    explicit HostWindows(bool screenMode);
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    // False when SDL could not make even the hidden window.
    bool Ready() const { return wakeWindow_ != nullptr; }
    bool ScreenMode() const { return screenMode_; }
    // The hidden window, which tells what the display is.
    SDL_Window* WakeWindow() const { return wakeWindow_.get(); }

    // Shows the scene; true when that made a new host window.
    bool Present(const Scene& scene);
    // The screen position of a point in a host window; nullopt for a window that shows nothing.
    std::optional<POINT> ScreenPoint(Uint32 windowId, int x, int y) const;
    // The screen position of a point of the host's whole display (the global pointer); nullopt
    // when the screen window is not there to say.
    std::optional<POINT> ScreenPointOfGlobal(int x, int y) const;
    // The scene item a host window stands for; 0 for none.
    uint32_t ItemOf(Uint32 windowId) const;
    // Whether a host window shows a pop-up (a menu, a drop-down list, the tracking outline).
    bool IsPopup(Uint32 windowId) const;
    // Gives the host's focus back to the active item's window: a pop-up that took it (SDL
    // focuses every window it shows when no window manager runs) must not keep it.
    void FocusActive();
    // The item that the last scene called active; 0 for none.
    uint32_t ActiveItem() const { return activeItem_; }
    // The host asked for a window's picture again (it was uncovered).
    void Refresh(Uint32 windowId);

  private:
    struct WindowDeleter {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    };
    using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

    struct HostWindow {
        WindowPtr window;
        Uint32 windowId = 0;
        RECT rect{};
        SceneItem::Role role = SceneItem::Role::Window;
        std::string title;
        Uint32 ownerWindowId = 0; // the host window it is transient for
        std::shared_ptr<const gdi::Surface> picture;
        std::vector<uint8_t> shape;  // as last given to the host window
        std::vector<uint32_t> shown; // the pixels last put on the host window
        int shownWidth = 0;
    };

    bool PresentItems(const Scene& scene);
    bool PresentScreen(const Scene& scene);
    void Restack(const Scene& scene);
    HostWindow* Create(const SceneItem& item);
    // Brings the window's owner, picture and shape up to the item's.
    void Dress(HostWindow& host, const SceneItem& item);
    // Puts a surface on a host window unless it shows those pixels already.
    static void Show(HostWindow& host, const gdi::Surface& surface, bool force);

    bool screenMode_;
    WindowPtr wakeWindow_;
    std::map<uint32_t, HostWindow> items_; // by item id
    std::vector<uint32_t> stack_;          // the host's stacking order of items_, front first
    uint32_t activeItem_ = 0;
    HostWindow screen_;
    uint32_t screenItem_ = 0; // what closing or focusing the screen window stands for
};

} // namespace win16::backend
