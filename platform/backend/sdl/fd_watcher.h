// The SDL backend's watcher of the event loop's fds. SDL can only wait for its own events, so
// while the loop waits in SDL, this thread blocks in poll(2) on the loop's fds and, when one is
// ready, pushes an SDL event that wakes the wait. Both sides sleep: nothing polls on a period.
#pragma once

#include "backend/backend.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace win16::backend {

class FdWatcher {
  public:
    explicit FdWatcher(uint32_t wakeEventType);
    ~FdWatcher();
    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

    // Starts watching `fds` (copied): the first that is ready pushes one wake event.
    void Arm(std::span<const Backend::WaitFd> fds);
    // Ends the watch; on return the thread no longer polls.
    void Disarm();

  private:
    void Run();

    uint32_t wakeEventType_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Backend::WaitFd> fds_;
    uint64_t generation_ = 0;
    bool armed_ = false;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace win16::backend
