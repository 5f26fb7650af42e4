// Activation, focus and capture. One top-level window is active (its caption is drawn active and
// it is in front); the focus is the window that receives the keys, inside the active window, or
// nothing while the active window is minimized (its keys then come as system keys). Activation
// moves with WM_NCACTIVATE, WM_ACTIVATE and WM_ACTIVATEAPP in the order Windows sends them.
#include "user/caret.h"
#include "user/host_focus.h"
#include "user/window_internal.h"

#include <algorithm>

namespace win16::user {
namespace {

struct FocusState {
    HWND active = 0;
    HWND focus = 0;
    HWND capture = 0;
    bool appActive = false; // the program's task is the active one
};

FocusState& State() {
    static FocusState state;
    return state;
}

bool CanActivate(const Window& w, const Window& leaving) {
    return &w != &leaving && !w.destroying && !w.IsChild() && w.IsVisible() &&
           !(w.style & WS_DISABLED);
}

} // namespace

HWND ActiveWindow() {
    return State().active;
}
HWND FocusWindow() {
    return State().focus;
}
HWND CaptureWindow() {
    return State().capture;
}

void Activate(Window* window, bool mouse, bool raise) {
    auto& state = State();
    Window* target = window != nullptr ? &TopLevelOf(*window) : nullptr;
    if (target != nullptr && (target->handle == DesktopHandle() || target->destroyed))
        target = nullptr;
    HWND newHandle = target != nullptr ? target->handle : 0;
    if (newHandle == state.active) return;
    std::shared_ptr<Window> keep = target != nullptr ? KeepAlive(*target) : nullptr;
    HWND oldHandle = state.active;
    if (Window* old = FindWindowRecord(oldHandle)) {
        auto keepOld = KeepAlive(*old);
        Send(*old, WM_NCACTIVATE, FALSE, 0);
        Send(*old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(newHandle, old->IsMinimized() ? 1 : 0));
    }
    state.active = newHandle;
    if (target != nullptr && raise && !target->destroyed && TopLevelWindows().front() != newHandle)
        SetWindowPosition(*target, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bool appActive = newHandle != 0;
    if (appActive != state.appActive) {
        state.appActive = appActive;
        std::vector<HWND> tops = TopLevelWindows();
        for (HWND h : tops)
            if (Window* w = FindWindowRecord(h))
                Send(*w, WM_ACTIVATEAPP, appActive ? TRUE : FALSE, 0);
    }
    if (target != nullptr && !target->destroyed && state.active == newHandle) {
        Send(*target, WM_NCACTIVATE, TRUE, 0);
        Send(*target, WM_ACTIVATE, mouse ? WA_CLICKACTIVE : WA_ACTIVE,
             MAKELONG(oldHandle, target->IsMinimized() ? 1 : 0));
    }
    // A focus left behind in a window that is no longer active goes.
    if (state.focus != 0) {
        Window* f = FindWindowRecord(state.focus);
        if (f == nullptr || TopLevelOf(*f).handle != state.active) SetFocus(0);
    }
    SceneChanged();
}

void ActivateNext(Window& leaving) {
    Window* next = nullptr;
    // An owned window hands activation back to its owner first.
    if (Window* owner = FindWindowRecord(leaving.owner);
        owner != nullptr && CanActivate(*owner, leaving))
        next = owner;
    const auto& tops = TopLevelWindows();
    if (next == nullptr) {
        auto it = std::find(tops.begin(), tops.end(), leaving.handle);
        for (auto i = it == tops.end() ? tops.begin() : it + 1; i != tops.end() && !next; ++i)
            if (Window* w = FindWindowRecord(*i); w != nullptr && CanActivate(*w, leaving))
                next = w;
        for (auto i = tops.begin(); i != it && i != tops.end() && !next; ++i)
            if (Window* w = FindWindowRecord(*i); w != nullptr && CanActivate(*w, leaving))
                next = w;
    }
    Activate(next, false);
}

void ForgetWindow(Window& window) {
    auto& state = State();
    if (state.active == window.handle) {
        state.active = 0;
        state.appActive = false;
    }
    if (state.focus == window.handle) state.focus = 0;
    if (state.capture == window.handle) {
        state.capture = 0;
        SyncHostCapture();
    }
    ForgetCaret(window.handle);
}

} // namespace win16::user

using namespace win16::user;

HWND WINAPI SetActiveWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || w->IsChild() || hwnd == DesktopHandle()) return 0;
    HWND previous = ActiveWindow();
    Activate(w, false);
    return previous;
}

HWND WINAPI GetActiveWindow(void) {
    return ActiveWindow();
}

HWND WINAPI SetFocus(HWND hwnd) {
    auto& state = win16::user::State();
    HWND old = state.focus;
    if (hwnd == 0) {
        if (old != 0) {
            state.focus = 0;
            if (Window* o = FindWindowRecord(old)) Send(*o, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || hwnd == DesktopHandle()) return 0;
    if (hwnd == old) return old;
    auto keep = KeepAlive(*w);
    // The focus lives in the active window: setting it activates the window that holds it.
    Window& top = TopLevelOf(*w);
    if (top.handle != state.active) {
        Activate(&top, false);
        if (w->destroyed) return 0;
    }
    old = state.focus;
    if (hwnd == old) return old;
    state.focus = hwnd;
    if (Window* o = FindWindowRecord(old)) Send(*o, WM_KILLFOCUS, hwnd, 0);
    if (state.focus == hwnd && !w->destroyed) Send(*w, WM_SETFOCUS, old, 0);
    return old;
}

HWND WINAPI GetFocus(void) {
    return FocusWindow();
}

HWND WINAPI SetCapture(HWND hwnd) {
    auto& state = win16::user::State();
    HWND previous = state.capture;
    if (FindWindowRecord(hwnd) != nullptr) state.capture = hwnd;
    SyncHostCapture();
    return previous;
}

void WINAPI ReleaseCapture(void) {
    win16::user::State().capture = 0;
    SyncHostCapture();
}

HWND WINAPI GetCapture(void) {
    return CaptureWindow();
}
