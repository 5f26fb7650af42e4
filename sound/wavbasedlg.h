// The WAVBase dialogs: the table of associations with the default sound, edited live with a
// backup on disk for Cancel, and the Add dialog that collects one new association.
#pragma once

#include <windows.h>

// Dialog procedure of the template "WavBaseBox": 1 after OK, 0 after Cancel.
BOOL CALLBACK WAVBASEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog procedure of the template "WavSet": 1 when an association was added, else 0.
BOOL CALLBACK WAVSETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
