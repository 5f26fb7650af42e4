// Pixels, lines and rectangles. Lines are drawn with Bresenham's algorithm from the current
// position to the end point, the end point itself left out, so that lines drawn one after another
// meet without a pixel drawn twice, as Windows draws them. A rectangle's outline is drawn with the
// pen and its inside filled with the brush; without a pen the filled area is one pixel smaller to
// the right and below, as on Windows.
#include "gdi/display.h"
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

namespace win16::gdi {
namespace {

// The on and off lengths of the styled pens, in pixels.
constexpr std::array<int, 2> kDash = {18, 6};
constexpr std::array<int, 2> kDot = {3, 3};
constexpr std::array<int, 4> kDashDot = {9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot = {9, 3, 3, 3, 3, 3};

std::span<const int> StyleOf(int style) {
    switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return {};
    }
}

struct LinePen {
    uint32_t pixel = 0;
    uint32_t gapPixel = 0;
    bool drawGaps = false;
    int width = 1;
    std::span<const int> style;
};

std::optional<LinePen> PenOf(const DeviceContext& dc, int bitsPixel) {
    const Pen* pen = Find<Pen>(dc.state.pen);
    if (pen == nullptr || pen->style == PS_NULL) return std::nullopt;
    LinePen line;
    line.pixel = DevicePixel(pen->color, bitsPixel);
    line.gapPixel = DevicePixel(dc.state.bkColor, bitsPixel);
    line.drawGaps = dc.state.bkMode == OPAQUE;
    line.width = std::max(1, pen->width);
    line.style = StyleOf(pen->style);
    return line;
}

// Draws from `from` to `to` in surface pixels, `to` left out.
void DrawLine(const Target& target, const LinePen& pen, Point from, Point to) {
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    int x = from.x, y = from.y;
    int styleIndex = 0, styleLeft = pen.style.empty() ? 0 : pen.style[0];
    while (x != to.x || y != to.y) {
        bool on = true;
        if (!pen.style.empty()) {
            on = styleIndex % 2 == 0;
            if (--styleLeft == 0) {
                styleIndex = (styleIndex + 1) % static_cast<int>(pen.style.size());
                styleLeft = pen.style[static_cast<size_t>(styleIndex)];
            }
        }
        if (on || pen.drawGaps) {
            uint32_t pixel = on ? pen.pixel : pen.gapPixel;
            int half = pen.width / 2;
            FillPixels(target, Rect{x - half, y - half, x - half + pen.width, y - half + pen.width},
                       pixel);
        }
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

Point Shift(Point p, Point by) {
    return Point{p.x + by.x, p.y + by.y};
}

} // namespace
} // namespace win16::gdi

using namespace win16::gdi;

namespace {

// The surface pixel at logical (x, y) of a DC, with the bits per pixel of its target; null when
// the DC is unknown or the point lies outside its clip.
uint32_t* PixelAt(HDC dc, int x, int y, int* bitsPixel) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return nullptr;
    auto target = TargetOf(*context);
    if (!target) return nullptr;
    Point p = Shift(ToDevice(context->state, x, y), target->origin);
    const Rect& clip = target->clip;
    if (p.x < clip.left || p.x >= clip.right || p.y < clip.top || p.y >= clip.bottom)
        return nullptr;
    *bitsPixel = target->bitsPixel;
    return &target->surface->At(p.x, p.y);
}

} // namespace

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    int bitsPixel = 0;
    uint32_t* pixel = PixelAt(dc, x, y, &bitsPixel);
    if (pixel == nullptr) return CLR_INVALID;
    *pixel = DevicePixel(color, bitsPixel);
    return ColorOf(*pixel);
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    int bitsPixel = 0;
    uint32_t* pixel = PixelAt(dc, x, y, &bitsPixel);
    return pixel != nullptr ? ColorOf(*pixel) : CLR_INVALID;
}

DWORD WINAPI MoveTo(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    Point previous = context->state.position;
    context->state.position = Point{x, y};
    return MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y));
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return FALSE;
    Point from = context->state.position;
    context->state.position = Point{x, y};
    auto target = TargetOf(*context);
    if (!target) return FALSE;
    if (auto pen = PenOf(*context, target->bitsPixel)) {
        DrawLine(*target, *pen, Shift(ToDevice(context->state, from.x, from.y), target->origin),
                 Shift(ToDevice(context->state, x, y), target->origin));
    }
    return TRUE;
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return FALSE;
    auto target = TargetOf(*context);
    if (!target) return FALSE;
    Rect d = ToDeviceRect(context->state, left, top, right, bottom);
    d = Rect{d.left + target->origin.x, d.top + target->origin.y, d.right + target->origin.x,
             d.bottom + target->origin.y};
    auto brush = BrushPixel(*context, target->bitsPixel);
    auto pen = PenOf(*context, target->bitsPixel);
    if (!pen) {
        if (brush) FillPixels(*target, Rect{d.left, d.top, d.right - 1, d.bottom - 1}, *brush);
        return TRUE;
    }
    if (!pen->style.empty()) {
        // Styled pens are one pixel wide: the inside, then the outline as four lines.
        if (brush)
            FillPixels(*target, Rect{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1}, *brush);
        Point corners[4] = {{d.left, d.top},
                            {d.right - 1, d.top},
                            {d.right - 1, d.bottom - 1},
                            {d.left, d.bottom - 1}};
        for (int i = 0; i < 4; ++i) DrawLine(*target, *pen, corners[i], corners[(i + 1) % 4]);
        return TRUE;
    }
    // A solid pen's outline is centred on the rectangle's edges (a one-pixel pen lies just inside
    // the right and bottom edges); PS_INSIDEFRAME keeps a wide outline inside the rectangle.
    int w = pen->width;
    const Pen* record = Find<Pen>(context->state.pen);
    Rect outer = d;
    if (record->style != PS_INSIDEFRAME) {
        int half = w / 2;
        outer =
            Rect{d.left - half, d.top - half, d.right - 1 + (w - half), d.bottom - 1 + (w - half)};
    }
    Rect inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    if (inner.Empty()) {
        FillPixels(*target, outer, pen->pixel);
        return TRUE;
    }
    if (brush) FillPixels(*target, inner, *brush);
    FillPixels(*target, Rect{outer.left, outer.top, outer.right, inner.top}, pen->pixel);
    FillPixels(*target, Rect{outer.left, inner.bottom, outer.right, outer.bottom}, pen->pixel);
    FillPixels(*target, Rect{outer.left, inner.top, inner.left, inner.bottom}, pen->pixel);
    FillPixels(*target, Rect{inner.right, inner.top, outer.right, inner.bottom}, pen->pixel);
    return TRUE;
}
