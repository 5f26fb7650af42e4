// The Colours dialog: the five colours of Settings.ColorList mixed with three sliders, shown at
// once in three live samples that the user can also click to pick an area.
#pragma once

#include <windows.h>

// Dialog procedure of the template "ColorBox": 1 after OK, 0 after Cancel.
BOOL CALLBACK COLORDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The samples' window procedures while the dialog is open: the header sample, the picture
// without mail and the picture with mail. Each paints its sample on WM_ERASEBKGND and picks its
// area on a mouse click; everything else goes to the button's own procedure.
LRESULT CALLBACK TEXTBOXPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK NOMAILBOXPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK NEWMAILBOXPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The default of the ColorList key, which Defaults puts back.
#define DEFAULT_COLOR_LIST "65535,0,16711680,16777215,65535"
