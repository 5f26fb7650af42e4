// Device-dependent bitmaps: monochrome ones (1 bit a pixel, 1 = white), ones of the sixteen VGA
// colours (4 bits a pixel, the palette index, left pixel in the high half of a byte) and true
// colour ones (24 bits a pixel, blue, green, red). Rows of bits are padded to whole 16-bit words,
// the first row at the top. Every bitmap keeps its pixels in a Surface; the bits that
// CreateBitmap takes and GetBitmapBits gives are converted at the boundary.
#include "gdi/display.h"
#include "gdi/gdi_internal.h"

#include <cstring>

namespace win16::gdi {
namespace {

// The largest bitmap made: big enough for any picture of the screen, small enough to allocate.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

int RowBytes(int width, int bitsPixel) {
    return (width * bitsPixel + 15) / 16 * 2;
}

bool SupportedDepth(int bitsPixel) {
    return bitsPixel == 1 || bitsPixel == 4 || bitsPixel == 24;
}

HBITMAP NewBitmap(int width, int height, int bitsPixel) {
    if (width < 0 || height < 0 || width > 32767 || height > 32767) return 0;
    // A bitmap without pixels is the 1x1 monochrome one, as on Windows.
    if (width == 0 || height == 0) return StockBitmap();
    if (static_cast<long long>(width) * height > kMaxPixels) return 0;
    auto surface = std::make_shared<Surface>(width, height, 0);
    return AddObject(GdiObject{false, 0, Bitmap{std::move(surface), bitsPixel, 0}});
}

uint32_t PixelFromBits(const BYTE* row, int x, int bitsPixel) {
    switch (bitsPixel) {
    case 1: return (row[x / 8] & (0x80 >> (x % 8))) ? 0x00FFFFFF : 0;
    case 4: return VgaPixel((x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    default: {
        const BYTE* p = row + x * 3;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    }
}

void PixelToBits(BYTE* row, int x, int bitsPixel, uint32_t pixel) {
    switch (bitsPixel) {
    case 1:
        if (pixel != 0) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        break;
    case 4: {
        BYTE index = static_cast<BYTE>(NearestVgaIndex(pixel));
        row[x / 2] |= (x % 2 == 0) ? static_cast<BYTE>(index << 4) : index;
        break;
    }
    default: {
        BYTE* p = row + x * 3;
        p[0] = static_cast<BYTE>(pixel);
        p[1] = static_cast<BYTE>(pixel >> 8);
        p[2] = static_cast<BYTE>(pixel >> 16);
    }
    }
}

} // namespace
} // namespace win16::gdi

using namespace win16::gdi;

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void FAR* bits) {
    if (planes != 1 || !SupportedDepth(bitsPerPixel)) return 0;
    HBITMAP handle = NewBitmap(width, height, bitsPerPixel);
    if (handle == 0 || bits == nullptr || handle == StockBitmap()) return handle;
    Surface& surface = *Find<Bitmap>(handle)->surface;
    const BYTE* data = static_cast<const BYTE*>(bits);
    int rowBytes = RowBytes(width, bitsPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.At(x, y) =
                PixelFromBits(data + static_cast<ptrdiff_t>(y) * rowBytes, x, bitsPerPixel);
    return handle;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    // A memory DC makes bitmaps like the one selected into it: a fresh memory DC, which holds
    // the 1x1 monochrome bitmap, makes monochrome ones, as on Windows.
    int bitsPixel =
        context->kind == DeviceContext::Kind::Memory ? context->bitsPixel : Display().bitsPixel;
    return NewBitmap(width, height, bitsPixel);
}

LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG bytes, void FAR* bits) {
    const Bitmap* record = Find<Bitmap>(bitmap);
    if (record == nullptr || bits == nullptr || bytes <= 0) return 0;
    const Surface& surface = *record->surface;
    int rowBytes = RowBytes(surface.width, record->bitsPixel);
    std::vector<BYTE> row(static_cast<size_t>(rowBytes));
    BYTE* out = static_cast<BYTE*>(bits);
    LONG copied = 0;
    for (int y = 0; y < surface.height && copied < bytes; ++y) {
        std::fill(row.begin(), row.end(), BYTE{0});
        for (int x = 0; x < surface.width; ++x)
            PixelToBits(row.data(), x, record->bitsPixel, surface.At(x, y));
        LONG n = std::min<LONG>(rowBytes, bytes - copied);
        std::memcpy(out + copied, row.data(), static_cast<size_t>(n));
        copied += n;
    }
    return copied;
}
