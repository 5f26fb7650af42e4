// The application message queue: posted messages in order, WM_QUIT once the program asked for
// it, then input, then WM_PAINT for windows with something to paint, then WM_TIMER for due
// timers, as PeekMessage and GetMessage take them. SendMessage calls the window procedure
// directly (the system has one thread); DispatchMessage hands a message to its window, or a
// timer's message to the timer's procedure.
#include "harness/clock.h"
#include "user/eventloop.h"
#include "user/wake_alarm.h"
#include "user/window_internal.h"

#include <algorithm>
#include <atomic>

#include <deque>

namespace win16::user {
namespace {

struct QueueState {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    uint32_t generation = 0;
    // What the last look that found nothing saw: while nothing changed and neither the next timer
    // deadline nor the next host poll has come (the wake alarm rings for both), the next look
    // finds nothing either. A scan pumps the queue once a line, so this answer has to be cheap.
    uint32_t quietGeneration = ~0u;
    std::atomic<bool> wakeRang{true};
    int64_t quietUntilClock = 0; // -1: no timer deadline
};

// The system's one application queue. It lives at namespace scope, not in a function, so that
// PeekMessage's first look costs no initialisation check.
QueueState TheQueue;

QueueState& State() {
    return TheQueue;
}

bool InRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

bool ForWindow(HWND target, HWND filter) {
    if (filter == 0) return true;
    Window* w = FindWindowRecord(target);
    return w != nullptr && IsWithin(*w, filter);
}

MSG Generated(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, harness::TickCount(), CursorPosition()};
}

bool Take(MSG& msg, HWND window, UINT first, UINT last, bool remove) {
    auto& q = State();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!InRange(it->message, first, last) || !ForWindow(it->hwnd, window)) continue;
        // A message for a window that is gone since it was posted is dropped.
        if (it->hwnd != 0 && FindWindowRecord(it->hwnd) == nullptr) {
            q.posted.erase(it);
            return Take(msg, window, first, last, remove);
        }
        msg = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    // WM_QUIT comes once the posted messages are gone, as on Windows.
    if (q.quitPosted && InRange(WM_QUIT, first, last)) {
        msg = Generated(0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (remove) q.quitPosted = false;
        return true;
    }
    if (TakeInput(msg, window, first, last, remove)) return true;
    if (Window* w = NextWindowToPaint(window)) {
        UINT message = PaintMessageFor(*w);
        if (InRange(message, first, last)) {
            msg = Generated(w->handle, message, message == WM_PAINTICON ? TRUE : 0, 0);
            return true;
        }
    }
    if (InRange(WM_TIMER, first, last) && TakeDueTimer(window, msg, remove)) return true;
    return false;
}

bool StillQuiet(const QueueState& q) {
    if (q.quietGeneration != q.generation || q.wakeRang.load(std::memory_order_relaxed))
        return false;
    // The virtual clock moves only in the event loop, so its deadlines are checked here.
    return q.quietUntilClock < 0 || !harness::ClockIsVirtual() ||
           static_cast<int64_t>(harness::ClockNow()) < q.quietUntilClock;
}

void RememberQuiet(QueueState& q) {
    q.quietGeneration = q.generation;
    q.quietUntilClock = NextTimerDeadline();
    uint64_t wake = NextHostPollMs();
    if (q.quietUntilClock >= 0 && !harness::ClockIsVirtual()) {
        // A real-clock deadline in host terms: the clock counts from the program's start.
        int64_t realNow = static_cast<int64_t>(harness::RealCoarseMs());
        int64_t due = realNow + (q.quietUntilClock - static_cast<int64_t>(harness::ClockNow()));
        if (due < static_cast<int64_t>(wake))
            wake = static_cast<uint64_t>(std::max<int64_t>(due, 0));
    }
    ArmWakeAlarm(wake, q.wakeRang);
}

} // namespace

void NoteQueueChange() {
    ++State().generation;
}

uint32_t QueueGeneration() {
    return State().generation;
}

} // namespace win16::user

using namespace win16::user;

BOOL WINAPI PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) { // HWND_BROADCAST: every top-level window
        for (HWND h : TopLevelWindows()) PostMessage(h, message, wParam, lParam);
        return TRUE;
    }
    if (hwnd != 0 && FindWindowRecord(hwnd) == nullptr) return FALSE;
    win16::user::State().posted.push_back(Generated(hwnd, message, wParam, lParam));
    NoteQueueChange();
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    auto& q = win16::user::State();
    q.quitPosted = true;
    q.quitCode = exitCode;
    NoteQueueChange();
}

namespace {

// PeekMessage when something may be waiting: the full look.
[[gnu::noinline]] BOOL PeekQueue(MSG& msg, HWND window, UINT first, UINT last, UINT flags) {
    auto& q = win16::user::State();
    PollHost();
    bool remove = (flags & PM_REMOVE) != 0;
    if (Take(msg, window, first, last, remove)) {
        if (remove) {
            CallGetMessageHook(msg);
            SetLastMessage(msg);
        }
        q.quietGeneration = ~0u;
        return TRUE;
    }
    if (SceneIsDirty()) PresentScene();
    // Only an unfiltered look proves that nothing at all is waiting.
    if (window == 0 && first == 0 && last == 0)
        RememberQuiet(q);
    else
        q.quietGeneration = ~0u;
    return FALSE;
}

} // namespace

BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT flags) {
    if (msg == nullptr) return FALSE;
    if (StillQuiet(win16::user::State())) return FALSE;
    return PeekQueue(*msg, window, first, last, flags);
}

BOOL WINAPI GetMessage(LPMSG msg, HWND window, UINT first, UINT last) {
    if (msg == nullptr) return FALSE;
    for (;;) {
        if (Take(*msg, window, first, last, true)) {
            CallGetMessageHook(*msg);
            SetLastMessage(*msg);
            return msg->message != WM_QUIT ? TRUE : FALSE;
        }
        WaitForWork();
    }
}

LRESULT WINAPI SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) {
        std::vector<HWND> tops = TopLevelWindows();
        for (HWND h : tops)
            if (Window* w = FindWindowRecord(h)) Send(*w, message, wParam, lParam);
        return 0;
    }
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr ? Send(*w, message, wParam, lParam) : 0;
}

LONG WINAPI DispatchMessage(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // A timer with a procedure: the procedure gets the tick, not the window.
        if (TIMERPROCFN proc = TimerProcOf(msg->lParam)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, win16::harness::TickCount());
            return 0;
        }
    }
    Window* w = FindWindowRecord(msg->hwnd);
    if (w == nullptr) return 0;
    return Send(*w, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI InSendMessage(void) {
    // Every message is sent within the program's own task.
    return FALSE;
}
