// The watcher thread and its hand-over. Each Arm of other fds starts one watch (a generation); the
// thread polls the fds together with a wake pipe, so that Disarm or an Arm of other fds can end a
// watch at once. The pipe is written only while the thread is inside a watch and emptied, under
// the lock, before the watch ends, so no stale byte can end the next watch early.
#include "backend/sdl/fd_watcher.h"

#include "backend/fd_wait.h"

#include <SDL.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

bool SameFds(std::span<const Backend::WaitFd> a, std::span<const Backend::WaitFd> b) {
    return std::ranges::equal(a, b, [](const Backend::WaitFd& x, const Backend::WaitFd& y) {
        return x.fd == y.fd && x.read == y.read && x.write == y.write;
    });
}

// What each fd stands for. A number closed and opened again for another socket is another file,
// which a poll already under way on the old one would never report.
std::vector<FdWatcher::FileId> FilesOf(std::span<const Backend::WaitFd> fds) {
    std::vector<FdWatcher::FileId> files;
    files.reserve(fds.size());
    for (const Backend::WaitFd& fd : fds) {
        struct stat st {};
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) {
            files.push_back({0, 0});
        } else {
            files.push_back({st.st_dev, st.st_ino});
        }
    }
    return files;
}

} // namespace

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
        // The watch of these fds still runs (no fd was ready since): it goes on as it is.
        std::vector<FileId> files = FilesOf(fds);
        if (armed_ && busy_ && SameFds(fds_, fds) && files == files_) return;
        fds_.assign(fds.begin(), fds.end());
        files_ = std::move(files);
        armed_ = true;
        ++generation_;
        if (busy_) (void)!::write(wakeWrite_, "a", 1); // ends the watch of the old fds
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

        bool ready = PollFds(fds, std::nullopt, wakeRead_);

        lock.lock();
        Drain(wakeRead_);
        busy_ = false;
        // Pushed only now that the watch has ended under the lock: a wait that this event ends
        // and that arms again finds no watch running and starts one.
        if (ready) {
            SDL_Event wake{};
            wake.type = wakeEventType_;
            SDL_PushEvent(&wake);
        }
        changed_.notify_all();
    }
}

} // namespace win16::backend
