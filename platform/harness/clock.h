// The clock behind GetTickCount and the timers: real by default, virtual when POSTLET_CLOCK is
// "virtual". The virtual clock starts at 0 and moves only when the event loop advances it.
#pragma once

#include <cstdint>

namespace win16::harness {

void InitClock(); // reads POSTLET_CLOCK
bool ClockIsVirtual();
uint32_t ClockNow();              // milliseconds since start-up
void ClockAdvanceTo(uint32_t ms); // virtual clock only; never moves backward
void SetVirtualClock(bool on);    // for tests inside the process

// Real time in milliseconds from a coarse host clock (a few milliseconds' resolution, like the
// timer tick of the system being emulated), cheap enough to read on every queue look-up.
uint64_t RealCoarseMs();

} // namespace win16::harness
