// Scroll bars as the frame draws and tracks them: the parts of a bar (arrows, page areas, thumb)
// measured from its rectangle and range, drawn in the Windows 3.1 style, and the state of a
// thumb being dragged, which is drawn where the pointer holds it until the button is released.
#pragma once

#include "user/window_internal.h"

namespace win16::user {

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A bar's parts along its axis (screen or DC coordinates, whatever `rect` was given in).
struct ScrollBarGeometry {
    RECT rect{};
    bool vertical = true;
    int arrow = 0;      // length of each arrow box, outline included
    int trackStart = 0; // the shaft between the arrows, outer lines shared with them
    int trackEnd = 0;
    bool hasThumb = false;
    int thumbStart = 0;
    int thumbEnd = 0;
};

ScrollBarGeometry MeasureScrollBar(const RECT& rect, bool vertical, int minimum, int maximum,
                                   int position);
ScrollPart ScrollPartAt(const ScrollBarGeometry& geometry, POINT point);
// The position that puts the thumb's leading edge at `thumbStart` (clamped to the range).
int ScrollPositionAt(const ScrollBarGeometry& geometry, int thumbStart, int minimum, int maximum);

// Draws a bar on `dc` in the coordinates of `rect`; `pressed` is drawn held down. The shaft is
// filled with `shaftBrush`, or with COLOR_SCROLLBAR when it is 0.
void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, int minimum, int maximum, int position,
                   ScrollPart pressed, HBRUSH shaftBrush = 0);

// What the mouse does to a bar right now (a window's own, or SB_CTL for a scroll-bar control): the
// part held down and, while the thumb is dragged, the position it is drawn at.
struct ScrollTracking {
    HWND window = 0;
    int bar = SB_VERT;
    ScrollPart pressed = ScrollPart::None;
    bool thumb = false;
    int thumbPosition = 0;
};
const ScrollTracking& CurrentScrollTracking();

// Draws one of the window's own bars (SB_HORZ or SB_VERT) on its window DC, or a scroll-bar
// control (SB_CTL) on its client DC.
void PaintWindowScrollBar(Window& window, int bar);

// The scroll-bar control: whether it lies vertically (SBS_VERT), and drawing it at once.
bool IsVerticalControlBar(const Window& control);
void PaintScrollBarControl(Window& control);
// Draws a window's bars and size box on its window DC, whose origin is the window's corner.
void DrawWindowScrollBars(HDC windowDC, Window& window);

} // namespace win16::user
