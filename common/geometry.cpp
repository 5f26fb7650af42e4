// The window rectangles that the main window records and SavePositions writes as sizes; empty
// until the window has been placed.
#include "common/geometry.h"

RECT HeaderRect = {0, 0, 0, 0};
RECT NoHeaderRect = {0, 0, 0, 0};
