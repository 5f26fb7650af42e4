// Where the parts of a window's non-client area lie: frame, caption with its system-menu box and
// minimize and maximize boxes, the window's own scroll bars and the box between them. Painting,
// hit testing and the mouse handling of the frame all read the same layout, so what is drawn is
// what is hit.
#pragma once

#include "user/ui_paint.h"
#include "user/window_internal.h"

namespace win16::user {

enum class FrameKind { None, Thin, Dialog, Sizing };

struct FrameLayout {
    RECT window{}; // the window rectangle, screen coordinates (as every rectangle here)
    FrameKind frame = FrameKind::None;
    int frameX = 0; // frame width left and right
    int frameY = 0; // frame height top and bottom
    bool caption = false;
    RECT captionBar{}; // the caption band without the line below it
    RECT sysBox{};     // empty when absent
    RECT minBox{};
    RECT maxBox{};
    RECT title{}; // where the title is centred
    bool vscroll = false;
    bool hscroll = false;
    RECT vbar{};
    RECT hbar{};
    RECT sizeBox{}; // between two scroll bars; empty unless both are shown
};

FrameLayout LayoutFrame(const Window& window);

// Which caption box is drawn pushed (the mouse holds it down) and whether the system-menu box is
// drawn selected (its menu is open); the frame's mouse handling sets them.
struct CaptionHighlight {
    HWND window = 0;
    int pushed = HTNOWHERE; // HTMINBUTTON or HTMAXBUTTON
    bool sysBoxSelected = false;
};
CaptionHighlight& CaptionHighlightState();

// Paints the caption boxes again, after their pushed or selected state changed.
void RepaintFrame(Window& window);

} // namespace win16::user
