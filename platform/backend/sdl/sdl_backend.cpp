// The SDL2 backend's event loop side. Wait takes what SDL has queued, and when nothing is there
// sleeps in SDL's own event wait, which blocks on the display connection; the fd watcher wakes it
// when one of the loop's fds is ready, and an open audio device bounds it so the device can close
// when its sound has ended. A wait thus ends for input, an fd, or its timeout, and an idle program
// wakes only when its next timer is due.
#include "backend/sdl/sdl_backend.h"

#include "backend/fd_wait.h"
#include "backend/sdl/fd_watcher.h"
#include "backend/sdl/foreign_windows.h"
#include "backend/sdl/host_windows.h"
#include "backend/sdl/pointer_capture.h"
#include "backend/sdl/sdl_audio.h"
#include "backend/sdl/sdl_keys.h"
#include "backend/sdl/x11_window_facts.h"
#include "kernel/codepage.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win16::backend {
namespace {

using Clock = std::chrono::steady_clock;

// The window systems that the environment names, in SDL's driver names.
std::string WindowSystems() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    bool x11 = set("DISPLAY");
    bool wayland = set("WAYLAND_DISPLAY");
    if (x11 && !wayland) return "x11";
    if (wayland && !x11) return "wayland";
    return "x11,wayland";
}

