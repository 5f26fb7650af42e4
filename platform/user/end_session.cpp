// The session's end (see end_session.h).
#include "user/end_session.h"

#include "user/window_internal.h"

#include <vector>

namespace win16::user {

bool EndSessionByHost() {
    // The windows may go away while they answer, so the list is taken once and each handle
    // checked again before it is sent a message.
    const std::vector<HWND> windows = TopLevelWindows();
    std::vector<HWND> asked;
    bool ends = true;
    for (HWND window : windows) {
        if (window == DesktopHandle() || !IsWindow(window)) continue;
        asked.push_back(window);
        if (!SendMessage(window, WM_QUERYENDSESSION, 0, 0)) {
            ends = false;
            break;
        }
    }
    for (HWND window : asked)
        if (IsWindow(window)) SendMessage(window, WM_ENDSESSION, ends ? TRUE : FALSE, 0);
    return ends;
}

} // namespace win16::user
