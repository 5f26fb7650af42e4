// Windows: their records and handles, the tree of parents, children and owners, creation and
// destruction with the messages Windows 3.1 sends, window words and longs (subclassing through
// GWL_WNDPROC), window text, and the questions about windows that need no geometry (IsWindow,
// GetParent, FindWindow, EnumTaskWindows, ...). All windows belong to the program's own task.
#include "backend/backend.h"
#include "kernel/ansi_case.h"
#include "kernel/cut_copy.h"
#include "kernel/tasks.h"
#include "shell/notify_icon.h"
#include "user/foreign_window.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <algorithm>
#include <map>

namespace win16::user {
namespace {

// Keeps one shared record per window in a map keyed by handle, and answers questions and makes
// changes through that record. Sibling order lives in separate lists, front first: one for
// top-level windows and one in each parent for its children; ownership is just a handle in the
// owned window's record. CreateWindowEx enters a window in the map and its list before the first
// message goes out, and DestroyWindow undoes this through SendDestroy and then FreeWindow. A sent
// message can run code that destroys the window, so callers that continue afterwards hold the
// record and test `destroyed`.
struct WindowState {
    // The map's entry decides whether a handle is valid. A record can outlive its entry while a
    // KeepAlive pointer holds it, and `destroyed` marks that state.
    std::map<HWND, std::shared_ptr<Window>> windows;
    uint32_t nextHandle = 0;
    // The desktop has a record in `windows` but no place here, so FindWindow and EnumTaskWindows
    // do not come across it.
    std::vector<HWND> topLevel; // z-order, front first
    HWND desktop = 0;
    int cascade = 0; // how many windows took a default position
    uint32_t creations = 0;
    WindowState();
    HWND NewHandle();
};

// Handles are even values from 0x40 on, as offsets in USER's heap were; a freed handle is
// handed out again only after all others, so that a stale handle rarely names a new window.
HWND WindowState::NewHandle() {
    // This is 32735 handles, from 0x40 to 0xFFFC. All are even and nonzero, so none can equal
    // HWND_TOP (0), HWND_BOTTOM (1) or HWND_TOPMOST (0xFFFF) when PlaceInZOrder compares them.
    constexpr uint32_t kCount = (0xFFFE - 0x40) / 2;
    for (uint32_t tries = 0; tries < kCount; ++tries) {
        auto handle = static_cast<HWND>(0x40 + 2 * (nextHandle % kCount));
        ++nextHandle;
        if (!windows.contains(handle)) return handle;
    }
    // Every value is in use. CreateWindowEx takes the 0 as failure before it has registered
    // anything.
    return 0;
}

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs inside the first call of State(), so nothing here may call State() again: re-entering the
// initialisation of a local static is undefined. That is why NewHandle and `windows` are used
// directly as members.
WindowState::WindowState() {
    // The window record keeps a bare pointer to its class, so the class has to live as long as the
    // desktop does; hence the static.
    static Class desktopClass;
    desktopClass.name = "#32769";
    desktopClass.proc = DesktopProc;
    desktopClass.system = true;
    desktopClass.windows = 1;
    auto desk = std::make_shared<Window>();
    desk->handle = desktop = NewHandle();
    desk->windowClass = &desktopClass;
    desk->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_POPUP;
    desk->proc = DesktopProc;
    const auto& screen = Screen();
    desk->window = desk->client = desk->normal =
        RECT{0, 0, static_cast<int16_t>(screen.width), static_cast<int16_t>(screen.height)};
    // The desktop's pixels, a screen's worth, are made only when a DC first draws on the desktop
    // (painting.cpp): the screen itself shows the desktop colour, not this surface.
    desk->surface = std::make_shared<gdi::Surface>();
    desk->created = true;
    desk->needSize = false;
    windows[desktop] = std::move(desk);
}

WindowState& State() {
    static WindowState state;
    return state;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the edge to the other side of the screen.
int16_t Cut16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Takes the handle out of the one list it stands in. FreeWindow frees children before their
// parent, so the parent's record can still be found at that point; if it is gone, there is no list
// left to correct.
void Unlink(Window& w) {
    auto& state = State();
    if (w.IsChild()) {
        if (Window* parent = FindWindowRecord(w.parent)) std::erase(parent->children, w.handle);
    } else {
        std::erase(state.topLevel, w.handle);
    }
}

// WM_DESTROY goes to a window before its children, while they all still exist.
void SendDestroy(Window& w) {
    auto keep = KeepAlive(w);
    Send(w, WM_DESTROY, 0, 0);
    // A copy, because handlers may create or destroy children while the loop runs. Each handle is
    // looked up again, so a child that has gone meanwhile is skipped.
    std::vector<HWND> children = w.children;
    for (HWND child : children)
        if (Window* c = FindWindowRecord(child)) SendDestroy(*c);
}

// WM_NCDESTROY goes to the children first; then the window's storage goes.
void FreeWindow(Window& w) {
    // The map's reference is dropped near the end of this function; this one keeps `w` valid until
    // the return.
    auto keep = KeepAlive(w);
    // Each child's FreeWindow erases it from `w.children` through Unlink, so the loop must not
    // walk the live list.
    std::vector<HWND> children = w.children;
    for (HWND child : children)
        if (Window* c = FindWindowRecord(child)) FreeWindow(*c);
    Send(w, WM_NCDESTROY, 0, 0);
    KillWindowTimers(w.handle);
    shell::ForgetTrayIconsOf(w.handle);
    ReleaseWindowDCs(w);
    ForgetWindow(w);
    // A child has an id in place of a menu, so only top-level windows have menu handles to
    // destroy.
    if (!w.IsChild()) {
        if (w.menu != 0) DestroyMenu(w.menu);
        if (w.systemMenu != 0) DestroyMenu(w.systemMenu);
        w.menu = w.systemMenu = 0;
    }
    Unlink(w);
    w.windowClass->windows--;
    // From here on Send answers 0 without calling the procedure, and callers further up the stack
    // that still hold the record can see that the window is gone.
    w.destroyed = true;
    w.dialog.reset();
    w.control.reset();
    State().windows.erase(w.handle);
    SceneChanged();
}

// Replaces CW_USEDEFAULT by real values. The first value of a pair decides for both: a default x
// also overrides y, and a default cx also overrides cy. Child and pop-up windows get 0 instead of
// a computed place or size.
void DefaultPosition(DWORD style, int& x, int& y, int& cx, int& cy) {
    const auto& screen = Screen();
    if (style & (WS_CHILD | WS_POPUP)) {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (cx == CW_USEDEFAULT) cx = cy = 0;
        return;
    }
    // Overlapped windows cascade from the top-left corner, one caption and frame further each.
    bool defaultX = x == CW_USEDEFAULT, defaultY = y == CW_USEDEFAULT;
    if (defaultX || defaultY) {
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        // The cascade restarts after ten windows. With a step of 24 pixels, the third default
        // window (n = 2) lands at 48,48 and the eleventh is back at 0,0.
        int n = State().cascade++ % 10;
        if (defaultX) x = n * step;
        if (defaultX || defaultY) y = n * step;
    }
    // Three quarters of the screen, cut where it would run over the edge but not below the system
    // minimum. On a 640 x 480 screen the size is 480 x 360; at y = 216 the bottom would be 576, so
    // the height becomes 264.
    if (cx == CW_USEDEFAULT) {
        cx = screen.width * 3 / 4;
        cy = screen.height * 3 / 4;
        if (x + cx > screen.width) cx = std::max(screen.width - x, GetSystemMetrics(SM_CXMIN));
        if (y + cy > screen.height) cy = std::max(screen.height - y, GetSystemMetrics(SM_CYMIN));
    }
}

} // namespace

// The pointer is borrowed from the map. It may dangle once a message has been sent, unless the
// record is held with KeepAlive or looked up again.
Window* FindWindowRecord(HWND hwnd) {
    auto& windows = State().windows;
    auto found = windows.find(hwnd);
    return found == windows.end() ? nullptr : found->second.get();
}

std::shared_ptr<Window> KeepAlive(Window& window) {
    auto& windows = State().windows;
    auto found = windows.find(window.handle);
    // The address is compared as well as the handle, since the handle of a dead record may already
    // belong to a new window. In that case the result is a pointer that owns nothing.
    if (found != windows.end() && found->second.get() == &window) return found->second;
    // A record that is gone already is kept alive by whoever holds it.
    return std::shared_ptr<Window>(std::shared_ptr<Window>(), &window);
}

// Climbs through parents, not owners, so an owned pop-up is its own top-level window. When a
// parent's record is missing, the last window reached is the answer.
Window& TopLevelOf(Window& window) {
    Window* w = &window;
    while (w->IsChild()) {
        Window* parent = FindWindowRecord(w->parent);
        if (parent == nullptr) break;
        w = parent;
    }
    return *w;
}

// A window counts as within itself, which lets the focus and capture tests cover a window and its
// descendants with one call. Owners are not followed.
bool IsWithin(const Window& window, HWND ancestor) {
    const Window* w = &window;
    while (w != nullptr) {
        if (w->handle == ancestor) return true;
        if (!w->IsChild()) return false;
        w = FindWindowRecord(w->parent);
    }
    return false;
}

// This is the live list. Callers that send messages or call back while walking it take a copy
// first.
const std::vector<HWND>& TopLevelWindows() {
    return State().topLevel;
}

HWND DesktopHandle() {
    return State().desktop;
}

// Goes by creation number, not by z-order, so raising another window does not change the answer.
// Windows being destroyed are passed over, and 0 means that none is left.
HWND FirstProgramWindow() {
    Window* first = nullptr;
    for (HWND h : State().topLevel) {
        Window* w = FindWindowRecord(h);
        if (w != nullptr && !w->destroying && (first == nullptr || w->creation < first->creation))
            first = w;
    }
    return first != nullptr ? first->handle : 0;
}

void PlaceInZOrder(Window& window, HWND insertAfter) {
    if (window.IsChild()) {
        Window* parent = FindWindowRecord(window.parent);
        if (parent == nullptr) return;
        auto& list = parent->children;
        // The window leaves the list before the position is worked out, so that positions count
        // only the others. For a child, an `insertAfter` that is not among its siblings means the
        // front.
        std::erase(list, window.handle);
        if (insertAfter == HWND_BOTTOM)
            list.push_back(window.handle);
        else if (auto it = std::find(list.begin(), list.end(), insertAfter);
                 insertAfter != HWND_TOP && it != list.end())
            list.insert(it + 1, window.handle);
        else
            list.insert(list.begin(), window.handle);
        return;
    }
    auto& list = State().topLevel;
    std::erase(list, window.handle);
    if (insertAfter == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
    bool topmost = (window.exStyle & WS_EX_TOPMOST) != 0;
    // The band of topmost windows stands in front of all others.
    auto bandEnd = std::find_if(list.begin(), list.end(), [](HWND h) {
        Window* w = FindWindowRecord(h);
        return w == nullptr || !(w->exStyle & WS_EX_TOPMOST);
    });
    size_t bandSize = static_cast<size_t>(bandEnd - list.begin());
    // The window may only be inserted within its own band, from `lo` to `hi`. In the list T1, T2,
    // A, B with two topmost windows, a normal window placed after T1 asks for index 1 and is moved
    // to 2, just before A; a topmost one placed after B asks for 4 and also gets 2, the end of its
    // band. An unknown `insertAfter` gives the front of the band.
    size_t lo = topmost ? 0 : bandSize, hi = topmost ? bandSize : list.size();
    size_t at = lo;
    if (insertAfter == HWND_BOTTOM)
        at = hi;
    else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
             insertAfter != HWND_NOTOPMOST) {
        auto it = std::find(list.begin(), list.end(), insertAfter);
        if (it != list.end()) at = std::clamp(static_cast<size_t>(it - list.begin()) + 1, lo, hi);
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), window.handle);
    SceneChanged();
}

// Calls the window's current procedure directly, so a subclassed window gets the message in its
// new procedure. The record is held during the call, but a caller that reads `window` afterwards
// needs a hold of its own.
LRESULT Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window.destroyed || window.proc == nullptr) return 0;
    auto keep = KeepAlive(window);
    return window.proc(window.handle, message, wParam, lParam);
}

