// The main window's client area: the list of waiting headers with its scrolling, or the no-mail
// or new-mail picture on the window colour.
#pragma once

#include <windows.h>

extern int16_t EntryGap;   // from a subject line to the next sender line, fixed at creation
extern int16_t TextWidth;  // the width the list's text is given for horizontal scrolling
extern int16_t ScrollLine; // vertical position in text lines
extern int16_t ScrollLineMax;
extern int16_t ScrollColumn; // horizontal position in character widths
extern int16_t ScrollColumnMax;

// WM_PAINT of the main window.
void PaintMainWindow(HWND window);
// WM_VSCROLL and WM_HSCROLL of the main window.
LRESULT VerticalScroll(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT HorizontalScroll(HWND window, WPARAM wParam, LPARAM lParam);
// The scrolling keys of WM_KEYDOWN: sends the window the scroll message a key stands for.
void ScrollKey(HWND window, WPARAM key);

// The scroll ranges for a client area of `width` by `height` pixels; the positions are lowered
// into them.
void SetScrollRanges(int width, int height);
void DrawHeaders(HDC dc, const RECT* paint, int scrollLine, int scrollColumn);
// Stretches the picture into the largest square centred in the main window's client area.
void DrawPicture(HDC dc, HBITMAP picture);
