// poll(2) over the fds that the event loop watches. An error or hang-up on an fd counts as
// readable and writable (where asked), so that the caller's next read or write reports it instead
// of the loop waiting for readiness that never comes.
#include "backend/fd_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace win16::backend {

bool PollFds(std::span<Backend::WaitFd> fds, std::optional<std::chrono::milliseconds> timeout,
             int wakeFd) {
    using Clock = std::chrono::steady_clock;
    // Kept from wait to wait, so that a loop that waits every tick allocates nothing for it; one
    // for each thread, as the SDL backend's fd watcher waits on a thread of its own.
    thread_local std::vector<pollfd> polled;
    polled.clear();
    for (Backend::WaitFd& fd : fds) {
        fd.readyRead = fd.readyWrite = false;
        short events = static_cast<short>((fd.read ? POLLIN : 0) | (fd.write ? POLLOUT : 0));
        // An fd that asks for nothing is left out; poll(2) ignores negative numbers.
        polled.push_back({events != 0 ? fd.fd : -1, events, 0});
    }
    if (wakeFd >= 0) polled.push_back({wakeFd, POLLIN, 0});

    std::optional<Clock::time_point> deadline;
    if (timeout) deadline = Clock::now() + std::max(*timeout, std::chrono::milliseconds(0));
    for (;;) {
        int ms = -1;
        if (deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            ms = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
        }
        int n = ::poll(polled.data(), polled.size(), ms);
        if (n >= 0) break;
        if (errno != EINTR) return false;
    }

    bool any = false;
    for (size_t i = 0; i < fds.size(); ++i) {
        short got = polled[i].revents;
        if (polled[i].fd < 0 || got == 0) continue;
        bool failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        fds[i].readyRead = fds[i].read && ((got & POLLIN) != 0 || failed);
        fds[i].readyWrite = fds[i].write && ((got & POLLOUT) != 0 || failed);
        any = any || fds[i].readyRead || fds[i].readyWrite;
    }
    return any;
}

} // namespace win16::backend
