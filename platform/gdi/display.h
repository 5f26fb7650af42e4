// The display device: its colour depth, chosen at start-up. A true-colour display by default;
// POSTLET_COLORS=16 gives the 16-colour palette of a VGA display instead, so that the program's
// colour matching can be seen at work.
#pragma once

#include <windows.h>

namespace win16::gdi {

struct DisplayInfo {
    int colors = 1 << 24; // 16 or 2^24
};

const DisplayInfo& Display();
void InitDisplay(); // reads POSTLET_COLORS

// The colour that a device of the display's depth shows for `color`.
COLORREF NearestDisplayColor(COLORREF color);

} // namespace win16::gdi
