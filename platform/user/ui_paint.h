// The drawing vocabulary that the frame, the menus and the controls share: the Windows 3.1 look
// of raised and pushed 3-D faces, arrows, check marks, focus rectangles and lines in the system
// colours, and the system font's metrics. Everything draws through GDI's public calls on the DC
// it is given, so the same code paints a window frame, a control and a menu.
#pragma once

#include <windows.h>

#include <string_view>

namespace win16::user {

// Rectangles in full int arithmetic, cut to the 16-bit record.
RECT MakeRect(int left, int top, int right, int bottom);
RECT Shifted(const RECT& rect, int dx, int dy);
bool Contains(const RECT& rect, POINT point); // right and bottom exclusive
bool IsEmptyRect(const RECT& rect);

// A brush of a system colour, as FillRect and FrameRect take it (COLOR_ index + 1).
inline HBRUSH SysBrush(int colorIndex) {
    return static_cast<HBRUSH>(colorIndex + 1);
}

// Fills a rectangle with a system colour; draws a line of one pixel.
void FillSys(HDC dc, const RECT& rect, int colorIndex);
void HorizontalLine(HDC dc, int left, int right, int y, int colorIndex); // right exclusive
void VerticalLine(HDC dc, int x, int top, int bottom, int colorIndex);   // bottom exclusive

// A 3-D face inside `rect` as Windows 3.1 draws buttons, scroll arrows and boxes: the face in
// COLOR_BTNFACE, a highlight at the top and left and a shadow of `depth` pixels at the bottom
// and right. Pushed, the shadow lines the top and left and the face moves down and right. The
// black outline is not included. Answers the rectangle left for the face's contents.
RECT DrawFace(HDC dc, const RECT& rect, bool pushed, int depth);

// Arrows and marks, drawn in `colorIndex` inside `rect`.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrow(HDC dc, const RECT& rect, ArrowDirection direction, int colorIndex);
void DrawCheckMark(HDC dc, const RECT& rect, int colorIndex);

// The dotted rectangle that shows the keyboard focus, drawn by inverting every other pixel, so
// that drawing it twice leaves the picture as it was.
void DrawFocusFrame(HDC dc, const RECT& rect);

// Text metrics of the system font, and of a font selected into a DC for the display.
TEXTMETRIC SystemFontMetrics();
TEXTMETRIC FontMetrics(HFONT font); // 0: the system font

// The average width of a font's characters, as the dialog units take it: the width of the 52
// letters of the alphabet divided by 52, rounded (0: the system font).
int AverageCharWidth(HFONT font);

// The size of text shown with DrawText in `font` (0: the system font), "&" prefixes taken out
// unless `noPrefix`; `width` > 0 wraps words at that width.
SIZE MeasureText(HFONT font, std::string_view text, bool noPrefix, int width = 0);

// a * b / c rounded to the nearest integer, halves away from zero, as KERNEL's MulDiv.
int MulDivRound(int a, int b, int c);

// The character after the first single "&" of a label (upper-cased), or 0 when it has none.
char MnemonicOf(std::string_view text);

} // namespace win16::user