// SDL's video subsystem for the backend's lifetime; it must outlive the host windows.
struct VideoSubsystem {
    bool started = false;
    VideoSubsystem() {
        // The program handles its own signals; it lets the screen saver run; it draws in software,
        // so a framebuffer of the window system's own is both simpler and faster than one through
        // a 3D driver for every small window; windows are activated only when USER says so.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_APP_NAME, "Postlet");
        // Only a window system is a display; SDL would otherwise settle for a driver that draws
        // into memory. SDL_VIDEODRIVER, where the user set it, still has the last word.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, WindowSystems().c_str());
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~VideoSubsystem() {
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

bool ScreenModeAsked() {
    const char* value = std::getenv("POSTLET_SDL_SCREEN");
    if (value != nullptr && std::strcmp(value, "1") == 0) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

int MouseButtonOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(Uint32 wakeEvent) : windows_(ScreenModeAsked()), watcher_(wakeEvent) {
        if (OnX11()) {
            TolerateGoneX11Windows();
            watchingScreen_ = WatchX11ScreenSize(windows_.WakeWindow());
        }
        shownSize_ = DisplaySize();
    }

    bool Ready() const { return video_.started && windows_.Ready(); }
    const char* Name() const override { return "sdl"; }
    void Present(const Scene& scene) override {
        // Making a host window resets what SDL's connection asks of the root window.
        if (windows_.Present(scene) && watchingScreen_) WatchX11ScreenSize(windows_.WakeWindow());
    }
    std::vector<HostEvent> Wait(std::optional<std::chrono::milliseconds> timeout,
                                std::span<WaitFd> fds) override;
    bool Play(const Sound& sound) override { return audio_.Play(sound); }
    std::optional<DisplayExtent> DisplaySize() override;
    void SetClipboardText(const std::optional<std::string>& text) override;
    std::optional<std::string> ClipboardText() override;
    void CapturePointer(bool captured) override { capture_.Set(captured); }

    // Other programs' windows are known on X11 only; on Wayland there is no telling.
    std::vector<uint64_t> WindowsOfProcesses(std::span<const int> processes) override {
        return OnX11() ? foreign_.OfProcesses(processes) : std::vector<uint64_t>{};
    }
    bool ForeignWindowIconic(uint64_t window) override {
        return OnX11() && foreign_.Iconic(window);
    }
    std::string ForeignWindowTitle(uint64_t window) override {
        return OnX11() ? foreign_.Title(window) : std::string();
    }
    bool RestoreForeignWindow(uint64_t window) override {
        return OnX11() && foreign_.Restore(window);
    }
    bool RaiseForeignWindow(uint64_t window) override { return OnX11() && foreign_.Raise(window); }

  private:
    static bool OnX11() {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver != nullptr && std::strcmp(driver, "x11") == 0;
    }
    void Translate(const SDL_Event& event, std::vector<HostEvent>& out);
    void Mouse(HostEvent::Kind kind, Uint32 windowId, int x, int y, int button,
               std::vector<HostEvent>& out);
    // Reports the display's size when it is not the one reported last.
    void DisplayResized(std::optional<DisplayExtent> size, std::vector<HostEvent>& out);
    void FocusLeft(std::vector<HostEvent>& out);

    VideoSubsystem video_; // first in, last out
    HostWindows windows_;
    FdWatcher watcher_;
    SdlAudio audio_;
    ForeignWindows foreign_;
    PointerCapture capture_;
    bool textSuppressed_ = false; // the last key had Alt held: its text is a system key's
    std::optional<DisplayExtent> shownSize_; // the display's size as last reported
    bool watchingScreen_ = false;            // on X11: the root window's size
    bool focusLost_ = false; // a host window of the program lost the focus: to whom?
    bool toldBlur_ = false;  // USER last heard that another program has the focus
};

std::optional<DisplayExtent> SdlBackend::DisplaySize() {
    // On X11 the screen is the X screen, which host window positions address; elsewhere the
    // first display, whose size SDL keeps up to date.
    if (OnX11()) {
        if (auto size = X11ScreenSize(windows_.WakeWindow()))
            return DisplayExtent{size->first, size->second};
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return std::nullopt;
    return DisplayExtent{bounds.w, bounds.h};
}

void SdlBackend::DisplayResized(std::optional<DisplayExtent> size, std::vector<HostEvent>& out) {
    if (!size) return;
    if (shownSize_ && shownSize_->width == size->width && shownSize_->height == size->height)
        return;
    shownSize_ = size;
    HostEvent e;
    e.kind = HostEvent::Kind::DisplaySize;
    e.x = size->width;
    e.y = size->height;
    out.push_back(e);
}

std::vector<HostEvent> SdlBackend::Wait(std::optional<std::chrono::milliseconds> timeout,
                                        std::span<WaitFd> fds) {
    std::optional<Clock::time_point> deadline;
    if (timeout) deadline = Clock::now() + std::max(*timeout, std::chrono::milliseconds(0));
    bool watching =
        std::ranges::any_of(fds, [](const WaitFd& f) { return f.fd >= 0 && (f.read || f.write); });
    std::vector<HostEvent> events;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) Translate(event, events);
        capture_.Poll(windows_, events);
        FocusLeft(events);
        bool ready = PollFds(fds, std::chrono::milliseconds(0));
        if (!events.empty() || ready) return events;

        Clock::time_point now = Clock::now();
        audio_.Idle(now);
        if (deadline && now >= *deadline) return events;
        std::optional<Clock::time_point> until = deadline;
        if (auto audio = audio_.OpenUntil()) until = until ? std::min(*until, *audio) : *audio;
        if (auto poll = capture_.PollInterval())
            until = until ? std::min(*until, now + *poll) : now + *poll;

        // The watch is left on after the wait: an idle loop waits on the same fds each time, and
        // finds the watch still running.
        if (watching) {
            watcher_.Arm(fds);
        } else {
            watcher_.Disarm();
        }
        int got;
        if (until) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
            got = SDL_WaitEventTimeout(&event,
                                       static_cast<int>(std::clamp<long long>(left, 1, INT_MAX)));
        } else {
            got = SDL_WaitEvent(&event);
        }
        if (got != 0) Translate(event, events);
    }
}

void SdlBackend::SetClipboardText(const std::optional<std::string>& text) {
    // SDL has no call that empties the clipboard; empty text is what it reports as no text.
    std::string utf8 = text ? kernel::Utf8FromAnsi(*text) : std::string();
    if (SDL_SetClipboardText(utf8.c_str()) != 0)
        std::fprintf(stderr, "postlet: cannot set the host's clipboard: %s\n", SDL_GetError());
}

std::optional<std::string> SdlBackend::ClipboardText() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) return std::nullopt;
    std::string ansi = kernel::AnsiFromUtf8(utf8);
    SDL_free(utf8);
    return ansi;
}

void SdlBackend::Mouse(HostEvent::Kind kind, Uint32 windowId, int x, int y, int button,
                       std::vector<HostEvent>& out) {
    std::optional<POINT> at = windows_.ScreenPoint(windowId, x, y);
    if (!at) return;
    HostEvent e;
    e.kind = kind;
    e.x = at->x;
    e.y = at->y;
    e.button = button;
    out.push_back(e);
}

