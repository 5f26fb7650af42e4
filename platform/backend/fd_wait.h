// Waiting on file descriptors with poll(2), for both backends: the headless backend sleeps here,
// the SDL backend's watcher thread blocks here and both read the fds' state on return.
#pragma once

#include "backend/backend.h"

#include <chrono>
#include <optional>
#include <span>

namespace win16::backend {

// Waits until one of `fds` is ready as asked, `wakeFd` (when not -1) is readable, or the timeout
// passes (nullopt: no timeout), and sets readyRead/readyWrite. A signal does not cut the wait
// short. Answers true when one of `fds` is ready.
bool PollFds(std::span<Backend::WaitFd> fds, std::optional<std::chrono::milliseconds> timeout,
             int wakeFd = -1);

} // namespace win16::backend
