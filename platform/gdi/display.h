// The display device: its size and colour depth, chosen at start-up. A true-colour display by
// default; POSTLET_COLORS=16 gives the 16-colour palette of a VGA display instead, so that the
// program's colour matching can be seen at work. The screen is as large as the host display the
// program starts on, and follows that display's changes of size; POSTLET_SCREEN=WxH fixes it
// instead (headless, without it: 1024x768).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

namespace win16::gdi {

struct DisplayInfo {
    int colors = 1 << 24; // 16 or 2^24
    int bitsPixel = 24;   // 4 with 16 colours
    int width = 1024;
    int height = 768;
};

// The screen's sides: below the minimum no dialog fits, above the maximum the 16-bit coordinates
// of a window beyond the screen's edge would not.
constexpr int kMinScreenWidth = 320;
constexpr int kMinScreenHeight = 200;
constexpr int kMaxScreenSide = 8192;

// The display; its size is settled on the first call (POSTLET_SCREEN, else the host display's).
const DisplayInfo& Display();
void InitDisplay(); // reads POSTLET_COLORS
// Whether the screen follows the host display's size (POSTLET_SCREEN does not fix it).
bool ScreenSizeFollowed();
// Gives the screen a new size; false when it has that size already or the size does not fit.
bool SetScreenSize(int width, int height);

struct Surface;
// The surface of the whole screen, which DCs of the display device (CreateDC("DISPLAY")) draw
// on: the layer beneath every window, made on first use in the desktop's grey.
std::shared_ptr<Surface> ScreenSurface();

// The colour that a device of the display's depth shows for `color`.
COLORREF NearestDisplayColor(COLORREF color);

// The colour that a device of `bitsPixel` bits a pixel shows for `color`: black or white for 1,
// the nearest of the sixteen VGA colours for 4, the colour itself otherwise.
COLORREF NearestColorOfDepth(COLORREF color, int bitsPixel);
// The same for pixels (0x00RRGGBB).
uint32_t NearestPixelOfDepth(uint32_t pixel, int bitsPixel);

// The VGA palette index of the colour nearest to a pixel, and the pixel of an index (0-15).
int NearestVgaIndex(uint32_t pixel);
uint32_t VgaPixel(int index);

} // namespace win16::gdi
