// The two pictures of the main window, made from the program's bitmaps on the window colours.
#pragma once

#include <windows.h>

// A new bitmap: a copy of `bitmap` whose white surroundings are flood-filled with `color` (in the
// new-mail picture also the white area enclosed at (32, 77)). The caller owns it.
HBITMAP PreparePicture(HBITMAP bitmap, COLORREF color);
// Frees the timer thunks and deletes the two loaded bitmaps and the two prepared pictures.
void FreeGraphics();
// Makes the chosen pictures again from the loaded bitmaps on the current colours; the window
// then shows the mail picture when its class icon is the mail icon, else the no-mail picture.
void RemakePictures(BOOL noMail, BOOL mail);