// Procedures travel through GetWindowLong and SetWindowLong as a LONG, so they are wrapped as far
// pointers here and turned back by ProcOfValue.
LONG ProcValue(WNDPROCFN proc) {
    return MakeFarPointer(reinterpret_cast<const void*>(proc));
}

WNDPROCFN ProcOfValue(LONG value) {
    return reinterpret_cast<WNDPROCFN>(ResolveFarPointer(value));
}

} // namespace win16::user

using namespace win16::user;

HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                           void FAR* param) {
    Class* cls = FindClass(className, instance);
    if (cls == nullptr) return 0;
    Window* parentWindow = parent != 0 ? FindWindowRecord(parent) : nullptr;
    if (parent != 0 && parentWindow == nullptr) return 0;
    // A window whose parent is the desktop becomes an ordinary top-level window without an owner,
    // so the desktop's own list of children is not used.
    if (parentWindow != nullptr && parentWindow->handle == DesktopHandle()) {
        parentWindow = nullptr;
        style &= ~WS_CHILD;
    }
    if ((style & WS_CHILD) && parentWindow == nullptr) return 0;

    auto& state = State();
    auto record = std::make_shared<Window>();
    Window& w = *record;
    w.handle = state.NewHandle();
    if (w.handle == 0) return 0;
    // An overlapped window always has a caption and a border.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    // The show, minimize and maximize bits are kept aside and removed from the record, so the
    // window starts hidden and in its normal state. ApplyCreationState and ShowWindow apply them
    // at the end, once the creation messages have been handled.
    DWORD requested = style;
    w.windowClass = cls;
    w.style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w.exStyle = exStyle;
    w.proc = cls->proc;
    w.instance = instance;
    w.extra.assign(static_cast<size_t>(cls->windowExtra), 0);
    w.hscroll.visible = (style & WS_HSCROLL) != 0;
    w.vscroll.visible = (style & WS_VSCROLL) != 0;
    w.creation = ++state.creations;
    if (style & WS_CHILD) {
        w.parent = parentWindow->handle;
        // For a child, the menu argument carries its id.
        w.id = static_cast<WORD>(menu);
    } else {
        // The owner is always taken from the top of the parent chain, so naming a child control as
        // parent makes its top-level window the owner.
        w.owner = parentWindow != nullptr ? TopLevelOf(*parentWindow).handle : 0;
        // FIXME: a class menu (lpszMenuName) is not loaded; only a menu given here is used.
        w.menu = menu;
    }

    DefaultPosition(style, x, y, cx, cy);
    // Rectangles are stored in screen coordinates, while a child's position is given relative to
    // its parent's client area. With that area starting at 100, a child at x = 10 is stored with
    // left = 110, and the CREATESTRUCT below subtracts the 100 again.
    int ox = 0, oy = 0;
    if (w.IsChild()) {
        ox = parentWindow->client.left;
        oy = parentWindow->client.top;
    }
    w.window = RECT{Cut16(ox + x), Cut16(oy + y), Cut16(ox + x + cx), Cut16(oy + y + cy)};
    w.client = w.window;
    w.normal = w.window;

    // The window is registered before any message goes out, because its procedure may use the new
    // handle straight away and every lookup goes through the map. `record` keeps `w` readable even
    // if the window is destroyed during creation.
    cls->windows++;
    state.windows[w.handle] = record;
    if (w.IsChild())
        parentWindow->children.push_back(w.handle);
    else
        PlaceInZOrder(w, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
    HWND handle = w.handle;

    // The size limits of an overlapped or sizable window apply from the start.
    if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
        MINMAXINFO info = MinMaxInfo(w);
        if (w.destroyed) return 0;
        // The upper bound is raised to the minimum when a program asks for a maximum below it,
        // since std::clamp requires ordered bounds. A minimum of 100 with a maximum of 80 gives
        // 100.
        int width = std::clamp<int>(w.window.right - w.window.left, info.ptMinTrackSize.x,
                                    std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        int height = std::clamp<int>(w.window.bottom - w.window.top, info.ptMinTrackSize.y,
                                     std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
        w.window.right = Cut16(w.window.left + width);
        w.window.bottom = Cut16(w.window.top + height);
        w.client = w.normal = w.window;
    }

    // Shows the program the size after the limits and the style as requested, including
    // WS_VISIBLE. The initialisers follow the structure's order, height before width and y before
    // x. It lives on the stack, so the pointer is good only during WM_NCCREATE and WM_CREATE.
    CREATESTRUCT cs{param,
                    instance,
                    menu,
                    parent,
                    static_cast<int16_t>(w.window.bottom - w.window.top),
                    static_cast<int16_t>(w.window.right - w.window.left),
                    Cut16(w.window.top - oy),
                    Cut16(w.window.left - ox),
                    static_cast<LONG>(requested),
                    windowName,
                    className,
                    exStyle};
    // A refusal here goes straight to FreeWindow, so the window gets WM_NCDESTROY but no
    // WM_DESTROY. A -1 from WM_CREATE takes the full DestroyWindow path and gets both.
    if (!Send(w, WM_NCCREATE, 0, MakeFarPointer(&cs))) {
        if (!w.destroyed) FreeWindow(w);
        return 0;
    }
    if (w.destroyed) return 0;
    // The procedure receives the window rectangle in parent coordinates and shrinks it to the
    // client area; the parent's client origin is then added to return to screen coordinates.
    RECT rect = ScreenToParent(w, w.window);
    Send(w, WM_NCCALCSIZE, FALSE, MakeFarPointer(&rect));
    if (w.destroyed) return 0;
    POINT origin = w.IsChild() ? POINT{static_cast<int16_t>(parentWindow->client.left),
                                       static_cast<int16_t>(parentWindow->client.top)}
                               : POINT{0, 0};
    w.client = RECT{Cut16(rect.left + origin.x), Cut16(rect.top + origin.y),
                    Cut16(rect.right + origin.x), Cut16(rect.bottom + origin.y)};
    if (!w.IsChild()) FitSurface(w);
    if (Send(w, WM_CREATE, 0, MakeFarPointer(&cs)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    if (w.destroyed) return 0;
    w.created = true;
    // Child and pop-up windows learn their size at once; an overlapped window when first shown.
    if (style & (WS_CHILD | WS_POPUP)) {
        SendSizeAndMove(w);
        if (w.destroyed) return 0;
    }
    if (w.IsChild() && !(exStyle & WS_EX_NOPARENTNOTIFY))
        if (Window* p = FindWindowRecord(w.parent))
            Send(*p, WM_PARENTNOTIFY, WM_CREATE, MAKELONG(handle, w.id));
    if (w.destroyed) return 0;
    if (requested & (WS_MINIMIZE | WS_MAXIMIZE)) ApplyCreationState(w, requested);
    if (w.destroyed) return 0;
    w.lastWindowEvent.clear();
    if (requested & WS_VISIBLE) {
        int show = SW_SHOW;
        if (requested & WS_MINIMIZE) show = SW_SHOWMINIMIZED;
        ShowWindow(handle, show);
    } else if (!w.IsChild()) {
        JournalWindowState(w);
    }
    // Showing the window can run its procedure too, so the handle is looked up once more and a
    // window that did not survive is reported as 0.
    return FindWindowRecord(handle) != nullptr ? handle : 0;
}

HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx,
                         int cy, HWND parent, HMENU menu, HINSTANCE instance, void FAR* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, cx, cy, parent, menu, instance,
                          param);
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr || hwnd == DesktopHandle() || found->destroying) return FALSE;
    Window& w = *found;
    auto keep = KeepAlive(w);
    // Set before the first message, so a nested DestroyWindow for the same handle, for example
    // from a WM_DESTROY handler, returns FALSE instead of starting over. The later tests of
    // `destroyed` cover steps that ended with the window already freed.
    w.destroying = true;
    if (w.IsChild() && !(w.exStyle & WS_EX_NOPARENTNOTIFY))
        if (Window* p = FindWindowRecord(w.parent))
            Send(*p, WM_PARENTNOTIFY, WM_DESTROY, MAKELONG(hwnd, w.id));
    if (w.destroyed) return TRUE;
    if (w.IsVisible()) {
        if (w.IsChild())
            ShowWindow(hwnd, SW_HIDE);
        else
            SetWindowPosition(w, 0, 0, 0, 0, 0,
                              SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE |
                                  SWP_NOSIZE);
    }
    if (w.destroyed) return TRUE;
    // Owned windows go first, completely.
    if (!w.IsChild()) {
        // Destroying an owned window runs program code that may create or destroy others, so
        // passes over a fresh copy repeat until one finds nothing. Windows already marked
        // `destroying` are skipped, which lets the loop end.
        for (bool again = true; again;) {
            again = false;
            std::vector<HWND> tops = TopLevelWindows();
            for (HWND h : tops) {
                Window* o = FindWindowRecord(h);
                if (o != nullptr && o->owner == hwnd && !o->destroying) {
                    DestroyWindow(h);
                    again = true;
                }
            }
        }
    }
    if (w.destroyed) return TRUE;
    // Activation, focus and capture are moved away while the window and its children still have
    // records, because IsWithin needs the parent chain. Focus inside a child goes to its parent;
    // focus inside a top-level window is cleared.
    if (ActiveWindow() == hwnd) ActivateNext(w);
    if (HWND focus = FocusWindow(); focus != 0)
        if (Window* f = FindWindowRecord(focus); f != nullptr && IsWithin(*f, hwnd))
            SetFocus(w.IsChild() ? w.parent : 0);
    if (HWND capture = CaptureWindow(); capture != 0)
        if (Window* c = FindWindowRecord(capture); c != nullptr && IsWithin(*c, hwnd))
            ReleaseCapture();
    if (w.destroyed) return TRUE;
    // The two walks run in opposite order. For a parent P with a child C the messages are
    // WM_DESTROY to P, WM_DESTROY to C, WM_NCDESTROY to C and WM_NCDESTROY to P.
    SendDestroy(w);
    if (!w.destroyed) FreeWindow(w);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    // A window is visible when it and every parent have WS_VISIBLE.
    for (Window* w = FindWindowRecord(hwnd); w != nullptr;) {
        if (!w->IsVisible()) return FALSE;
        if (!w->IsChild()) return TRUE;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// The result is the earlier state, not success: TRUE means the window was disabled before. A call
// that changes nothing sends no message.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(*w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        auto keep = KeepAlive(*w);
        // Sent while the window still counts as enabled. The handler may destroy the window, so
        // the record is held and tested before the style changes.
        Send(*w, WM_CANCELMODE, 0, 0);
        if (w->destroyed) return FALSE;
        w->style |= WS_DISABLED;
        if (HWND focus = FocusWindow(); focus != 0)
            if (Window* f = FindWindowRecord(focus); f != nullptr && IsWithin(*f, hwnd))
                SetFocus(0);
        if (!w->destroyed) Send(*w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    return w->IsChild() ? w->parent : w->owner;
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || w->handle == parent || !w->IsChild()) return FALSE;
    return IsWithin(*w, parent) ? TRUE : FALSE;
}

// Desktop children are the top-level windows. GW_OWNER answers 0 for a child, where GetParent
// would give its parent. A window missing from the list, such as the desktop itself, has no next
// or previous one.
HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    if (relation == GW_CHILD) {
        const auto& list = w->handle == DesktopHandle() ? TopLevelWindows() : w->children;
        return list.empty() ? 0 : list.front();
    }
    if (relation == GW_OWNER) return w->IsChild() ? 0 : w->owner;
    const std::vector<HWND>* siblings = &TopLevelWindows();
    if (w->IsChild()) {
        Window* p = FindWindowRecord(w->parent);
        if (p == nullptr) return 0;
        siblings = &p->children;
    }
    if (siblings->empty()) return 0;
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND WINAPI GetDesktopWindow(void) {
    return DesktopHandle();
}

// The frontmost match wins, and a null name or class matches anything. The title is compared with
// the stored text, so no WM_GETTEXT is sent.
HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : TopLevelWindows()) {
        Window* w = FindWindowRecord(h);
        if (w == nullptr || w->destroying) continue;
        if (className != nullptr) {
            auto atom = reinterpret_cast<uintptr_t>(className);
            // A class may be given as an atom, a pointer value below 0x10000, which must not be
            // read as a string. Atom 200 is compared as the name "#200".
            std::string wanted =
                atom < 0x10000 ? std::string("#").append(std::to_string(atom)) : className;
            if (!win16::kernel::SameNameIgnoringCase(wanted, w->windowClass->name)) continue;
        }
        if (windowName != nullptr && !win16::kernel::SameNameIgnoringCase(windowName, w->text))
            continue;
        return h;
    }
    return 0;
}

