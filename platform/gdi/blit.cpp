// Block transfers: PatBlt, BitBlt and StretchBlt with any ternary raster operation.
//
// Rectangles go between a corner and the corner plus the size, whichever way round; a stretch
// whose source and destination sizes differ in sign mirrors the picture. Stretching picks the
// nearest source pixel for the centre of every destination pixel, so that the destination
// rectangle is filled exactly. Destination pixels whose source lies outside the source's bitmap
// are left alone.
//
// Colours between depths convert as on Windows: a monochrome source drawn on a colour device
// gives its black (0) pixels the destination's text colour and its white (1) pixels the
// destination's background colour; a colour source drawn on a monochrome device gives white
// where the source pixel has the source DC's background colour, black elsewhere.
#include "gdi/display.h"
#include "gdi/gdi_internal.h"

#include <vector>

namespace win16::gdi {
namespace {

struct Source {
    const Surface* surface = nullptr;
    Rect bounds;    // the source pixels that may be read
    Point corner;   // the source rectangle's top-left in surface pixels
    int width = 0;  // > 0
    int height = 0; // > 0
    int bitsPixel = 24;
    uint32_t bkPixel = 0x00FFFFFF;
    std::vector<uint32_t> copy; // the source pixels when source and destination share a surface
    int copyWidth = 0;

    // Row y of the source, indexed by surface x less XBase().
    const uint32_t* Row(int y) const {
        if (copy.empty()) return &surface->pixels[static_cast<size_t>(y) * surface->width];
        return copy.data() + static_cast<ptrdiff_t>(y - bounds.top) * copyWidth;
    }
    int XBase() const { return copy.empty() ? 0 : bounds.left; }
};

// Turns a source pixel into one of the destination's depth.
struct Conversion {
    enum class Kind { None, MonoToColor, ColorToMono } kind = Kind::None;
    uint32_t textPixel = 0;
    uint32_t bkPixel = 0x00FFFFFF;
    uint32_t sourceBk = 0x00FFFFFF;

