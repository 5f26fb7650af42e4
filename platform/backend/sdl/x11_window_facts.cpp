/*
 * Takes SDL's own X11 display and window out of an SDL window and makes plain Xlib calls on them.
 * Each function given a window starts at X11Of and gives up early when that yields nothing; the
 * size functions then step from the window to its root. WatchX11ScreenSize turns on the events
 * that X11ScreenSizeChange later decodes. The error handler stands apart, sharing only passedOn
 * with its installer.
 */
#include "backend/sdl/x11_window_facts.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace win16::backend {
namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

std::optional<X11Window> X11Of(SDL_Window* window) {
    if (window == nullptr) return std::nullopt;
    SDL_SysWMinfo info;
    // SDL reads the version in the struct before filling it, so it must be set first or the call
    // fails.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

Window RootOf(const X11Window& x) {
    XWindowAttributes attributes;
    // Zero means failure; callers test for it before using the root.
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return 0;
    return attributes.root;
}

// The handler found when the tolerant one went in, which every other error goes on to.
XErrorHandler passedOn = nullptr;

int IgnoreGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return passedOn != nullptr ? passedOn(display, error) : 0;
}

} // namespace

void TolerateGoneX11Windows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    XErrorHandler before = XSetErrorHandler(IgnoreGoneWindows);
    // On a repeated call the handler found is IgnoreGoneWindows itself; storing it would make it
    // call itself without end on any other error.
    if (before != IgnoreGoneWindows) passedOn = before;
}

std::optional<std::pair<int, int>> X11ScreenSize(SDL_Window* window) {
    auto x = X11Of(window);
    if (!x) return std::nullopt;
    Window root = RootOf(*x);
    XWindowAttributes attributes;
    if (root == 0 || XGetWindowAttributes(x->display, root, &attributes) == 0) return std::nullopt;
    return std::pair{attributes.width, attributes.height};
}

bool WatchX11ScreenSize(SDL_Window* window) {
    auto x = X11Of(window);
    if (!x) return false;
    Window root = RootOf(*x);
    XWindowAttributes attributes;
    if (root == 0 || XGetWindowAttributes(x->display, root, &attributes) == 0) return false;
    // The root's event mask is per client; SDL's own selections on it stay.
    if ((attributes.your_event_mask & StructureNotifyMask) == 0) {
        // XSelectInput replaces this client's whole mask, so the bits already set are sent again
        // with the new one.
        XSelectInput(x->display, root, attributes.your_event_mask | StructureNotifyMask);
        XFlush(x->display);
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

std::optional<std::pair<int, int>> X11ScreenSizeChange(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != ConfigureNotify) return std::nullopt;
    // Only a root window's own configuration counts, not that of a window SDL watches.
    Display* display = x.xconfigure.display;
    // A display can have several screens, each with its own root, so all are compared.
    for (int screen = 0; screen < ScreenCount(display); ++screen)
        if (RootWindow(display, screen) == x.xconfigure.window)
            return std::pair{x.xconfigure.width, x.xconfigure.height};
    return std::nullopt;
}

void MarkX11Dialog(SDL_Window* window) {
    auto x = X11Of(window);
    if (!x) return;
    Atom type = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Format 32 data is passed as C longs, which an Atom matches in size; the 1 counts elements,
    // not bytes.
    XChangeProperty(x->display, x->window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    XFlush(x->display);
}

} // namespace win16::backend
