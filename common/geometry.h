// The window geometry the main window records and the configuration saves: the window rectangle
// last seen with the header view and without it. Position and IconPosition are the settings'.
#pragma once

#include <cstdint>
#include <windows.h>

extern RECT HeaderRect;
extern RECT NoHeaderRect;

// HeaderSize and NoHeaderSize are stored as a window rectangle's right - left + 1 and
// bottom - top + 1, one more than the window's outer size; the calls that size the window take
// the outer size back from them, so that a start and an exit without a change store the same.
int OuterLength(int16_t stored);
int16_t StoredLength(int outer);
