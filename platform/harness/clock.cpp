#include "harness/clock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace win16::harness {
namespace {

struct ClockState {
    bool isVirtual = false;
    uint32_t virtualNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

ClockState& State() {
    static ClockState state;
    return state;
}

} // namespace

void InitClock() {
    const char* mode = std::getenv("POSTLET_CLOCK");
    State().isVirtual = mode != nullptr && std::strcmp(mode, "virtual") == 0;
    State().start = std::chrono::steady_clock::now();
    State().virtualNow = 0;
}

bool ClockIsVirtual() { return State().isVirtual; }

void SetVirtualClock(bool on) {
    State().isVirtual = on;
    State().virtualNow = 0;
}

uint32_t ClockNow() {
    auto& s = State();
    if (s.isVirtual) return s.virtualNow;
    auto elapsed = std::chrono::steady_clock::now() - s.start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ClockAdvanceTo(uint32_t ms) {
    auto& s = State();
    if (s.isVirtual && ms > s.virtualNow) s.virtualNow = ms;
}

} // namespace win16::harness
