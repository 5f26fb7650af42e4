// What the rest of USER asks of the caret (caret.cpp): the scene shows it over its window's
// pixels, and a window that goes takes its caret with it.
#pragma once

#include "user/window_internal.h"

namespace win16::user {

// The caret's rectangle on `topLevel`'s surface when it is to be drawn now (made, shown, in its
// blink's on phase, inside its window's visible client area); `gray` for the gray caret.
bool CaretOverlay(HWND topLevel, RECT& onSurface, bool& gray);

// Destroys the caret when `window` owns it.
void ForgetCaret(HWND window);

} // namespace win16::user
