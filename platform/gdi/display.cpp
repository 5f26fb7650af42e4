// The display's size, depth and colour matching.
#include "gdi/display.h"

#include "backend/backend.h"
#include "gdi/surface.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win16::gdi {
namespace {

struct DisplayState {
    DisplayInfo info;
    bool sized = false; // the screen's size is settled on first use
    bool fixed = false; // by POSTLET_SCREEN: the host display's changes do not move it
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

// The screen's coordinates must fit the 16-bit records with room for frames beyond it.
bool ScreenSizeFits(int width, int height) {
    return width >= kMinScreenWidth && height >= kMinScreenHeight && width <= kMaxScreenSide &&
           height <= kMaxScreenSide;
}

// POSTLET_SCREEN ("WxH") where it is set and fits; else the size of the host display the program
// shows on, so that a maximized window fills it and icons line its bottom edge; else 1024x768
// (headless, or a display too small or too large for the records).
void SettleScreenSize(DisplayInfo& info, bool& fixed) {
    if (const char* text = std::getenv("POSTLET_SCREEN"); text != nullptr && *text != '\0') {
        int w = 0, h = 0;
        char tail = 0;
        if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && ScreenSizeFits(w, h)) {
            info.width = w;
            info.height = h;
            fixed = true;
            return;
        }
        std::fprintf(stderr, "postlet: POSTLET_SCREEN %s is not a size from %dx%d to %dx%d\n", text,
                     kMinScreenWidth, kMinScreenHeight, kMaxScreenSide, kMaxScreenSide);
    }
    if (auto host = backend::Current().DisplaySize();
        host && ScreenSizeFits(host->width, host->height)) {
        info.width = host->width;
        info.height = host->height;
    }
}

} // namespace

const DisplayInfo& Display() {
    DisplayState& shared = Shared();
    if (!shared.sized) {
        shared.sized = true;
        SettleScreenSize(shared.info, shared.fixed);
    }
    return shared.info;
}

bool ScreenSizeFollowed() {
    Display();
    return !Shared().fixed;
}

bool SetScreenSize(int width, int height) {
    Display();
    DisplayState& shared = Shared();
    if (!ScreenSizeFits(width, height)) return false;
    if (shared.info.width == width && shared.info.height == height) return false;
    shared.info.width = width;
    shared.info.height = height;
    if (shared.screen) shared.screen->Resize(width, height, PixelOf(RGB(192, 192, 192)));
    return true;
}

void InitDisplay() {
    auto& info = State();
    const char* colors = std::getenv("POSTLET_COLORS");
    bool sixteen = colors != nullptr && std::strcmp(colors, "16") == 0;
    info.colors = sixteen ? 16 : 1 << 24;
    info.bitsPixel = sixteen ? 4 : 24;
}

std::shared_ptr<Surface> ScreenSurface() {
    const DisplayInfo& info = Display();
    auto& shared = Shared();
    if (!shared.screen)
        shared.screen =
            std::make_shared<Surface>(info.width, info.height, PixelOf(RGB(192, 192, 192)));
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
