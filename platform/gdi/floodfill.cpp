// ExtFloodFill: fills the 4-connected area around a start pixel with the DC's brush, either the
// area of one colour (FLOODFILLSURFACE) or everything up to a border colour (FLOODFILLBORDER).
// The colour given is matched to the device's colours first, as Windows compares physical
// colours. The fill works span by span with its own stack of pending spans, so that filling a
// whole screen needs no deep recursion, and it stays inside the DC's clip.
#include "gdi/gdi_internal.h"

#include <vector>

using namespace win16::gdi;

BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
    auto target = TargetOf(*context);
    if (!target) return FALSE;
    Point start = ToDevice(context->state, x, y);
    start = Point{start.x + target->origin.x, start.y + target->origin.y};
    const Rect clip = target->clip;
    if (start.x < clip.left || start.x >= clip.right || start.y < clip.top ||
        start.y >= clip.bottom)
        return FALSE;

    Surface& surface = *target->surface;
    const uint32_t match = DevicePixel(color, target->bitsPixel);
    const bool surfaceFill = type == FLOODFILLSURFACE;
    auto fillable = [&](uint32_t pixel) { return surfaceFill ? pixel == match : pixel != match; };
    if (!fillable(surface.At(start.x, start.y))) return FALSE;
    auto brush = BrushPixel(*context, target->bitsPixel);

    // Which pixels of the clip belong to the area; the brush may have the matched colour itself,
    // so the area is found first and painted afterwards.
    const int width = clip.right - clip.left;
    const int height = clip.bottom - clip.top;
    std::vector<uint8_t> inArea(static_cast<size_t>(width) * height, 0);
    auto marked = [&](int px, int py) -> uint8_t& {
        return inArea[static_cast<size_t>(py - clip.top) * width + (px - clip.left)];
    };
    auto open = [&](int px, int py) { return !marked(px, py) && fillable(surface.At(px, py)); };

    std::vector<Point> pending{start};
    while (!pending.empty()) {
        Point p = pending.back();
        pending.pop_back();
        if (!open(p.x, p.y)) continue;
        int left = p.x, right = p.x;
        while (left > clip.left && open(left - 1, p.y)) --left;
        while (right + 1 < clip.right && open(right + 1, p.y)) ++right;
        for (int px = left; px <= right; ++px) marked(px, p.y) = 1;
        // One seed for every run of open pixels above and below the span.
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < clip.top || ny >= clip.bottom) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                bool o = open(px, ny);
                if (o && !inRun) pending.push_back(Point{px, ny});
                inRun = o;
            }
        }
    }

    if (brush) {
        for (int py = clip.top; py < clip.bottom; ++py)
            for (int px = clip.left; px < clip.right; ++px)
                if (marked(px, py)) surface.At(px, py) = *brush;
    }
    return TRUE;
}
