#include "gdi/display.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace win16::gdi {
namespace {

DisplayInfo& State() {
    static DisplayInfo info;
    return info;
}

// The sixteen colours of the standard VGA palette, in the order the display driver lists them.
constexpr std::array<COLORREF, 16> kVgaColors = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

} // namespace

const DisplayInfo& Display() { return State(); }

void InitDisplay() {
    const char* colors = std::getenv("POSTLET_COLORS");
    State().colors = (colors != nullptr && std::strcmp(colors, "16") == 0) ? 16 : 1 << 24;
}

COLORREF NearestDisplayColor(COLORREF color) {
    // The high byte of a colour value selects palette behaviour on Windows; a solid colour has 0.
    color &= 0x00FFFFFF;
    if (State().colors != 16) return color;
    COLORREF best = kVgaColors[0];
    long bestDistance = -1;
    for (COLORREF candidate : kVgaColors) {
        long dr = long(GetRValue(color)) - GetRValue(candidate);
        long dg = long(GetGValue(color)) - GetGValue(candidate);
        long db = long(GetBValue(color)) - GetBValue(candidate);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace win16::gdi
