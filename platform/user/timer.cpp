// Timers: SetTimer and KillTimer with ids per window, ticking on the clock of the harness (real,
// or virtual in tests). A due timer is no queued message: PeekMessage makes its WM_TIMER when the
// queue holds nothing else, and a timer whose tick waits is not counted twice. Like Windows 3.1,
// the system has a limited number of timers; SetTimer answers 0 when they are all in use.
#include "harness/clock.h"
#include "user/eventloop.h"
#include "user/window_internal.h"

#include <algorithm>
#include <vector>

namespace win16::user {
namespace {

constexpr size_t kMaxTimers = 32;
// Windows 3.1 counts time in ticks of the PC timer; a timer cannot run faster than one tick.
constexpr UINT kShortestElapse = 55;

struct Timer {
    HWND window = 0;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROCFN proc = nullptr;
    int64_t deadline = 0;
    uint64_t order = 0;
};

struct TimerState {
    std::vector<Timer> timers;
    uint64_t nextOrder = 0;
    UINT nextSystemId = 1;
};

TimerState& State() {
    static TimerState state;
    return state;
}

bool Matches(const Timer& t, HWND filter) {
    if (filter == 0) return true;
    Window* w = FindWindowRecord(t.window);
    return w != nullptr && IsWithin(*w, filter);
}

} // namespace

int64_t NextTimerDeadline() {
    int64_t best = -1;
    for (const auto& t : State().timers)
        if (best < 0 || t.deadline < best) best = t.deadline;
    return best;
}

bool TakeDueTimer(HWND window, MSG& message, bool remove) {
    auto& timers = State().timers;
    int64_t now = static_cast<int64_t>(harness::ClockNow());
    Timer* due = nullptr;
    for (auto& t : timers) {
        if (t.deadline > now || !Matches(t, window)) continue;
        if (due == nullptr || t.deadline < due->deadline ||
            (t.deadline == due->deadline && t.order < due->order))
            due = &t;
    }
    if (due == nullptr) return false;
    message =
        MSG{due->window,
            WM_TIMER,
            static_cast<WPARAM>(due->id),
            due->proc != nullptr ? MakeFarPointer(reinterpret_cast<const void*>(due->proc)) : 0,
            static_cast<DWORD>(now),
            CursorPosition()};
    if (remove) {
        // The next tick follows the last one by the period; a tick that came late does not
        // bring the ones it missed.
        due->deadline += due->elapse;
        if (due->deadline <= now) due->deadline = now + due->elapse;
    }
    return true;
}

void KillWindowTimers(HWND window) {
    std::erase_if(State().timers, [window](const Timer& t) { return t.window == window; });
}

TIMERPROCFN TimerProcOf(LPARAM lParam) {
    for (const auto& t : State().timers)
        if (t.proc != nullptr && MakeFarPointer(reinterpret_cast<const void*>(t.proc)) == lParam)
            return t.proc;
    return nullptr;
}

} // namespace win16::user

using namespace win16::user;

UINT WINAPI SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROCFN proc) {
    NoteQueueChange();
    auto& state = win16::user::State();
    if (hwnd != 0 && FindWindowRecord(hwnd) == nullptr) return 0;
    elapse = std::max(elapse, win16::user::kShortestElapse);
    int64_t deadline = static_cast<int64_t>(win16::harness::ClockNow()) + elapse;
    if (hwnd != 0) {
        // Setting a window's timer again starts it anew with the new period and procedure.
        for (auto& t : state.timers) {
            if (t.window == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.deadline = deadline;
                return id != 0 ? id : 1;
            }
        }
    }
    if (state.timers.size() >= win16::user::kMaxTimers) return 0;
    if (hwnd == 0) {
        // A timer without a window gets an id of the system's choosing.
        for (;;) {
            id = state.nextSystemId++;
            if (id == 0) continue;
            bool used = std::any_of(state.timers.begin(), state.timers.end(),
                                    [id](const auto& t) { return t.window == 0 && t.id == id; });
            if (!used) break;
        }
    }
    state.timers.push_back({hwnd, id, elapse, proc, deadline, state.nextOrder++});
    return id != 0 ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT id) {
    NoteQueueChange();
    auto& timers = win16::user::State().timers;
    auto before = timers.size();
    std::erase_if(timers, [&](const auto& t) { return t.window == hwnd && t.id == id; });
    return timers.size() != before ? TRUE : FALSE;
}
