// Surfaces and the DCs that USER makes on them: a window's surface, the bitmap objects that wrap
// the surfaces of resources and icons, and a surface's resizing.
#include "gdi/surface.h"

#include "gdi/display.h"
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace win16::gdi {

void Surface::Resize(int w, int h, uint32_t fill) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    std::vector<uint32_t> resized(static_cast<size_t>(w) * h, fill);
    int keepWidth = std::min(w, width);
    int keepHeight = std::min(h, height);
    for (int y = 0; y < keepHeight; ++y)
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, keepWidth,
                    resized.begin() + static_cast<ptrdiff_t>(y) * w);
    width = w;
    height = h;
    pixels = std::move(resized);
}

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip) {
    if (!surface) return 0;
    DeviceContext dc;
    dc.kind = DeviceContext::Kind::Window;
    dc.bitsPixel = Display().bitsPixel;
    dc.surface = std::move(surface);
    dc.origin = Point{origin.x, origin.y};
    dc.area = Rect{clip.left, clip.top, clip.right, clip.bottom};
    dc.state = DefaultState(false);
    return AddDc(std::move(dc));
}

void SetSurfaceDCArea(HDC dc, std::shared_ptr<Surface> surface, POINT origin, RECT clip) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || context->kind != DeviceContext::Kind::Window || !surface) return;
    context->surface = std::move(surface);
    context->origin = Point{origin.x, origin.y};
    context->area = Rect{clip.left, clip.top, clip.right, clip.bottom};
}

std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap) {
    auto* record = Find<Bitmap>(bitmap);
    return record != nullptr ? record->surface : nullptr;
}

HBITMAP CreateBitmapFromSurface(std::shared_ptr<Surface> surface) {
    if (!surface || surface->width <= 0 || surface->height <= 0) return 0;
    int bitsPixel = Display().bitsPixel;
    // A bitmap of the display holds only colours the display has.
    if (bitsPixel != 24)
        for (uint32_t& pixel : surface->pixels) pixel = NearestPixelOfDepth(pixel, bitsPixel);
    return AddObject(GdiObject{false, 0, Bitmap{std::move(surface), bitsPixel, 0}});
}

} // namespace win16::gdi
