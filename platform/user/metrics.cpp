// The screen and the system metrics of a Windows 3.1 VGA display, and the geometry of the
// non-client area that follows from them: how much frame, caption, menu bar and scroll bar a
// window style takes, and so where its client area lies.
//
// | metric                             | value          | what it measures                        |
// |------------------------------------|----------------|-----------------------------------------|
// | SM_CXSCREEN, SM_CYSCREEN           | W, H           | the screen (gdi/display.h)              |
// | SM_CXFULLSCREEN, SM_CYFULLSCREEN   | W, H − 20      | a maximized client area                 |
// | SM_CXVSCROLL, SM_CYVSCROLL         | 17, 17         | vertical scroll bar width, arrow height |
// | SM_CXHSCROLL, SM_CYHSCROLL         | 17, 17         | horizontal arrow width, bar height      |
// | SM_CYVTHUMB, SM_CXHTHUMB           | 17, 17         | scroll box                              |
// | SM_CYCAPTION                       | 20             | caption bar, its lower border included  |
// | SM_CXBORDER, SM_CYBORDER           | 1, 1           | thin border                             |
// | SM_CXDLGFRAME, SM_CYDLGFRAME       | 4, 4           | dialog frame                            |
// | SM_CXFRAME, SM_CYFRAME             | 4, 4           | sizing border                           |
// | SM_CXICON, SM_CYICON               | 32, 32         | icon                                    |
// | SM_CXCURSOR, SM_CYCURSOR           | 32, 32         | cursor                                  |
// | SM_CYMENU                          | 18             | one line of a menu bar                  |
// | SM_CXSIZE, SM_CYSIZE               | 18, 18         | caption buttons (system menu, min, max) |
// | SM_CXMIN, SM_CYMIN                 | 100, 27        | smallest window                         |
// | SM_CXMINTRACK, SM_CYMINTRACK       | 100, 27        | smallest size by dragging               |
// | SM_CXDOUBLECLK, SM_CYDOUBLECLK     | 4, 4           | how far a double click's clicks may lie |
// | SM_CXICONSPACING, SM_CYICONSPACING | 75, 75         | cell of an icon on the desktop          |
// | SM_MOUSEPRESENT                    | 1              |                                         |
// | any other index                    | 0              |                                         |
#include "gdi/display.h"
#include "user/window_internal.h"

#include <cstdio>
#include <cstdlib>

namespace win16::user {
namespace {

bool HasThickFrame(DWORD style) {
    return (style & WS_THICKFRAME) && (style & (WS_DLGFRAME | WS_BORDER)) != WS_DLGFRAME;
}

bool HasDialogFrame(DWORD style, DWORD exStyle) {
    if (exStyle & WS_EX_DLGMODALFRAME) return true;
    return (style & WS_DLGFRAME) && !(style & WS_BORDER);
}

} // namespace

ScreenSize Screen() {
    const gdi::DisplayInfo& display = gdi::Display();
    return ScreenSize{display.width, display.height};
}

int FrameWidth(DWORD style, DWORD exStyle) {
    if (HasThickFrame(style)) return GetSystemMetrics(SM_CXFRAME);
    if (HasDialogFrame(style, exStyle)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

int FrameHeight(DWORD style, DWORD exStyle) {
    if (HasThickFrame(style)) return GetSystemMetrics(SM_CYFRAME);
    if (HasDialogFrame(style, exStyle)) return GetSystemMetrics(SM_CYDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CYBORDER);
    return 0;
}

RECT CalcClientRect(const Window& window, const RECT& windowRect) {
    DWORD style = window.style;
    RECT r = windowRect;
    if (style & WS_MINIMIZE) return r; // an icon is all client
    int fx = FrameWidth(style, window.exStyle);
    int fy = FrameHeight(style, window.exStyle);
    int left = r.left + fx, top = r.top + fy, right = r.right - fx, bottom = r.bottom - fy;
    // The caption's lower edge is the client area's upper border, so it is counted once.
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    if (window.menu != 0 && !(style & WS_CHILD))
        top += GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER);
    // A scroll bar shares its outer line with the frame; without a frame it stands alone.
    bool framed = fx > 0;
    if (style & WS_VSCROLL) right -= GetSystemMetrics(SM_CXVSCROLL) - (framed ? 1 : 0);
    if (style & WS_HSCROLL) bottom -= GetSystemMetrics(SM_CYHSCROLL) - (framed ? 1 : 0);
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

void CalcClientRect(Window& window) {
    window.client = CalcClientRect(window, window.window);
}

RECT WindowScrollBarRect(const Window& window, int bar) {
    const RECT& c = window.client;
    // Within a frame a bar's outer lines lie on the frame's inner lines.
    int border = FrameWidth(window.style, window.exStyle) > 0 ? 1 : 0;
    if (bar == SB_VERT)
        return RECT{c.right, static_cast<int16_t>(c.top - border),
                    static_cast<int16_t>(c.right + GetSystemMetrics(SM_CXVSCROLL)),
                    static_cast<int16_t>(c.bottom + border)};
    return RECT{static_cast<int16_t>(c.left - border), c.bottom,
                static_cast<int16_t>(c.right + border),
                static_cast<int16_t>(c.bottom + GetSystemMetrics(SM_CYHSCROLL))};
}

} // namespace win16::user

int WINAPI GetSystemMetrics(int index) {
    const auto& screen = win16::user::Screen();
    switch (index) {
    case SM_CXSCREEN: return screen.width;
    case SM_CYSCREEN: return screen.height;
    case SM_CXFULLSCREEN: return screen.width;
    case SM_CYFULLSCREEN: return screen.height - 20;
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU:
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_MOUSEPRESENT: return 1;
    default: return 0;
    }
}

UINT WINAPI GetDoubleClickTime(void) {
    return 500;
}
