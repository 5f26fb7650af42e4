// The SCROLLBAR class: a scroll bar that is a window of its own (SBS_HORZ, SBS_VERT), drawn and
// tracked like a window's own bars but filling its client area. Its state is the window's SB_CTL
// bar, so SetScrollRange and SetScrollPos work on it as on any bar. It tells its parent what the
// user does with WM_HSCROLL or WM_VSCROLL (the control's handle in the high word of lParam) and
// asks the parent for the shaft's brush with WM_CTLCOLOR and CTLCOLOR_SCROLLBAR, so a dialog can
// colour each bar. With the focus it answers the arrow keys, Page Up and Down, Home and End; the
// release of the key ends the scroll with SB_ENDSCROLL, as a mouse button's release does.
#include "user/control_data.h"
#include "user/controls.h"
#include "user/nonclient.h"
#include "user/scrollbar_internal.h"
#include "user/ui_paint.h"

namespace win16::user {
namespace {

struct ScrollBarData final : WindowData {
    bool focused = false;
    int heldKey = 0; // the key whose release ends a keyboard scroll
};

RECT ClientRectOf(const Window& window) {
    return MakeRect(0, 0, window.client.right - window.client.left,
                    window.client.bottom - window.client.top);
}

void Draw(Window& window, HDC dc) {
    RECT r = ClientRectOf(window);
    const ScrollBarState& state = window.controlBar;
    const ScrollTracking& tracking = CurrentScrollTracking();
    bool tracked = tracking.window == window.handle && tracking.bar == SB_CTL;
    int position = tracked && tracking.thumb ? tracking.thumbPosition : state.position;
    bool vertical = IsVerticalControlBar(window);
    // A disabled bar shows no thumb.
    bool enabled = !(window.style & WS_DISABLED);
    HBRUSH shaft = ControlColor(window, dc, CTLCOLOR_SCROLLBAR);
    DrawScrollBar(dc, r, vertical, state.minimum, enabled ? state.maximum : state.minimum, position,
                  tracked ? tracking.pressed : ScrollPart::None, shaft);
    if (!ControlDataOf<ScrollBarData>(window).focused || !enabled) return;
    // The focus shows on the thumb, whose face is inverted.
    // FIXME: Windows blinks the thumb with the caret; it is shown steadily here.
    ScrollBarGeometry g = MeasureScrollBar(r, vertical, state.minimum, state.maximum, position);
    if (!g.hasThumb) return;
    RECT thumb = vertical ? MakeRect(r.left + 2, g.thumbStart + 2, r.right - 2, g.thumbEnd - 2)
                          : MakeRect(g.thumbStart + 2, r.top + 2, g.thumbEnd - 2, r.bottom - 2);
    if (!IsEmptyRect(thumb))
        PatBlt(dc, thumb.left, thumb.top, thumb.right - thumb.left, thumb.bottom - thumb.top,
               DSTINVERT);
}

// The standard thickness along the edge that SBS_TOPALIGN or SBS_BOTTOMALIGN (SBS_LEFTALIGN,
// SBS_RIGHTALIGN for a vertical bar) names; without them the bar keeps the size it was given.
void AlignToEdge(Window& window) {
    RECT r = ScreenToParent(window, window.window);
    int width = r.right - r.left, height = r.bottom - r.top;
    bool first = (window.style & SBS_TOPALIGN) != 0, last = (window.style & SBS_BOTTOMALIGN) != 0;
    if (!first && !last) return;
    if (IsVerticalControlBar(window)) {
        int thickness = GetSystemMetrics(SM_CXVSCROLL);
        int x = first ? r.left : r.right - thickness;
        SetWindowPos(window.handle, 0, x, r.top, thickness, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        int thickness = GetSystemMetrics(SM_CYHSCROLL);
        int y = first ? r.top : r.bottom - thickness;
        SetWindowPos(window.handle, 0, r.left, y, width, thickness, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int KeyCode(WPARAM key) {
    switch (key) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

void Tell(Window& window, int code) {
    Window* parent = window.IsChild() ? FindWindowRecord(window.parent) : nullptr;
    if (parent == nullptr) return;
    Send(*parent, IsVerticalControlBar(window) ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
         MAKELPARAM(0, window.handle));
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& window = *found;
    auto keep = KeepAlive(window);
    ScrollBarData& data = ControlDataOf<ScrollBarData>(window);
    switch (message) {
    case WM_CREATE:
        // A new bar runs from 0 to 0 until the program gives it a range, as in Windows.
        window.controlBar = ScrollBarState{0, 0, 0, true};
        AlignToEdge(window);
        return 0;
    case WM_PAINT: return PaintControl(hwnd, [&](HDC dc) { Draw(window, dc); });
    case WM_ERASEBKGND: return TRUE; // WM_PAINT covers the whole bar
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A bar that takes the keyboard takes the focus from a click, as Windows does.
        if ((window.style & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
        if (window.destroyed) return 0;
        POINT screen{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        ClientToScreen(hwnd, &screen);
        ScrollBarMouse(window, SB_CTL, screen);
        return 0;
    }
    case WM_KEYDOWN: {
        int code = KeyCode(wParam);
        if (code < 0) break;
        data.heldKey = static_cast<int>(wParam);
        Tell(window, code);
        return 0;
    }
    case WM_KEYUP:
        if (data.heldKey != 0 && static_cast<int>(wParam) == data.heldKey) {
            data.heldKey = 0;
            Tell(window, SB_ENDSCROLL);
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        data.focused = message == WM_SETFOCUS;
        PaintScrollBarControl(window);
        return 0;
    case WM_ENABLE: PaintScrollBarControl(window); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

bool IsVerticalControlBar(const Window& control) {
    return (control.style & SBS_VERT) != 0;
}

void PaintScrollBarControl(Window& control) {
    DrawControlNow(control, [&](HDC dc) { Draw(control, dc); });
}

void RegisterScrollBarClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ScrollBarProc;
    wc.lpszClassName = "SCROLLBAR";
    RegisterSystemClass(wc);
}

} // namespace win16::user