// The host says only which window lost the focus; whether it went to another window of the
// program shows once the events that came with it are in. Another program has it when none of
// the program's windows has it.
void SdlBackend::FocusLeft(std::vector<HostEvent>& out) {
    if (!focusLost_) return;
    focusLost_ = false;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    if (focused != nullptr && windows_.ItemOf(SDL_GetWindowID(focused)) != 0) return;
    if (std::ranges::any_of(out,
                            [](const HostEvent& h) { return h.kind == HostEvent::Kind::Focus; }))
        return;
    HostEvent e;
    e.kind = HostEvent::Kind::Focus;
    e.itemId = 0;
    out.push_back(e);
    toldBlur_ = true;
}

void SdlBackend::Translate(const SDL_Event& event, std::vector<HostEvent>& out) {
    // While the global pointer stands in for SDL's capture, it alone tells the mouse.
    if (capture_.Polling() && (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                               event.type == SDL_MOUSEBUTTONUP))
        return;
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        const SDL_WindowEvent& w = event.window;
        if (w.event == SDL_WINDOWEVENT_EXPOSED) {
            windows_.Refresh(w.windowID);
        } else if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (windows_.ItemOf(w.windowID) != 0) focusLost_ = true;
        } else if (w.event == SDL_WINDOWEVENT_CLOSE || w.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            uint32_t item = windows_.ItemOf(w.windowID);
            if (item == 0) break;
            if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED && windows_.IsPopup(w.windowID)) {
                focusLost_ = false;
                windows_.FocusActive();
                break;
            }
            // Focus on the active item is only the host's echo of an activation, unless USER
            // heard that the focus had gone; raising windows into their order makes the host
            // focus each in turn, and only the last one counts.
            if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                std::erase_if(out,
                              [](const HostEvent& h) { return h.kind == HostEvent::Kind::Focus; });
                focusLost_ = false;
                bool wasBlurred = toldBlur_;
                toldBlur_ = false;
                if (item == windows_.ActiveItem() && !wasBlurred) break;
            }
            HostEvent e;
            e.kind =
                w.event == SDL_WINDOWEVENT_CLOSE ? HostEvent::Kind::Close : HostEvent::Kind::Focus;
            e.itemId = item;
            out.push_back(e);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        Mouse(HostEvent::Kind::MouseMove, event.motion.windowID, event.motion.x, event.motion.y, 0,
              out);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = MouseButtonOf(event.button.button);
        if (button == 0) break;
        Mouse(event.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Kind::ButtonDown
                                                : HostEvent::Kind::ButtonUp,
              event.button.windowID, event.button.x, event.button.y, button, out);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        bool alt = (key.mod & KMOD_ALT) != 0;
        // AltGr comes as Ctrl+Alt or as the mode key, and types text.
        textSuppressed_ = alt && (key.mod & (KMOD_CTRL | KMOD_MODE)) == 0;
        if (int vk = VirtualKeyOf(key.sym); vk != 0) {
            HostEvent e;
            e.kind = event.type == SDL_KEYDOWN ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
            e.virtualKey = vk;
            e.alt = alt;
            out.push_back(e);
        }
        if (event.type == SDL_KEYDOWN) {
            if (char c = ControlCharacterOf(key); c != 0) {
                HostEvent e;
                e.kind = HostEvent::Kind::Char;
                e.character = c;
                out.push_back(e);
            }
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (textSuppressed_) break;
        for (char c : kernel::AnsiFromUtf8(event.text.text)) {
            HostEvent e;
            e.kind = HostEvent::Kind::Char;
            e.character = c;
            out.push_back(e);
        }
        break;
    case SDL_SYSWMEVENT:
        if (auto size = X11ScreenSizeChange(event))
            DisplayResized(DisplayExtent{size->first, size->second}, out);
        break;
    case SDL_DISPLAYEVENT:
        if (!OnX11()) DisplayResized(DisplaySize(), out);
        break;
    default: break; // the fd watcher's wake event among them: it only ends the wait
    }
}

} // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string& error) {
    Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent == static_cast<Uint32>(-1)) {
        error = "no SDL event type is left";
        return nullptr;
    }
    auto backend = std::make_unique<SdlBackend>(wakeEvent);
    if (!backend->Ready()) {
        error = SDL_GetError();
        return nullptr;
    }
    return backend;
}

} // namespace win16::backend

extern "C" win16::backend::Backend* Win16CreateSdlBackend(std::string* error) {
    std::string reason;
    std::unique_ptr<win16::backend::Backend> backend = win16::backend::CreateSdlBackend(reason);
    if (!backend && error != nullptr) *error = reason;
    return backend.release();
}
