// The About dialog ("AboutBox"): the product name and version, a notice, and the program's
// current icon on the current window colour.
#pragma once

#include <windows.h>

// 1 when it declines to open because a poll is running (the request then waits), 0 otherwise.
BOOL CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The icon frame's procedure while the dialog is open: it paints the icon as its background.
LRESULT CALLBACK ABOUTICONPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
