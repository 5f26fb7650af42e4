// The clock behind GetTickCount and the timers: real by default, virtual when POSTLET_CLOCK is
// "virtual". The virtual clock starts at 0 (or at POSTLET_CLOCK_START milliseconds) and moves
// only when the event loop advances it.
//
// The layer counts in 64 bits, so its deadlines never wrap; only the Win16 surface (GetTickCount,
// a message's time) sees the low 32 bits, which wrap after 2^32 ms (49.7 days) as Windows' do.
#pragma once

#include <cstdint>

namespace win16::harness {

void InitClock(); // reads POSTLET_CLOCK
bool ClockIsVirtual();
uint64_t ClockNow();              // milliseconds since start-up
void ClockAdvanceTo(uint64_t ms); // virtual clock only; never moves backward
uint32_t TickCount();             // ClockNow() as a Win16 tick count, wrapping
void SetVirtualClock(bool on);    // for tests inside the process

// Real time in milliseconds from a coarse host clock (a few milliseconds' resolution, like the
// timer tick of the system being emulated), cheap enough to read on every queue look-up.
uint64_t RealCoarseMs();

} // namespace win16::harness
