// The clip rectangle of a DC. Every DC draws only inside the area USER gave it (or its bitmap)
// and, after IntersectClipRect, inside the clip rectangle too; SaveDC keeps the clip with the
// other attributes.
#include "gdi/gdi_internal.h"

using namespace win16::gdi;

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return ERROR;
    Rect rect = ToDeviceRect(context->state, left, top, right, bottom);
    Rect current;
    if (context->state.clip) {
        current = *context->state.clip;
    } else if (context->surface) {
        const Rect& a = context->area;
        current = Rect{a.left - context->origin.x, a.top - context->origin.y,
                       a.right - context->origin.x, a.bottom - context->origin.y};
    } else {
        current = rect;
    }
    Rect clip = Intersect(current, rect);
    context->state.clip = clip;
    return clip.Empty() ? NULLREGION : SIMPLEREGION;
}
