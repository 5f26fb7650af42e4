// Surfaces: the 32-bit pixel memories that GDI draws on. Every top-level window and every desktop
// icon has one, and so has every bitmap; the screen is composed from them. A pixel is 0x00RRGGBB.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace win16::gdi {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row-major, width * height

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0x00FFFFFF)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Resize(int w, int h, uint32_t fill = 0x00FFFFFF); // keeps the overlapping pixels
};

// COLORREF (0x00BBGGRR) and pixel (0x00RRGGBB) conversions.
constexpr uint32_t PixelOf(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorOf(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// A device context that draws on `surface`: logical (0, 0) is at `origin` in surface pixels and
// nothing is drawn outside `clip` (surface pixels, right and bottom exclusive). USER makes one for
// each window DC; the surface is shared with the window, which keeps it alive.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip);
// Moves an existing surface DC (a class or own DC reused after the window moved or resized). The
// DC keeps its attributes, selections and the clip rectangle of IntersectClipRect.
void SetSurfaceDCArea(HDC dc, std::shared_ptr<Surface> surface, POINT origin, RECT clip);

// The bitmap behind a handle (null when it is no bitmap), for USER's icons and for screenshots.
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap);
// Wraps pixels as a new bitmap object of the display's depth (used by resources and icon files).
// On a 16-colour display the pixels are changed to the nearest display colours in place.
HBITMAP CreateBitmapFromSurface(std::shared_ptr<Surface> surface);

// Writes a surface as a PNG file; false on failure.
bool WritePng(const Surface& surface, const std::filesystem::path& file);

} // namespace win16::gdi
