// The window geometry the main window records and the configuration saves: the window rectangle
// last seen with the header view and without it. Position and IconPosition are the settings'.
#pragma once

#include <windows.h>

extern RECT HeaderRect;
extern RECT NoHeaderRect;
