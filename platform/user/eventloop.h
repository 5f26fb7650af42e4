// The event loop: what GetMessage does when the queue is empty. It presents the scene, lets the
// script runner carry out its next action, and otherwise waits in the backend for host input,
// for a watched file descriptor or for the next timer deadline. With the virtual clock it does
// not wait for a deadline but moves the clock there, except that while a socket or a host
// look-up is pending it first waits for a short real-time grace, so that an answer which real
// time would have brought first is not overtaken by a time-out.
#pragma once

#include "backend/backend.h"

#include <win16/dllservice.h>

#include <chrono>
#include <functional>
#include <span>

namespace win16::user {

// Waits until there may be something to take from the queue (it may return without any).
void WaitForWork();

// Input enters here, from the backend or from the script runner, and goes into the input queue
// the same way. `hostTypes` says that the host reports the characters of its keys itself (as
// Char events), so that TranslateMessage does not type them a second time.
void FeedHostEvents(std::span<const backend::HostEvent> events, bool hostTypes);

// Takes host input and ready descriptors without waiting; PeekMessage calls it, so that a
// program busy in a loop of its own still sees input. Polls the host at most every few ms.
void PollHost();
// The real time (harness::RealCoarseMs) at which PollHost will next look at the host.
uint64_t NextHostPollMs();

// Everything that can give PeekMessage something new to take (a posted message, input, a paint,
// a changed timer, a scene to present) counts here, so that PeekMessage can answer "nothing" at
// once while nothing changed and no deadline or host poll is due.
void NoteQueueChange();
uint32_t QueueGeneration();

// The descriptors the loop watches (service::RegisterWaitSource) and the network-pending flag
// (service::SetNetworkPending) are declared with the services of the loaded libraries. While the
// flag is set, the virtual clock jumps only after the loop has been quiet for this grace.
constexpr std::chrono::milliseconds kNetworkGrace{200};

// Set while a started host program runs (kernel/host_tasks.h). Its end comes in real time, so
// the virtual clock waits the same grace before each jump rather than overtaking it.
void SetHostTasksRunning(bool running);
using service::WaitCallback;

} // namespace win16::user
