// DefWindowProc: what a window does with a message its procedure leaves to the system. The
// non-client area goes to the frame's code (nonclient.h); state commands of the system menu,
// closing, erasing with the class brush, drawing a class icon, window text, focus on activation,
// the keyboard's system keys, and the size limits and WM_SIZE/WM_MOVE of a position change are
// handled here, as Windows 3.1 handles them.
#include "harness/journal.h"
#include "kernel/cut_copy.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <algorithm>
#include <map>

namespace win16::user {
namespace {

// One record serves all windows, because the press and the release of a key may reach different
// windows when the focus moves between them.
struct DefState {
    bool menuKeyPending = false; // Alt went down alone: its release opens the menu
    bool f10Pending = false;
    std::map<int, HBRUSH> colorBrushes;
};

DefState& State() {
    static DefState state;
    return state;
}

// The brush belongs to the cache and is handed out again for the same index, so whoever receives
// it must not delete it.
HBRUSH SystemBrush(int index) {
    auto& brushes = State().colorBrushes;
    auto found = brushes.find(index);
    if (found != brushes.end()) return found->second;
    HBRUSH brush = CreateSolidBrush(GetSysColor(index));
    brushes[index] = brush;
    return brush;
}

POINT PointOf(LPARAM lParam) {
    // The words are sign-extended because a point left of or above the origin is negative: 0xFFFF
    // has to become -1, not 65535.
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

RECT ClientRectOf(const Window& w) {
    return RECT{0, 0, static_cast<int16_t>(w.client.right - w.client.left),
                static_cast<int16_t>(w.client.bottom - w.client.top)};
}

// Draws the frame or the icon title at once, without sending WM_NCPAINT, so the window's own
// procedure does not see this repaint.
void Repaint(Window& w) {
    if (!IsWindowVisible(w.handle)) return;
    if (w.IsMinimized()) {
        FitSurface(w);
        PaintIconTitle(w);
    } else {
        NonClientPaint(w);
    }
    SceneChanged();
}

LRESULT SetText(Window& w, LPARAM lParam) {
    const char* text = static_cast<const char*>(ResolveFarPointer(lParam));
    std::string_view given = text != nullptr ? text : "";
    // Programs set their title again on every tick; the journal tells only a new one.
    const bool changed = w.text != given;
    // The comparison with the old text has to come before this assignment. A null pointer has
    // become the empty string by now and clears the title.
    w.text = given;
    if (!w.IsChild() && w.handle != DesktopHandle()) {
        if (changed)
            harness::Journal("title", {{"window", static_cast<long long>(w.handle)},
                                       {"text", std::string_view(w.text)}});
        // WS_CAPTION is made of two style bits, so both are tested; a window with a plain border
        // has just one of them and shows no title to repaint.
        if ((w.style & WS_CAPTION) == WS_CAPTION || w.IsMinimized()) Repaint(w);
    }
    return TRUE;
}

void LimitSize(Window& w, WINDOWPOS& pos) {
    if (pos.flags & SWP_NOSIZE) return;
    // A window without a sizing border is exempt if it is a popup or a child. Overlapped windows
    // are limited even without that border.
    if (!(w.style & WS_THICKFRAME) && (w.style & (WS_POPUP | WS_CHILD))) return;
    MINMAXINFO info = MinMaxInfo(w);
    pos.cx = std::min(pos.cx, info.ptMaxTrackSize.x);
    pos.cy = std::min(pos.cy, info.ptMaxTrackSize.y);
    // An icon keeps the icon's size.
    if (!w.IsMinimized()) {
        // The minimum is applied after the maximum and so wins if the two conflict: with a maximum
        // of 80 and a minimum of 100, a width of 90 becomes 80 and then 100.
        pos.cx = std::max(pos.cx, info.ptMinTrackSize.x);
        pos.cy = std::max(pos.cy, info.ptMinTrackSize.y);
    }
}

void PositionChanged(Window& w, const WINDOWPOS& pos) {
    // The program's WM_MOVE handler may destroy the window, so the record is held here and the
    // destroyed flag is tested before WM_SIZE goes out.
    auto keep = KeepAlive(w);
    if (!(pos.flags & kSwpNoClientMove)) {
        POINT origin = ClientOriginInParent(w);
        Send(w, WM_MOVE, 0, MAKELONG(origin.x, origin.y));
        if (w.destroyed) return;
    }
    // The flags are negative: a missing kSwpNoClientSize means that the client size changed. A
    // change of state sends WM_SIZE even at the same size, since the program must learn of the new
    // SIZE_ code.
    if (!(pos.flags & kSwpNoClientSize) || (pos.flags & kSwpStateChanged)) {
        // Cleared before the send, so that code run by the WM_SIZE handler already finds the
        // message accounted for.
        w.needSize = false;
        if (w.IsMinimized())
            Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
        else
            Send(w, WM_SIZE, w.IsMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELONG(w.client.right - w.client.left, w.client.bottom - w.client.top));
    }
}

LRESULT Command(Window& w, WPARAM wParam, LPARAM lParam) {
    // The low four bits of a system command carry details such as the place of the mouse hit, so
    // they are masked for the comparison: 0xF012 is compared as 0xF010. SysCommand still gets the
    // full value.
    switch (wParam & 0xFFF0) {
    case SC_MINIMIZE:
        // A window that is not active is minimized without touching the activation.
        ShowWindow(w.handle, ActiveWindow() == w.handle ? SW_MINIMIZE : SW_SHOWMINNOACTIVE);
        return 0;
    case SC_MAXIMIZE: ShowWindow(w.handle, SW_SHOWMAXIMIZED); return 0;
    case SC_RESTORE: ShowWindow(w.handle, SW_RESTORE); return 0;
    case SC_CLOSE: Send(w, WM_CLOSE, 0, 0); return 0;
    default: SysCommand(w, wParam, lParam); return 0;
    }
}

bool IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN ||
           message == WM_NCMBUTTONDOWN;
}

// The low word of lParam is the hit-test code and the high word the mouse message. A parent that
// leaves the message to DefWindowProc asks its own parent in turn, so the outermost window decides
// first. TRUE stops the search; FALSE lets the child go on to set its cursor.
LRESULT SetCursorFor(Window& w, WPARAM wParam, LPARAM lParam) {
    // A child lets its parent choose first.
    if (w.IsChild())
        if (Window* p = FindWindowRecord(w.parent))
            if (Send(*p, WM_SETCURSOR, wParam, lParam)) return TRUE;
    auto hit = static_cast<int16_t>(LOWORD(lParam));
    if (hit == HTERROR) {
        // A click where the window cannot take it (a disabled window under a modal one).
        if (IsButtonDown(HIWORD(lParam))) MessageBeep(0);
        return FALSE;
    }
    // A class without a cursor gets the arrow over its client area too, as do the frame and the
    // other non-client parts.
    if (hit == HTCLIENT && w.windowClass->cursor != 0)
        SetCursor(w.windowClass->cursor);
    else
        SetCursor(LoadCursor(0, IDC_ARROW));
    return FALSE;
}

LRESULT ControlColor(WPARAM wParam, LPARAM lParam) {
    HDC dc = wParam;
    int type = HIWORD(lParam);
    constexpr int kScrollBar = 5;
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The brush comes from the shared cache, so a control that asks on each paint creates no new
    // object.
    return SystemBrush(type == kScrollBar ? COLOR_SCROLLBAR : COLOR_WINDOW);
}

LRESULT SystemKey(Window& w, UINT message, WPARAM key, LPARAM lParam) {
    auto& state = State();
    // Bit 29 tells that Alt was held. F10 pressed alone also comes as WM_SYSKEYDOWN but without
    // this bit, and so takes the second branch below.
    bool alt = (lParam & (1L << 29)) != 0;
    if (message == WM_SYSKEYDOWN && alt) {
        // A different key pressed with Alt cancels the pending menu: Alt down sets the flag, X
        // down clears it, and the release of Alt then opens nothing.
        state.menuKeyPending = key == VK_MENU && !state.menuKeyPending;
        state.f10Pending = false;
        if (key == VK_F4 && !(w.windowClass->style & CS_NOCLOSE)) {
            // The command goes to the top-level window, so Alt+F4 with the focus in a child
            // control closes the whole window. Its procedure sees SC_CLOSE first and can refuse
            // it.
            Window& top = TopLevelOf(w);
            Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    }
    if (message == WM_SYSKEYDOWN || message == WM_KEYDOWN) {
        state.menuKeyPending = false;
        if (key == VK_F10) state.f10Pending = true;
        return 0;
    }
    // The release of Alt or F10 alone opens the menu bar or the system menu.
    bool opens = (key == VK_MENU && state.menuKeyPending) || (key == VK_F10 && state.f10Pending);
    // Both flags are read above and cleared before the send, because the handler may run code that
    // brings further keys through here.
    state.menuKeyPending = state.f10Pending = false;
    if (opens) Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
}

LRESULT SystemChar(Window& w, WPARAM c, LPARAM lParam) {
    // A character typed with Alt means that Alt was not pressed alone, so its release must not
    // open the menu.
    State().menuKeyPending = false;
    // Enter on an active icon opens it.
    if (c == '\r' && w.IsMinimized()) {
        // Posted, not sent, so the icon is restored after the handling of this key has returned.
        PostMessage(w.handle, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    }
    if ((lParam & (1L << 29)) && c != 0) {
        // Alt+Tab and Alt+Escape switch between windows, so they neither open a menu nor beep.
        if (c == '\t' || c == 27) return 0;
        // Alt+Space climbs from child to parent until a window that is not a child turns it into
        // SC_KEYMENU, which carries the space as its lParam.
        if (c == ' ' && w.IsChild()) {
            if (Window* p = FindWindowRecord(w.parent)) Send(*p, WM_SYSCHAR, c, lParam);
            return 0;
        }
        Send(w, WM_SYSCOMMAND, SC_KEYMENU, c);
        return 0;
    }
    if (c != 27) MessageBeep(0);
    return 0;
}

void PaintClassIcon(Window& w) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when there is no icon to draw: they validate the update
    // region, without which WM_PAINT would keep coming.
    HDC dc = BeginPaint(w.handle, &ps);
    if (dc == 0) return;
    if (w.IsMinimized() && w.windowClass->icon != 0) DrawIcon(dc, 0, 0, w.windowClass->icon);
    EndPaint(w.handle, &ps);
}

} // namespace
} // namespace win16::user

using namespace win16::user;

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& w = *found;
    // Several cases run program code or destroy the window, as WM_CLOSE does, so the record behind
    // w is held until the procedure returns.
    auto keep = KeepAlive(w);
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = LPARAM_POINTER(CREATESTRUCT, lParam);
        if (cs != nullptr && cs->lpszName != nullptr) w.text = cs->lpszName;
        // A zero answer would make the creation of the window fail.
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // The message gives the rectangle in the parent's coordinates, while CalcClientRect is
        // given screen ones. The difference is the parent's origin on the screen: a client edge at
        // 130 that lies at 30 in the parent gives 100. A left edge of 25 then goes in as 125, and
        // a resulting client edge of 130 is written back as 30.
        POINT origin{static_cast<int16_t>(w.client.left - ClientOriginInParent(w).x),
                     static_cast<int16_t>(w.client.top - ClientOriginInParent(w).y)};
        auto toScreen = [&](RECT r) {
            return RECT{static_cast<int16_t>(r.left + origin.x),
                        static_cast<int16_t>(r.top + origin.y),
                        static_cast<int16_t>(r.right + origin.x),
                        static_cast<int16_t>(r.bottom + origin.y)};
        };
        // With wParam set, the first of the three rectangles is the proposed window rectangle, and
        // the client rectangle replaces it in the same place.
        RECT* rect = wParam ? &LPARAM_POINTER(NCCALCSIZE_PARAMS, lParam)->rgrc[0]
                            : LPARAM_POINTER(RECT, lParam);
        if (rect == nullptr) return 0;
        RECT client = CalcClientRect(w, toScreen(*rect));
        *rect = RECT{static_cast<int16_t>(client.left - origin.x),
                     static_cast<int16_t>(client.top - origin.y),
                     static_cast<int16_t>(client.right - origin.x),
                     static_cast<int16_t>(client.bottom - origin.y)};
        return 0;
    }
    case WM_NCHITTEST: return NonClientHitTest(w, PointOf(lParam));
    case WM_NCPAINT:
        if (IsWindowVisible(hwnd)) {
            if (w.IsMinimized())
                PaintIconTitle(w);
            else
                NonClientPaint(w);
            SceneChanged();
        }
        return 0;
    case WM_NCACTIVATE:
        // The flag is set before the repaint, which draws the caption from the new state. TRUE
        // lets the change of activation go ahead.
        w.activeFrame = wParam != 0;
        Repaint(w);
        return TRUE;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK: NonClientMouse(w, message, wParam, PointOf(lParam)); return 0;
    case WM_SYSCOMMAND: return Command(w, wParam, lParam);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w.windowClass->background;
        // Zero tells the sender that the background was not erased, which leaves the erasing to
        // the program's painting.
        if (brush == 0) return 0;
        RECT rect = ClientRectOf(w);
        FillRect(wParam, &rect, brush);
        return 1;
    }
    case WM_ICONERASEBKGND: {
        // An icon stands on the desktop.
        RECT rect = ClientRectOf(w);
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
        FillRect(wParam, &rect, brush);
        // This brush is made for the one fill and deleted here, unlike those from SystemBrush.
        DeleteObject(brush);
        return 1;
    }
    case WM_PAINTICON:
    case WM_PAINT: PaintClassIcon(w); return 0;
    case WM_SETTEXT: return SetText(w, lParam);
    case WM_GETTEXT: {
        auto* buffer = static_cast<char*>(ResolveFarPointer(lParam));
        return win16::kernel::CopyCut(buffer, wParam, w.text);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w.text.size());
    case WM_ACTIVATE:
        // The high word is nonzero for a minimized window: an icon can be active without taking
        // the focus.
        if (wParam != WA_INACTIVE && HIWORD(lParam) == 0) SetFocus(hwnd);
        return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETCURSOR: return SetCursorFor(w, wParam, lParam);
    case WM_MOUSEACTIVATE:
        // The parent is asked first and a nonzero answer from it is final, so a dialog or frame
        // can decide how a click on its child activates it.
        if (w.IsChild())
            if (Window* p = FindWindowRecord(w.parent))
                if (LRESULT answer = Send(*p, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
        return MA_ACTIVATE;
    case WM_WINDOWPOSCHANGING:
        if (auto* pos = LPARAM_POINTER(WINDOWPOS, lParam)) LimitSize(w, *pos);
        return 0;
    case WM_WINDOWPOSCHANGED:
        // WM_MOVE and WM_SIZE come from here, so a procedure that handles WM_WINDOWPOSCHANGED
        // without passing it on does not get them.
        if (auto* pos = LPARAM_POINTER(WINDOWPOS, lParam)) PositionChanged(w, *pos);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    // Ordinary keys come here as well, since pressing one has to cancel a pending Alt.
    case WM_SYSKEYUP: return SystemKey(w, message, wParam, lParam);
    case WM_SYSCHAR: return SystemChar(w, wParam, lParam);
    case WM_CTLCOLOR: return ControlColor(wParam, lParam);
    case WM_CANCELMODE:
        // The capture may belong to another window by now, which must keep it.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_QUERYDRAGICON: return w.windowClass->icon;
    case WM_SETREDRAW:
        // Redrawing off takes the visible bit away without hiding the window, as Windows does.
        if (wParam) {
            w.style |= WS_VISIBLE;
            // Turning redrawing on draws nothing by itself; it restores the bit and leaves the
            // painting for later.
            MarkPaintPending();
        } else
            w.style &= ~WS_VISIBLE;
        return 0;
    default: return 0;
    }
}
