// The window rectangles that the main window records and SavePositions writes as sizes; empty
// until the window has been placed.
#include "common/geometry.h"

RECT HeaderRect = {0, 0, 0, 0};
RECT NoHeaderRect = {0, 0, 0, 0};

int OuterLength(int16_t stored) {
    return stored - 1;
}

int16_t StoredLength(int outer) {
    return static_cast<int16_t>(outer + 1);
}
