// The application message queue: posted messages wait here in order until PeekMessage takes
// them. Windows and their procedures arrive with the window system; until a window exists a
// posted message can only be a thread message (window 0), and dispatching one does nothing.
#include <windows.h>

#include "harness/clock.h"

#include <deque>

namespace {

struct QueueState {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
};

QueueState& Queue() {
    static QueueState state;
    return state;
}

bool InRange(const MSG& m, HWND window, UINT first, UINT last) {
    if (window != 0 && m.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

} // namespace

BOOL WINAPI PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{window, message, wParam, lParam, win16::harness::ClockNow(), {0, 0}};
    Queue().posted.push_back(m);
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    Queue().quitPosted = true;
    Queue().quitCode = exitCode;
}

BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT flags) {
    auto& q = Queue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!InRange(*it, window, first, last)) continue;
        *msg = *it;
        if (flags & PM_REMOVE) q.posted.erase(it);
        return TRUE;
    }
    // WM_QUIT comes once the queue holds nothing else, as on Windows.
    if (q.quitPosted && window == 0 && InRange(MSG{0, WM_QUIT, 0, 0, 0, {}}, 0, first, last)) {
        *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, win16::harness::ClockNow(), {}};
        if (flags & PM_REMOVE) q.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) { return FALSE; }

LONG WINAPI DispatchMessage(const MSG* msg) { return 0; }