HINSTANCE WINAPI GetWindowInstance(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr ? w->instance : 0;
}

WORD WINAPI GetWindowWord(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return w->IsChild() ? w->parent : w->owner;
    case GWW_ID: return w->IsChild() ? w->id : w->menu;
    default: {
        DWORD value = 0;
        return ReadWindowExtra(*w, index, 2, value) ? static_cast<WORD>(value) : 0;
    }
    }
}

WORD WINAPI SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    // Read before the change, since the old value is the result. A write outside the extra bytes
    // also answers 0, which looks the same as an old value of 0.
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_HINSTANCE: w->instance = value; break;
    case GWW_HWNDPARENT:
        if (!w->IsChild()) w->owner = value;
        break;
    case GWW_ID:
        if (w->IsChild())
            w->id = value;
        else
            w->menu = value;
        break;
    default:
        if (!WriteWindowExtra(*w, index, 2, value)) return 0;
    }
    return old;
}

LONG WINAPI GetWindowLong(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    switch (index) {
    case GWL_WNDPROC: return ProcValue(w->proc);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default: {
        DWORD value = 0;
        return ReadWindowExtra(*w, index, 4, value) ? static_cast<LONG>(value) : 0;
    }
    }
}

LONG WINAPI SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_WNDPROC: {
        WNDPROCFN proc = ProcOfValue(value);
        // A value that does not resolve to a procedure leaves the current one in place; a null
        // procedure would make Send drop every message.
        if (proc == nullptr) return 0;
        w->proc = proc;
        break;
    }
    case GWL_STYLE:
        // The style changes as asked; like Windows, nothing is moved or redrawn for it.
        w->style = static_cast<DWORD>(value);
        MarkPaintPending();
        // The scroll bars keep their own visible flags, first set from the same bits in
        // CreateWindowEx, so they have to follow the style here.
        w->hscroll.visible = (w->style & WS_HSCROLL) != 0;
        w->vscroll.visible = (w->style & WS_VSCROLL) != 0;
        SceneChanged();
        break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    default:
        if (!WriteWindowExtra(*w, index, 4, static_cast<DWORD>(value))) return 0;
    }
    return old;
}

