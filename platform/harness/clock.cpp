#include "harness/clock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace win16::harness {
namespace {

struct ClockState {
    bool isVirtual = false;
    uint64_t virtualNow = 0;
    uint64_t startMs = RealCoarseMs();
};

ClockState& State() {
    static ClockState state;
    return state;
}

} // namespace

void InitClock() {
    const char* mode = std::getenv("POSTLET_CLOCK");
    State().isVirtual = mode != nullptr && std::strcmp(mode, "virtual") == 0;
    State().startMs = RealCoarseMs();
    State().virtualNow = 0;
    // A run that starts late in the count reaches the tick count's wrap without living through
    // the weeks before it.
    const char* start = std::getenv("POSTLET_CLOCK_START");
    if (State().isVirtual && start != nullptr && *start != '\0') {
        char* end = nullptr;
        unsigned long long ms = std::strtoull(start, &end, 10);
        if (end != nullptr && *end == '\0') State().virtualNow = ms;
    }
}

bool ClockIsVirtual() {
    return State().isVirtual;
}

void SetVirtualClock(bool on) {
    State().isVirtual = on;
    State().virtualNow = 0;
}

uint64_t RealCoarseMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

uint64_t ClockNow() {
    auto& s = State();
    if (s.isVirtual) return s.virtualNow;
    // The tick count of Windows 3.1 moved in 55 ms steps; a coarse clock is finer than that and
    // costs far less to read, which matters because every look at the queue reads it.
    return RealCoarseMs() - s.startMs;
}

uint32_t TickCount() {
    return static_cast<uint32_t>(ClockNow());
}

void ClockAdvanceTo(uint64_t ms) {
    auto& s = State();
    if (s.isVirtual && ms > s.virtualNow) s.virtualNow = ms;
}

} // namespace win16::harness
