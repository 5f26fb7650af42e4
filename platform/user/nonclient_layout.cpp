// The layout of a window's non-client area (see nonclient_layout.h). The frame widths and the
// client rectangle are the window manager's (FrameWidth, CalcClientRect); this file places the
// caption and its boxes within them, each box SM_CXSIZE wide with a black line beside it.
#include "user/nonclient_layout.h"

namespace win16::user {
namespace {

FrameKind KindOf(DWORD style, DWORD exStyle) {
    if ((style & WS_THICKFRAME) && (style & (WS_DLGFRAME | WS_BORDER)) != WS_DLGFRAME)
        return FrameKind::Sizing;
    if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_BORDER)))
        return FrameKind::Dialog;
    if (style & WS_BORDER) return FrameKind::Thin;
    return FrameKind::None;
}

} // namespace

FrameLayout LayoutFrame(const Window& window) {
    FrameLayout layout;
    layout.window = window.window;
    if (window.IsMinimized()) return layout; // an icon has no frame
    DWORD style = window.style;
    layout.frame = KindOf(style, window.exStyle);
    layout.frameX = FrameWidth(style, window.exStyle);
    layout.frameY = FrameHeight(style, window.exStyle);
    const RECT& w = window.window;
    int left = w.left + layout.frameX, right = w.right - layout.frameX;
    int top = w.top + layout.frameY;

    layout.caption = (style & WS_CAPTION) == WS_CAPTION;
    if (layout.caption) {
        // SM_CYCAPTION counts the frame's inner line above the caption and the line below it.
        int bar = GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYBORDER);
        layout.captionBar = MakeRect(left, top, right, top + bar);
        int box = GetSystemMetrics(SM_CXSIZE);
        int titleLeft = left, titleRight = right;
        if (style & WS_SYSMENU) {
            layout.sysBox = MakeRect(left, top, left + box, top + bar);
            titleLeft = layout.sysBox.right + 1;
        }
        if (style & WS_MAXIMIZEBOX) {
            layout.maxBox = MakeRect(titleRight - box - 1, top, titleRight, top + bar);
            titleRight = layout.maxBox.left;
        }
        if (style & WS_MINIMIZEBOX) {
            layout.minBox = MakeRect(titleRight - box - 1, top, titleRight, top + bar);
            titleRight = layout.minBox.left;
        }
        layout.title =
            MakeRect(titleLeft, top, titleRight > titleLeft ? titleRight : titleLeft, top + bar);
    }

    layout.vscroll = (style & WS_VSCROLL) != 0;
    layout.hscroll = (style & WS_HSCROLL) != 0;
    if (layout.vscroll) layout.vbar = WindowScrollBarRect(window, SB_VERT);
    if (layout.hscroll) layout.hbar = WindowScrollBarRect(window, SB_HORZ);
    if (layout.vscroll && layout.hscroll) {
        // The square between the bars, sharing their outer lines, is the size box.
        layout.sizeBox = MakeRect(window.client.right, window.client.bottom, layout.vbar.right,
                                  layout.hbar.bottom);
    }
    return layout;
}

CaptionHighlight& CaptionHighlightState() {
    static CaptionHighlight state;
    return state;
}

} // namespace win16::user
