// An icon's pixels as a desktop's tray takes them: 32 x 32, transparent where the icon's mask
// lets the screen through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win16::shell {

struct IconPixels {
    int size = 0;              // 0 for no icon
    std::vector<uint8_t> argb; // ARGB32 in network byte order (StatusNotifierItem)
    std::vector<uint8_t> rgba; // RGBA (a notification's image)

    bool Opaque(int x, int y) const { return argb[4 * (static_cast<size_t>(y) * size + x)] != 0; }
    // 0xRRGGBB of an opaque pixel.
    uint32_t Rgb(int x, int y) const {
        const uint8_t* p = &argb[4 * (static_cast<size_t>(y) * size + x)];
        return (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
};

IconPixels PixelsOf(HICON icon);

} // namespace win16::shell
