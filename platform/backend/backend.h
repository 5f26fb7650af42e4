// Backends present the screen and feed the host's input back; they do nothing else. The headless
// backend keeps everything in memory; the SDL backend shows each top-level window and each desktop
// icon as its own borderless host window at its screen position (or the whole screen in one host
// window when POSTLET_SDL_SCREEN=1) and plays sound through SDL audio. USER owns the window
// manager and asks the backend only to show what it composed and to wait for input.
#pragma once

#include "gdi/surface.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win16::backend {

// One thing on the screen: a visible top-level window or a desktop icon, front to back.
struct SceneItem {
    // What kind of window the host is to see it as, so that a window manager treats it so.
    enum class Role {
        Window, // a window of the program's, with a place in the taskbar
        Icon,   // a desktop icon: shaped to its picture and title, out of the taskbar
        Popup,  // a menu or a drop-down list: above its owner, never framed, never in a taskbar
        Dialog, // a window that belongs to another (`owner`): a dialog or message box
    };
    uint32_t id = 0; // stable while the item exists (window handle, or icon)
    RECT rect{};     // screen rectangle
    std::shared_ptr<const gdi::Surface> surface; // rect's size
    bool active = false;
    std::string title; // ANSI text
    Role role = Role::Window;
    uint32_t owner = 0; // Dialog and Popup: the item it belongs to, 0 for none
    // Which of the surface's pixels the item covers (1) and which show what lies beneath (0),
    // row by row; empty: the whole rectangle.
    std::shared_ptr<const std::vector<uint8_t>> shape;
    // The picture that stands for the window (its class icon) with alpha in the top byte, for the
    // host's taskbar and window switcher; null for none.
    std::shared_ptr<const gdi::Surface> picture;
};

struct Scene {
    int screenWidth = 0;
    int screenHeight = 0;
    uint32_t desktopColor = 0x00008080; // the desktop's background pixel
    std::vector<SceneItem> items;       // front first
};

// Input from the host, in screen coordinates. Char carries what the host typed as text (an
// ANSI character), including the control characters that the keys Enter (\r), Tab, Backspace and
// Escape and Ctrl with a letter stand for; Alt combinations give no Char, as their KeyDown has
// `alt` set. Close and Focus name the scene item whose host window the user closed or focused; a
// host window that shows the whole screen names the active item (the front one when none is).
// DisplaySize tells the host display's new size (x wide, y high) after the display changed it.
// Focus with item 0 says that the host's focus went to another program.
struct HostEvent {
    enum class Kind {
        MouseMove,
        ButtonDown,
        ButtonUp,
        KeyDown,
        KeyUp,
        Char,
        Close,
        Focus,
        DisplaySize
    };
    Kind kind = Kind::MouseMove;
    int x = 0, y = 0;    // MouseMove, ButtonDown, ButtonUp; DisplaySize: width, height
    int button = 0;      // 1 left, 2 right, 3 middle
    int virtualKey = 0;  // KeyDown, KeyUp: a VK_ code
    bool alt = false;    // KeyDown, KeyUp: Alt was held
    char character = 0;  // Char: an ANSI character
    uint32_t itemId = 0; // Close, Focus: the scene item the host window belongs to
};

// The size of a host display, in pixels.
struct DisplayExtent {
    int width = 0;
    int height = 0;
};

// Sound data in the host's terms: 16-bit signed interleaved samples.
struct Sound {
    int rate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Shows the scene; called by USER whenever something visible changed.
    virtual void Present(const Scene& scene) = 0;
    // Waits until host input arrives, one of `fds` becomes readable or writable as asked, or the
    // timeout passes (nullopt: no timeout). Answers the input that arrived and sets readyRead and
    // readyWrite of every fd as it stands on return (an error or hang-up counts as both, where
    // asked, so that the reader finds out). The headless backend has no host input: it only
    // sleeps on the fds.
    struct WaitFd {
        int fd = -1;
        bool read = false;
        bool write = false;
        bool readyRead = false;
        bool readyWrite = false;
    };
    virtual std::vector<HostEvent> Wait(std::optional<std::chrono::milliseconds> timeout,
                                        std::span<WaitFd> fds) = 0;
    // Starts a sound, cutting off one that still plays; false when the host cannot play it. The
    // headless backend has no speaker and answers true at once: the journal, not the host, is
    // where a headless run's sounds are heard.
    virtual bool Play(const Sound& sound) = 0;
    // The clipboard's text (ANSI): the host's clipboard on a display, which other programs share;
    // the headless backend keeps it in memory. nullopt puts no text there, or finds none.
    virtual void SetClipboardText(const std::optional<std::string>& text) = 0;
    virtual std::optional<std::string> ClipboardText() = 0;
    // USER's mouse capture: while it is on, every pointer event on the host's screen is the
    // program's, over the desktop and other programs' windows too, so that a tracking loop sees
    // the release wherever it happens. A display without capture leaves it a no-op.
    virtual void CapturePointer(bool captured) { (void)captured; }

    // The size of the display the backend shows on; nullopt without one (headless). A change
    // comes later as a DisplaySize event.
    virtual std::optional<DisplayExtent> DisplaySize() { return std::nullopt; }

    // The top-level windows of other programs on the host's display, for the tasks that run as
    // host processes: the windows that belong to any of `processes` (or their descendants), by
    // host window id. Only a display that tells a window's process (X11's _NET_WM_PID) finds any;
    // headless and Wayland find none.
    virtual std::vector<uint64_t> WindowsOfProcesses(std::span<const int> processes) {
        (void)processes;
        return {};
    }
    // What can be asked and done with such a window through the window manager.
    virtual bool ForeignWindowIconic(uint64_t window) { return (void)window, false; }
    virtual std::string ForeignWindowTitle(uint64_t window) { return (void)window, std::string(); }
    // Restores a minimised window, and raises and activates a window; false when the host cannot.
    virtual bool RestoreForeignWindow(uint64_t window) { return (void)window, false; }
    virtual bool RaiseForeignWindow(uint64_t window) { return (void)window, false; }
};

// The backend chosen by POSTLET_DISPLAY (headless or sdl; default sdl where DISPLAY or
// WAYLAND_DISPLAY is set, else headless). Created on first use; when SDL cannot open the display,
// the headless backend stands in and a line on standard error says so.
Backend& Current();
// For tests inside the process: replaces the current backend.
void SetCurrent(std::unique_ptr<Backend> backend);

} // namespace win16::backend
