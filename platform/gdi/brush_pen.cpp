// Solid brushes and pens. A pen's width is in device pixels; width 0 draws one pixel wide, and
// the dashed and dotted styles are drawn only by pens one pixel wide (wider ones draw solid), as
// Windows 3.1 draws them.
#include "gdi/gdi_internal.h"

using namespace win16::gdi;

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return AddObject(GdiObject{false, 0, Brush{false, color}});
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    if (width < 0) width = 0;
    if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) style = PS_SOLID;
    return AddObject(GdiObject{false, 0, Pen{style, width, color}});
}