    uint32_t operator()(uint32_t s) const {
        switch (kind) {
        case Kind::MonoToColor: return s == 0 ? textPixel : bkPixel;
        case Kind::ColorToMono: return s == sourceBk ? 0x00FFFFFF : 0;
        default: return s;
        }
    }
};

// Transfers onto `dest`'s device rectangle from `src`'s (null when the operation uses no
// source); sizes are signed.
BOOL Transfer(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
              int sheight, DWORD rop) {
    DeviceContext* d = FindDc(dest);
    if (d == nullptr) return FALSE;
    auto target = TargetOf(*d);
    if (!target) return FALSE;
    uint8_t rop3 = Rop3Of(rop);
    bool usesSource = RopUsesSource(rop3);

    Point d1 = ToDevice(d->state, x, y);
    Point d2 = ToDevice(d->state, x + width, y + height);
    int dw = d2.x - d1.x, dh = d2.y - d1.y;
    if (dw == 0 || dh == 0) return TRUE;
    Rect destRect = Normalized(d1.x + target->origin.x, d1.y + target->origin.y,
                               d2.x + target->origin.x, d2.y + target->origin.y);

    uint32_t pattern = 0;
    if (RopUsesPattern(rop3)) {
        auto brush = BrushPixel(*d, target->bitsPixel);
        if (!brush) return TRUE; // the null brush paints nothing
        pattern = *brush;
    }

    if (!usesSource) {
        if (rop3 == 0xF0)
            FillPixels(*target, destRect, pattern);
        else if (rop3 == 0x00)
            FillPixels(*target, destRect, 0);
        else if (rop3 == 0xFF)
            FillPixels(*target, destRect, 0x00FFFFFF);
        else
            CombinePixels(*target, destRect, pattern, rop3);
        return TRUE;
    }

    DeviceContext* s = FindDc(src);
    if (s == nullptr || !s->surface || s->kind == DeviceContext::Kind::Information) return FALSE;
    Point s1 = ToDevice(s->state, sx, sy);
    Point s2 = ToDevice(s->state, sx + swidth, sy + sheight);
    int sw = s2.x - s1.x, sh = s2.y - s1.y;
    if (sw == 0 || sh == 0) return TRUE;
    bool mirrorX = (dw < 0) != (sw < 0);
    bool mirrorY = (dh < 0) != (sh < 0);

    Source source;
    source.surface = s->surface.get();
    source.bounds = Intersect(s->area, Rect{0, 0, s->surface->width, s->surface->height});
    Rect sourceRect =
        Normalized(s1.x + s->origin.x, s1.y + s->origin.y, s2.x + s->origin.x, s2.y + s->origin.y);
    source.corner = Point{sourceRect.left, sourceRect.top};
    source.width = sourceRect.right - sourceRect.left;
    source.height = sourceRect.bottom - sourceRect.top;
    source.bitsPixel = s->bitsPixel;
    source.bkPixel = DevicePixel(s->state.bkColor, s->bitsPixel);
    if (source.surface == target->surface) {
        // Reading and writing the same pixels: read from a copy of the source's part.
        source.bounds = Intersect(source.bounds, sourceRect);
        source.copyWidth = source.bounds.right - source.bounds.left;
        for (int row = source.bounds.top; row < source.bounds.bottom; ++row)
            for (int col = source.bounds.left; col < source.bounds.right; ++col)
                source.copy.push_back(source.surface->At(col, row));
        if (source.copy.empty()) return TRUE;
    }

    Conversion convert;
    if (source.bitsPixel == 1 && target->bitsPixel != 1) {
        convert.kind = Conversion::Kind::MonoToColor;
        convert.textPixel = DevicePixel(d->state.textColor, target->bitsPixel);
        convert.bkPixel = DevicePixel(d->state.bkColor, target->bitsPixel);
    } else if (source.bitsPixel != 1 && target->bitsPixel == 1) {
        convert.kind = Conversion::Kind::ColorToMono;
        convert.sourceBk = source.bkPixel;
    }
    // A source of another colour depth may hold colours the destination lacks.
    bool matchColors = target->bitsPixel == 4 && (source.bitsPixel == 24 || rop3 != 0xCC);

    bool plainCopy = rop3 == 0xCC && convert.kind == Conversion::Kind::None && !matchColors;

    int destWidth = destRect.right - destRect.left;
    int destHeight = destRect.bottom - destRect.top;
    Rect visible = Intersect(destRect, target->clip);
    if (visible.Empty()) return TRUE;

    // The source column of every visible destination column (-1: outside the source bitmap).
    std::vector<int> columns(static_cast<size_t>(visible.right - visible.left));
    for (int col = visible.left; col < visible.right; ++col) {
        long long i = col - destRect.left;
        int offset = static_cast<int>((2 * i + 1) * source.width / (2LL * destWidth));
        if (mirrorX) offset = source.width - 1 - offset;
        int sxPixel = source.corner.x + offset;
        bool inside = sxPixel >= source.bounds.left && sxPixel < source.bounds.right;
        columns[static_cast<size_t>(col - visible.left)] = inside ? sxPixel - source.XBase() : -1;
    }
    for (int row = visible.top; row < visible.bottom; ++row) {
        long long j = row - destRect.top;
        int offset = static_cast<int>((2 * j + 1) * source.height / (2LL * destHeight));
        if (mirrorY) offset = source.height - 1 - offset;
        int syPixel = source.corner.y + offset;
        if (syPixel < source.bounds.top || syPixel >= source.bounds.bottom) continue;
        uint32_t* out = &target->surface->At(0, row);
        const uint32_t* in = source.Row(syPixel);
        uint32_t* first = out + visible.left;
        const int count = visible.right - visible.left;
        if (plainCopy) {
            for (int i = 0; i < count; ++i)
                if (columns[static_cast<size_t>(i)] >= 0)
                    first[i] = in[columns[static_cast<size_t>(i)]];
            continue;
        }
        for (int i = 0; i < count; ++i) {
            int column = columns[static_cast<size_t>(i)];
            if (column < 0) continue;
            uint32_t result = ApplyRop3(rop3, pattern, convert(in[column]), first[i]);
            first[i] = matchColors ? NearestPixelOfDepth(result, 4) : result;
        }
    }
    return TRUE;
}

} // namespace
} // namespace win16::gdi

using namespace win16::gdi;

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (RopUsesSource(Rop3Of(rop))) return FALSE;
    return Transfer(dc, x, y, width, height, 0, 0, 0, 0, 0, rop);
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                   DWORD rop) {
    return Transfer(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                       int swidth, int sheight, DWORD rop) {
    return Transfer(dest, x, y, width, height, source, sx, sy, swidth, sheight, rop);
}
