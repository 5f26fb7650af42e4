// The display's size, depth and colour matching.
#include "gdi/display.h"

#include "gdi/surface.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win16::gdi {
namespace {

struct DisplayState {
    DisplayInfo info;
    std::shared_ptr<Surface> screen;
};

DisplayState& Shared() {
    static DisplayState state;
    return state;
}

DisplayInfo& State() {
    return Shared().info;
}

// The sixteen colours of the standard VGA palette, in the order the display driver lists them.
constexpr std::array<COLORREF, 16> kVgaColors = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

long Distance(uint32_t a, uint32_t b) {
    long dr = long((a >> 16) & 0xFF) - long((b >> 16) & 0xFF);
    long dg = long((a >> 8) & 0xFF) - long((b >> 8) & 0xFF);
    long db = long(a & 0xFF) - long(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// A screen size "WxH" with both sides between 64 and 8192 pixels; anything else keeps the default.
void ReadScreenSize(DisplayInfo& info) {
    info.width = 1024;
    info.height = 768;
    const char* screen = std::getenv("POSTLET_SCREEN");
    if (screen == nullptr) return;
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(screen, "%dx%d%c", &w, &h, &tail) != 2) return;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return;
    info.width = w;
    info.height = h;
}

} // namespace

const DisplayInfo& Display() {
    return State();
}

void InitDisplay() {
    auto& info = State();
    const char* colors = std::getenv("POSTLET_COLORS");
    bool sixteen = colors != nullptr && std::strcmp(colors, "16") == 0;
    info.colors = sixteen ? 16 : 1 << 24;
    info.bitsPixel = sixteen ? 4 : 24;
    ReadScreenSize(info);
}

std::shared_ptr<Surface> ScreenSurface() {
    auto& shared = Shared();
    if (!shared.screen)
        shared.screen = std::make_shared<Surface>(shared.info.width, shared.info.height,
                                                  PixelOf(RGB(192, 192, 192)));
    return shared.screen;
}

int NearestVgaIndex(uint32_t pixel) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long distance = Distance(pixel, PixelOf(kVgaColors[i]));
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

uint32_t VgaPixel(int index) {
    return PixelOf(kVgaColors[index & 15]);
}

uint32_t NearestPixelOfDepth(uint32_t pixel, int bitsPixel) {
    pixel &= 0x00FFFFFF;
    if (bitsPixel == 1) {
        // Nearer to white than to black shows white; a tie shows black.
        return Distance(pixel, 0x00FFFFFF) < Distance(pixel, 0) ? 0x00FFFFFF : 0;
    }
    if (bitsPixel == 4) return VgaPixel(NearestVgaIndex(pixel));
    return pixel;
}

COLORREF NearestColorOfDepth(COLORREF color, int bitsPixel) {
    // The high byte of a colour value selects palette behaviour on Windows; a solid colour has 0.
    return ColorOf(NearestPixelOfDepth(PixelOf(color & 0x00FFFFFF), bitsPixel));
}

COLORREF NearestDisplayColor(COLORREF color) {
    return NearestColorOfDepth(color, State().bitsPixel);
}

} // namespace win16::gdi
