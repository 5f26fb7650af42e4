// The SDL backend's watcher of the event loop's fds. SDL can only wait for its own events, so
// while the loop waits in SDL, this thread blocks in poll(2) on the loop's fds and, when one is
// ready, pushes an SDL event that wakes the wait. Both sides sleep: nothing polls on a period. A
// watch outlives the wait that armed it, so that the next wait on the same fds (an idle loop's
// every wait) finds it still running and wakes neither thread to hand it over.
#pragma once

#include "backend/backend.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace win16::backend {

class FdWatcher {
  public:
    explicit FdWatcher(uint32_t wakeEventType);
    ~FdWatcher();
    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

    // Watches `fds` (copied): the first that is ready pushes one wake event and ends the watch.
    // Arming with the fds that are still being watched changes nothing; other fds replace them.
    void Arm(std::span<const Backend::WaitFd> fds);
    // Ends the watch; on return the thread no longer polls.
    void Disarm();

    // A file by its device and inode, as fstat tells them.
    using FileId = std::pair<uint64_t, uint64_t>;

  private:
    void Run();

    uint32_t wakeEventType_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Backend::WaitFd> fds_;
    std::vector<FileId> files_; // of fds_
    uint64_t generation_ = 0;
    bool armed_ = false;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace win16::backend
