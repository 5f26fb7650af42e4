// The wake alarm: a flag that a small helper thread raises when a moment of real time has come,
// like the timer interrupt of the machine being emulated. It lets PeekMessage tell "nothing new"
// from a flag instead of reading a clock on every call, which matters because a scan pumps the
// queue once a line. The thread sleeps until the moment it was last armed for and does nothing
// else, so an idle program has no extra wake-ups.
#pragma once

#include <atomic>
#include <cstdint>

namespace win16::user {

// Lowers `rang` and raises it again once harness::RealCoarseMs() reaches `realMs`. The flag is
// the caller's, so that reading it costs no call; an arming replaces the one before.
void ArmWakeAlarm(uint64_t realMs, std::atomic<bool>& rang);

} // namespace win16::user
