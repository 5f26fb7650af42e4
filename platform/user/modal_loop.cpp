// The shared steps of USER's modal loops (see modal_loop.h).
#include "user/modal_loop.h"

namespace win16::user {

bool NextModalMessage(MSG& message) {
    if (GetMessage(&message, 0, 0, 0)) return true;
    // The quit belongs to the program's loop, which ends once the modal loop has returned.
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
}

bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

bool IsNonClientMouse(UINT message) {
    return message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK;
}

bool IsKeyMessage(UINT message) {
    return message >= WM_KEYDOWN && message <= WM_SYSCHAR;
}

POINT MessageScreenPoint(const MSG& message) {
    POINT point = PointOfLParam(message.lParam);
    if (IsMouseMessage(message.message) && message.hwnd != 0) ClientToScreen(message.hwnd, &point);
    return point;
}

} // namespace win16::user