WNDPROCFN WINAPI SubclassWindow(HWND hwnd, WNDPROCFN proc) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || proc == nullptr) return nullptr;
    WNDPROCFN old = w->proc;
    w->proc = proc;
    return old;
}

// Only the message is sent; storing the text is up to the window's procedure, so controls and
// subclassed windows can handle it their own way.
void WINAPI SetWindowText(HWND hwnd, LPCSTR text) {
    if (Window* w = FindWindowRecord(hwnd)) Send(*w, WM_SETTEXT, 0, MakeFarPointer(text));
}

int WINAPI GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || buffer == nullptr || size <= 0) return 0;
    // If the procedure ignores WM_GETTEXT, the caller still finds an empty string. The size is
    // capped to what 16 bits hold, so 70000 is passed as 65535.
    buffer[0] = '\0';
    return static_cast<int>(
        Send(*w, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)), MakeFarPointer(buffer)));
}

int WINAPI GetWindowTextLength(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr ? static_cast<int>(Send(*w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL WINAPI EnumTaskWindows(HTASK task, WNDENUMPROCFN proc, LPARAM param) {
    if (proc == nullptr) return FALSE;
    // A task that runs as a host process has the host windows of its process, where the
    // display can tell which those are.
    const win16::kernel::Task* record = win16::kernel::FindTask(task);
    if (record != nullptr && record->hostProcess > 0) {
        int process = record->hostProcess;
        for (uint64_t host :
             win16::backend::Current().WindowsOfProcesses(std::span<const int>(&process, 1))) {
            HWND hwnd = win16::user::ForeignWindowHandle(host);
            if (hwnd != 0 && !proc(hwnd, param)) return FALSE;
        }
        return TRUE;
    }
    if (task != GetCurrentTask()) return FALSE;
    // The callback may destroy windows, so a copy is walked and each handle is checked before its
    // turn. Windows created meanwhile are not visited. FALSE from the callback stops the walk and
    // becomes the result.
    std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, param)) return FALSE;
    return TRUE;
}

HTASK WINAPI GetWindowTask(HWND hwnd) {
    return IsWindow(hwnd) ? GetCurrentTask() : 0;
}

// Unlike Send, this neither looks up the window nor holds its record. A subclass procedure passing
// a message on is already covered by the hold of the Send that called it.
LRESULT WINAPI CallWindowProc(WNDPROCFN proc, HWND hwnd, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    if (proc == nullptr) return 0;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A FARPROC here is a window procedure that was handed around untyped.
    auto typed = reinterpret_cast<WNDPROCFN>(reinterpret_cast<void (*)()>(proc));
    return CallWindowProc(typed, hwnd, message, wParam, lParam);
}
