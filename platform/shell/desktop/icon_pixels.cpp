#include "shell/desktop/icon_pixels.h"

#include "gdi/surface.h"
#include "user/icon_internal.h"

namespace win16::shell {

// Drawn once on black and once on white: where the two agree the icon covers the screen.
IconPixels PixelsOf(HICON icon) {
    IconPixels p;
    const int n = user::kIconSize;
    gdi::Surface black(n, n, 0x000000), white(n, n, 0xFFFFFF);
    if (icon == 0 || !user::DrawIconOn(black, 0, 0, icon) || !user::DrawIconOn(white, 0, 0, icon))
        return p;
    p.size = n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint32_t pixel = black.At(x, y);
            bool opaque = pixel == white.At(x, y);
            uint8_t a = opaque ? 255 : 0;
            uint8_t r = opaque ? (pixel >> 16) & 0xFF : 0;
            uint8_t g = opaque ? (pixel >> 8) & 0xFF : 0;
            uint8_t b = opaque ? pixel & 0xFF : 0;
            p.argb.insert(p.argb.end(), {a, r, g, b});
            p.rgba.insert(p.rgba.end(), {r, g, b, a});
        }
    return p;
}

} // namespace win16::shell
