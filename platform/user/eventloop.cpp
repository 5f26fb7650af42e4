// The event loop behind GetMessage's waiting: one thread, no busy waiting. Host events become
// input exactly as a script's actions do (through the input queue of input.cpp); a host window's
// close button is the system menu's Close; the host's focus activates and deactivates
// (host_focus.h).
#include "user/eventloop.h"

#include "backend/backend.h"
#include "gdi/face_lookup.h"
#include "gdi/font.h"
#include "harness/clock.h"
#include "harness/script_runner.h"
#include "user/host_focus.h"
#include "user/screen_change.h"
#include "user/window_internal.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace win16::user {
namespace {

struct WaitSource {
    int fd = -1;
    bool read = false;
    bool write = false;
    WaitCallback callback;
};

// The lists of one wait. They are kept from wait to wait, so that an idle loop allocates nothing
// for them; a callback that waits again, inside a wait, gets lists of its own.
struct WaitLists {
    std::vector<backend::Backend::WaitFd> fds;
    std::vector<int> ids;
};

struct LoopState {
    std::map<int, WaitSource> sources;
    std::deque<WaitLists> waitLists; // one for each wait in progress, the outermost first
    size_t waitDepth = 0;
    int nextId = 1;
    bool networkPending = false;
    bool hostTasksRunning = false;
    uint64_t lastPoll = 0; // harness::RealCoarseMs() of the last look at the host
};

LoopState& State() {
    static LoopState state;
    return state;
}

} // namespace

void FeedHostEvents(std::span<const backend::HostEvent> events, bool hostTypes) {
    using Kind = backend::HostEvent::Kind;
    for (const auto& e : events) {
        switch (e.kind) {
        case Kind::MouseMove: QueueMouseMove(e.x, e.y); break;
        case Kind::ButtonDown: QueueMouseButton(e.button, true, e.x, e.y); break;
        case Kind::ButtonUp: QueueMouseButton(e.button, false, e.x, e.y); break;
        case Kind::KeyDown: QueueKey(e.virtualKey, true, e.alt, hostTypes); break;
        case Kind::KeyUp: QueueKey(e.virtualKey, false, e.alt, hostTypes); break;
        case Kind::Char: QueueChar(e.character, hostTypes); break;
        case Kind::Close: {
            auto hwnd = static_cast<HWND>(e.itemId);
            if (FindWindowRecord(hwnd) != nullptr) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        case Kind::Focus: HostFocusMoved(static_cast<HWND>(e.itemId)); break;
        case Kind::DisplaySize: FollowDisplaySize(e.x, e.y); break;
        }
    }
}

namespace {

// One wait in the backend; answers whether anything arrived.
bool WaitOnce(std::optional<std::chrono::milliseconds> timeout) {
    auto& state = State();
    if (state.waitLists.size() <= state.waitDepth) state.waitLists.emplace_back();
    WaitLists& lists = state.waitLists[state.waitDepth];
    struct Nesting {
        size_t& depth;
        explicit Nesting(size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(state.waitDepth);
    std::vector<backend::Backend::WaitFd>& fds = lists.fds;
    std::vector<int>& ids = lists.ids;
    fds.clear();
    ids.clear();
    for (auto& [id, source] : state.sources) {
        fds.push_back(backend::Backend::WaitFd{source.fd, source.read, source.write, false, false});
        ids.push_back(id);
    }
    auto events = backend::Current().Wait(timeout, fds);
    state.lastPoll = harness::RealCoarseMs();
    bool any = !events.empty();
    FeedHostEvents(events, true);
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].readyRead && !fds[i].readyWrite) continue;
        any = true;
        auto found = state.sources.find(ids[i]);
        if (found == state.sources.end()) continue;
        WaitCallback callback = found->second.callback; // the callback may unregister itself
        if (callback) callback(fds[i].readyRead, fds[i].readyWrite);
    }
    return any;
}

int64_t EarliestDeadline() {
    int64_t timer = NextTimerDeadline();
    int64_t script = harness::ScriptWakeTime();
    if (timer < 0) return script;
    if (script < 0) return timer;
    return std::min(timer, script);
}

} // namespace

uint64_t NextHostPollMs() {
    return State().lastPoll + 5;
}

void PollHost() {
    auto& state = State();
    if (harness::RealCoarseMs() - state.lastPoll < 5) return;
    WaitOnce(std::chrono::milliseconds(0));
}

void WaitForWork() {
    if (SceneIsDirty()) PresentScene();
    gdi::UnloadFaceLookup(); // the faces of what was just drawn are found
    gdi::UnloadFreeTypeWhenIdle(harness::ClockNow());
    if (harness::RunScriptStep()) return;
    int64_t now = static_cast<int64_t>(harness::ClockNow());
    int64_t deadline = EarliestDeadline();
    if (deadline >= 0 && deadline <= now) return;
    if (!harness::ClockIsVirtual()) {
        std::optional<std::chrono::milliseconds> timeout;
        if (deadline >= 0) timeout = std::chrono::milliseconds(deadline - now);
        WaitOnce(timeout);
        return;
    }
    // The virtual clock: host input and descriptors first, then a jump to the next deadline.
    if (State().networkPending || State().hostTasksRunning) {
        if (WaitOnce(kNetworkGrace)) return;
    } else if (WaitOnce(std::chrono::milliseconds(0))) {
        return;
    }
    if (deadline >= 0) {
        harness::ClockAdvanceTo(static_cast<uint64_t>(deadline));
        return;
    }
    // Nothing will come by the clock: wait for the host (a user may be there).
    WaitOnce(std::nullopt);
}

void SetHostTasksRunning(bool running) {
    State().hostTasksRunning = running;
}

} // namespace win16::user

// The event loop's services to the loaded libraries (win16/dllservice.h).
namespace win16::service {

int RegisterWaitSource(int fd, bool read, bool write, WaitCallback callback) {
    if (fd < 0) return 0;
    auto& state = user::State();
    int id = state.nextId++;
    state.sources[id] = user::WaitSource{fd, read, write, std::move(callback)};
    return id;
}

void UnregisterWaitSource(int id) {
    user::State().sources.erase(id);
}

void SetNetworkPending(bool pending) {
    user::State().networkPending = pending;
}

} // namespace win16::service
