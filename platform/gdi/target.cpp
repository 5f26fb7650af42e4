// Where a DC draws: the surface pixels it may touch and the colours its device shows, and the
// two ways every filled shape reaches the pixels (a plain fill and a pattern raster operation).
#include "gdi/display.h"
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace win16::gdi {

std::optional<Target> TargetOf(DeviceContext& dc) {
    if (!dc.surface || dc.kind == DeviceContext::Kind::Information) return std::nullopt;
    Rect clip = Intersect(dc.area, Rect{0, 0, dc.surface->width, dc.surface->height});
    if (dc.state.clip) {
        const Rect& c = *dc.state.clip;
        clip = Intersect(clip, Rect{c.left + dc.origin.x, c.top + dc.origin.y,
                                    c.right + dc.origin.x, c.bottom + dc.origin.y});
    }
    return Target{dc.surface.get(), clip, dc.origin, dc.bitsPixel};
}

uint32_t DevicePixel(COLORREF color, int bitsPixel) {
    return NearestPixelOfDepth(PixelOf(color & 0x00FFFFFF), bitsPixel);
}

std::optional<uint32_t> BrushPixel(const DeviceContext& dc, int bitsPixel) {
    const Brush* brush = Find<Brush>(dc.state.brush);
    if (brush == nullptr || brush->null) return std::nullopt;
    // FIXME: solid brushes of colours the device lacks show the nearest colour, not a dither.
    return DevicePixel(brush->color, bitsPixel);
}

void FillPixels(const Target& target, Rect rect, uint32_t pixel) {
    rect = Intersect(rect, target.clip);
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* at = &target.surface->At(rect.left, y);
        uint32_t* end = at + (rect.right - rect.left);
        // Blocks of a fixed size, which the compiler stores a vector at a time: filling is most
        // of what painting a window does, and a plain loop stores one pixel at a time.
        for (; end - at >= 8; at += 8)
            for (int i = 0; i < 8; ++i) at[i] = pixel;
        for (; at < end; ++at) *at = pixel;
    }
}

void CombinePixels(const Target& target, Rect rect, uint32_t pattern, uint8_t rop3) {
    rect = Intersect(rect, target.clip);
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = &target.surface->At(0, y);
        for (int x = rect.left; x < rect.right; ++x) {
            uint32_t result = ApplyRop3(rop3, pattern, 0, row[x]);
            // Combined colours need not be ones the device has; it shows the nearest.
            row[x] = target.bitsPixel == 4 ? NearestPixelOfDepth(result, 4) : result;
        }
    }
}

} // namespace win16::gdi
