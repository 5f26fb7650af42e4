// What the modal loops of USER's own (moving and sizing, scroll-bar and button tracking, menus,
// dialog boxes, message boxes) have in common: taking the next message through the event loop,
// handing WM_QUIT back to the program's loop, and reading a mouse message's point on the screen.
#pragma once

#include <windows.h>

namespace win16::user {

// Takes the next message as GetMessage does. On WM_QUIT it posts the quit again, so that the
// program's own loop ends too, and answers false: the modal loop must end.
bool NextModalMessage(MSG& message);

bool IsMouseMessage(UINT message);   // WM_MOUSEMOVE ... WM_MBUTTONDBLCLK
bool IsNonClientMouse(UINT message); // WM_NCMOUSEMOVE ... WM_NCMBUTTONDBLCLK
bool IsKeyMessage(UINT message);     // WM_KEYDOWN ... WM_SYSCHAR

// The screen point of a mouse message: client coordinates of its window for the client
// messages, screen coordinates for the non-client ones.
POINT MessageScreenPoint(const MSG& message);

// A signed point packed in an lParam.
inline POINT PointOfLParam(LPARAM value) {
    return POINT{static_cast<int16_t>(LOWORD(value)), static_cast<int16_t>(HIWORD(value))};
}
inline LPARAM LParamOfPoint(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

} // namespace win16::user
