// The watcher thread and its hand-over. Each Arm starts one watch (a generation); the thread polls
// the fds together with a wake pipe, so that Disarm can end a watch at once. The pipe is written
// only while the thread is inside a watch and emptied, under the lock, before the watch ends, so
// no stale byte can end the next watch early.
#include "backend/sdl/fd_watcher.h"

#include "backend/fd_wait.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

namespace win16::backend {
namespace {

void Drain(int fd) {
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

FdWatcher::FdWatcher(uint32_t wakeEventType) : wakeEventType_(wakeEventType) {}

FdWatcher::~FdWatcher() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            if (busy_) (void)!::write(wakeWrite_, "q", 1);
        }
        changed_.notify_all();
        thread_.join();
    }
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void FdWatcher::Arm(std::span<const Backend::WaitFd> fds) {
    if (!thread_.joinable()) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        wakeRead_ = ends[0];
        wakeWrite_ = ends[1];
        thread_ = std::thread([this] { Run(); });
    }
    {
        std::lock_guard lock(mutex_);
        fds_.assign(fds.begin(), fds.end());
        armed_ = true;
        ++generation_;
    }
    changed_.notify_all();
}

void FdWatcher::Disarm() {
    std::unique_lock lock(mutex_);
    armed_ = false;
    if (!busy_) return;
    (void)!::write(wakeWrite_, "x", 1);
    changed_.wait(lock, [this] { return !busy_; });
}

void FdWatcher::Run() {
    std::unique_lock lock(mutex_);
    uint64_t seen = 0;
    for (;;) {
        changed_.wait(lock, [&] { return quit_ || (armed_ && generation_ != seen); });
        if (quit_) return;
        seen = generation_;
        std::vector<Backend::WaitFd> fds = fds_;
        busy_ = true;
        lock.unlock();

        if (PollFds(fds, std::nullopt, wakeRead_)) {
            SDL_Event wake{};
            wake.type = wakeEventType_;
            SDL_PushEvent(&wake);
        }

        lock.lock();
        Drain(wakeRead_);
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace win16::backend
