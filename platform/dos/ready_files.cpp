// Files opened ahead: while a program reads the files of a searched folder one after the other,
// in the order the search gave them, a few workers open the next ones, so that the program's own
// open takes a descriptor that is ready instead of walking the path and setting up the file, and
// its close hands the descriptor back for a worker to release.
//
// A ready descriptor must give exactly what an open of the same path at the moment of the take
// gives. The bytes are no concern: the program reads them itself, on that descriptor, so they are
// the file's bytes at the read. What could differ is which file the path names and whether we may
// open it, so a descriptor is taken only while nothing can have changed either:
// - The folder is on a file system whose changes all reach this kernel's change notification
//   (folder_watches.cpp), and so is every folder above it. Each of them is watched, by an
//   instance of our own: the searched folder for anything at all, each folder above it for the
//   name that leads down the path coming or going and for its own deletion or move. Not for its
//   own attributes: a watch that asks for those makes the host mark every entry of the folder it
//   holds in memory, which for a busy folder such as /tmp takes milliseconds on every scan. So a
//   folder above the searched one that stops letting us through (its mode, owner or ACL changed)
//   is not heard of; the searched folder's own attributes are. The path is walked from the host's
//   root one name at a time, without following links, and a path through a link is not followed.
// - A file is opened without following a link, and one with a second name elsewhere (whose mode
//   may be changed through that name) is not kept.
// - The mount table is watched too: a mount over any of the names changes what the path leads to
//   without any folder hearing of it.
// Every take first asks whether the watches or the mount table have told anything, with one call
// that does not wait. Any such word invalidates every descriptor opened (or being opened) before it
// was read: such a one is closed, and the program opens the path itself. So a change finished
// before the take is always seen, whatever the workers were doing at the time.
//
// A ready descriptor stands in for the open of a host path, the one a DOS path resolved to: the
// path spelt as given, tried first, or the one the folder's table gave for another spelling.
// A search of fewer than kFollowFrom matches is not followed: starting the workers and watching
// the path would cost more than the opens save. At most kWindow descriptors are ready at any time
// (and as many handed back, until a worker closes them). All of them are released when
// the next search begins, when the followed search has been read to its end, and when the program
// has taken nothing for kIdleRelease; the workers then end, so an idle program holds neither a
// thread nor a descriptor for this.
#include "dos/dos_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <thread>

namespace win16::dos {
namespace {

constexpr int kWindow = 32;
constexpr size_t kFollowFrom = 64; // matches
constexpr unsigned kWorkers = 4;
constexpr auto kIdleRelease = std::chrono::milliseconds(200);
constexpr auto kSpin = std::chrono::microseconds(200);
// The searched folder: anything at all that happens in it.
constexpr uint32_t kFolderChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR;
// A folder above it: what can change where the next name leads (see above for its attributes).
constexpr uint32_t kPathChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// One place of the ring: what a worker made of the entry it last opened there. The program reads
// it once `entry` says that entry; whoever takes `fd` by exchange owns it.
struct Slot {
    std::atomic<int> entry{-1};
    std::atomic<int> fd{-1};
    int64_t size = 0;
    uint64_t epoch = 0;
    std::atomic<int> toClose{-1}; // handed back by the program, for the next worker here
};

// One followed search, held by the program and by the workers while they run; whoever lets it go
// last closes what is left in it.
struct Run {
    std::vector<std::string> names; // the host names of the search's matches, in order
    UniqueFd folderFd;
    std::array<Slot, kWindow> slots;
    std::atomic<int> nextClaim{0}; // the next entry a worker opens
    std::atomic<int> allowed{0};   // entries below this may be opened
    std::atomic<uint64_t> epoch{1};
    std::atomic<uint64_t> takes{0};
    std::atomic<bool> stop{false};
    std::mutex mutex; // workers ahead of `allowed` sleep on `moved`
    std::condition_variable moved;
    std::atomic<int> sleepers{0};

    ~Run() {
        for (Slot& slot : slots) {
            for (int fd : {slot.fd.exchange(-1), slot.toClose.exchange(-1)})
                if (fd >= 0) ::close(fd);
        }
    }
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        moved.notify_all();
    }
};

// A folder on the followed path, and the name below it that leads on (empty for the searched
// folder itself).
struct PathWatch {
    int watch = -1;
    std::string next;
};

// The program's side; only the program's thread touches it.
struct AheadState {
    // The search just begun, which is followed once the program opens one of its files.
    uint32_t search = 0;
    std::string searchFolder; // its host path, with a '/' after it

    std::shared_ptr<Run> run; // what is followed, if anything
    std::string folder;       // its host path, with a '/' after it
    int cursor = 0;           // the entry the program is expected to open next
    int lastTaken = -1;       // the entry whose descriptor the program took last, and that fd
    int lastFd = -1;
    std::vector<std::jthread> workers;

    // Our own watches, so that reading them never disturbs the folder tables'.
    int instance = -1;
    bool instanceFailed = false;
    UniqueFd mounts;
    UniqueFd either; // an epoll set of the two
    std::vector<PathWatch> watches;

    ~AheadState() { StopFollowing(); }

    void StopFollowing() {
        if (run) run->Stop();
        workers.clear(); // joins them; the last one out closes what was left
        run.reset();
        for (const PathWatch& w : watches) ::inotify_rm_watch(instance, w.watch);
        watches.clear();
        lastTaken = lastFd = -1;
    }
};

AheadState& State() {
    static AheadState state;
    return state;
}

// Reads what the watches and the mount table told since the last time, without waiting; true
// when something may have changed what the followed path leads to.
bool HeardOfChanges(AheadState& state) {
    // Both are in one epoll set: asking it costs half of a poll of the two.
    struct epoll_event ready[2];
    int n = ::epoll_wait(state.either.get(), ready, 2, 0);
    if (n == 0) return false;
    if (n < 0) return true;
    bool changed = false, queued = false;
    for (int i = 0; i < n; ++i) {
        if (ready[i].data.fd == state.mounts.get()) changed = true;
        if (ready[i].data.fd == state.instance) queued = true;
    }
    if (!queued) return changed;
    alignas(struct inotify_event) char buffer[8 * 1024];
    for (;;) {
        ssize_t got = ::read(state.instance, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return changed || (got < 0 && errno != EAGAIN);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
                continue;
            }
            auto it = std::find_if(state.watches.begin(), state.watches.end(),
                                   [event](const PathWatch& w) { return w.watch == event->wd; });
            if (it == state.watches.end()) continue; // a watch of an earlier path
            std::string_view name(event->name, event->len);
            name = name.substr(0, name.find('\0'));
            // The searched folder: anything. Above it: the folder itself, or the name leading on.
            if (it->next.empty() || name.empty() || name == it->next) changed = true;
        }
    }
}

bool Watchable(int fd) {
    struct statfs volume {};
    return ::fstatfs(fd, &volume) == 0 && WatchableFileSystem(static_cast<int64_t>(volume.f_type));
}

// Walks `folder` (an absolute host path) from the root, watching each folder on the way; the
// folder's descriptor, or -1 when the path cannot be followed.
int WatchPath(AheadState& state, std::string_view folder) {
    if (state.instance < 0 && !state.instanceFailed) {
        state.instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        state.instanceFailed = state.instance < 0;
        // The mount table tells, as an exceptional condition, of every change after the opening.
        state.mounts.Reset(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        state.either.Reset(::epoll_create1(EPOLL_CLOEXEC));
        struct epoll_event queue = {EPOLLIN, {.fd = state.instance}};
        struct epoll_event mounts = {EPOLLPRI, {.fd = state.mounts.get()}};
        if (state.instance < 0 || state.mounts.get() < 0 || state.either.get() < 0 ||
            ::epoll_ctl(state.either.get(), EPOLL_CTL_ADD, state.instance, &queue) != 0 ||
            ::epoll_ctl(state.either.get(), EPOLL_CTL_ADD, state.mounts.get(), &mounts) != 0)
            state.instanceFailed = true;
    }
    if (state.instanceFailed) return -1;
    std::vector<std::string> parts;
    for (size_t at = 1; at < folder.size();) {
        size_t end = std::min(folder.find('/', at), folder.size());
        std::string_view part = folder.substr(at, end - at);
        if (part == "." || part == "..") return -1;
        if (!part.empty()) parts.emplace_back(part);
        at = end + 1;
    }
    UniqueFd fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; fd.get() >= 0; ++i) {
        bool last = i == parts.size();
        if (!Watchable(fd.get())) return -1;
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
        int watch = ::inotify_add_watch(state.instance, self,
                                        (last ? kFolderChanges : kPathChanges) | IN_MASK_ADD);
        if (watch < 0) return -1;
        // Two places of the path for one folder (a bind mount) share a watch, which then tells
        // of anything.
        for (PathWatch& w : state.watches)
            if (w.watch == watch) w.next.clear();
        state.watches.push_back({watch, last ? std::string() : parts[i]});
        if (last) return fd.Release();
        fd.Reset(
            ::openat(fd.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return -1;
}

// Waits until `ready` or the run stops; false when it stopped. The program lets the workers on
// every few files, so a worker first looks again for a little while without sleeping: waking a
// sleeping thread costs the program more than the open it saves. After that it sleeps, and a
// worker that sleeps kIdleRelease without the program taking anything meanwhile stops the run:
// an abandoned search keeps nothing.
template <typename Ready> bool WaitFor(Run& run, Ready ready) {
    auto until = std::chrono::steady_clock::now() + kSpin;
    while (std::chrono::steady_clock::now() < until) {
        if (run.stop.load()) return false;
        if (ready()) return true;
        std::this_thread::yield();
    }
    std::unique_lock lock(run.mutex);
    ++run.sleepers;
    while (!run.stop && !ready()) {
        uint64_t takes = run.takes.load();
        if (run.moved.wait_for(lock, kIdleRelease) == std::cv_status::timeout &&
            run.takes.load() == takes) {
            lock.unlock();
            run.Stop();
            lock.lock();
        }
    }
    --run.sleepers;
    return !run.stop;
}

// A worker: opens the entries in turn as far as the program lets it, until the run stops.
void Work(std::shared_ptr<Run> run) {
    const int count = static_cast<int>(run->names.size());
    while (!run->stop.load()) {
        int entry = run->nextClaim.fetch_add(1);
        if (entry >= count) {
            WaitFor(*run, [] { return false; });
            break;
        }
        if (entry >= run->allowed.load() &&
            !WaitFor(*run, [&run, entry] { return entry < run->allowed.load(); }))
            break;
        Slot& slot = run->slots[static_cast<size_t>(entry % kWindow)];
        // What the place held: a descriptor handed back, and one the program passed by.
        for (int fd : {slot.toClose.exchange(-1), slot.fd.exchange(-1)})
            if (fd >= 0) ::close(fd);
        uint64_t epoch = run->epoch.load();
        int fd = -1;
        struct stat status {};
        const std::string& name = run->names[static_cast<size_t>(entry)];
        if (!name.empty()) {
            fd = ::openat(run->folderFd.get(), name.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
            // A second name elsewhere could change the file's mode unheard: not kept.
            if (fd >= 0 &&
                (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1)) {
                ::close(fd);
                fd = -1;
            }
        }
        slot.size = status.st_size;
        slot.epoch = epoch;
        slot.fd.store(fd, std::memory_order_relaxed);
        slot.entry.store(entry, std::memory_order_release);
    }
    // A stopped run holds nothing open, even before the program comes back to let it go.
    for (Slot& slot : run->slots)
        for (int fd : {slot.fd.exchange(-1), slot.toClose.exchange(-1)})
            if (fd >= 0) ::close(fd);
}

bool Enabled() {
    static const bool enabled = std::thread::hardware_concurrency() >= 2;
    return enabled;
}

// Follows the search just begun, whose files the program now opens: the run, without workers yet.
bool StartFollowing(AheadState& state) {
    auto run = std::make_shared<Run>();
    if (!SearchHostNames(state.search, run->names)) return false;
    int fd = WatchPath(
        state, std::string_view(state.searchFolder).substr(0, state.searchFolder.size() - 1));
    if (fd < 0) {
        state.StopFollowing();
        return false;
    }
    run->folderFd.Reset(fd);
    state.run = std::move(run);
    state.folder = state.searchFolder;
    state.cursor = 0;
    return true;
}

// The workers of a run just started, from the entry after the program's first.
bool StartWorkers(AheadState& state, int first) {
    Run& run = *state.run;
    run.nextClaim = first;
    run.allowed = first + kWindow;
    for (unsigned i = 0; i < kWorkers; ++i) {
        try {
            state.workers.emplace_back(Work, state.run);
        } catch (const std::system_error&) {
            break; // the threads there are serve
        }
    }
    return !state.workers.empty();
}

} // namespace

void NoteSearch(uint32_t search, const std::string& folder, size_t matches) {
    auto& state = State();
    state.StopFollowing();
    // Starting the workers and watching the path cost more than a few opens save.
    bool worth = matches >= kFollowFrom && !folder.empty() && folder.front() == '/';
    state.search = worth ? search : 0;
    state.searchFolder = folder;
    if (state.searchFolder.empty() || state.searchFolder.back() != '/') state.searchFolder += '/';
}

int TakeReadyFile(const std::string& hostPath, int64_t& size) {
    auto& state = State();
    if (state.search == 0 && !state.run) return -1;
    if (!Enabled()) return -1;
    const std::string& folder = state.run ? state.folder : state.searchFolder;
    if (!hostPath.starts_with(folder) || hostPath.find('/', folder.size()) != std::string::npos)
        return -1;
    std::string_view name(hostPath.data() + folder.size(), hostPath.size() - folder.size());
    if (!state.run) {
        // The first of the search's files that the program opens: from now on it is followed.
        bool started = StartFollowing(state);
        state.search = 0;
        if (!started) return -1;
    }
    Run& run = *state.run;
    if (run.stop.load()) {
        state.StopFollowing(); // let go after the program took nothing for a while
        return -1;
    }

    // The program opens the files in the search's order, perhaps passing some by.
    const int count = static_cast<int>(run.names.size());
    int entry = state.cursor;
    int end = std::min(count, state.cursor + 2 * kWindow);
    while (entry < end && run.names[static_cast<size_t>(entry)] != name) ++entry;
    if (entry == end) return -1;
    state.cursor = entry + 1;
    run.takes.fetch_add(1, std::memory_order_relaxed);
    if (state.workers.empty()) {
        // This one the program opens itself; the workers go on from the next.
        if (state.cursor >= count || !StartWorkers(state, state.cursor)) state.StopFollowing();
        return -1;
    }
    // A change heard of makes whatever was opened before it useless.
    if (HeardOfChanges(state)) run.epoch.fetch_add(1);

    int fd = -1;
    if (entry < run.allowed.load()) {
        // One not opened yet is opened here rather than waited for: on a busy machine the worker
        // that has it may not run again for a while. Its descriptor is then closed unused.
        Slot& slot = run.slots[static_cast<size_t>(entry % kWindow)];
        if (slot.entry.load(std::memory_order_acquire) == entry) {
            fd = slot.fd.exchange(-1);
            if (fd >= 0 && slot.epoch != run.epoch.load()) {
                ::close(fd); // opened before the change was heard of
                fd = -1;
            }
            size = slot.size;
        }
    }
    if (state.cursor >= count) {
        state.StopFollowing(); // read to its end
    } else if (state.cursor + kWindow - run.allowed.load() >= kWindow / 2) {
        // Half the window is used: the workers may go on (see WaitFor).
        run.allowed.store(state.cursor + kWindow);
        if (run.sleepers.load() > 0) {
            { std::lock_guard lock(run.mutex); }
            run.moved.notify_all();
        }
    }
    if (fd >= 0 && state.run) {
        state.lastTaken = entry;
        state.lastFd = fd;
    }
    return fd;
}

bool CloseLater(int fd) {
    auto& state = State();
    if (!state.run || fd != state.lastFd || state.lastTaken < 0) return false;
    Slot& slot = state.run->slots[static_cast<size_t>(state.lastTaken % kWindow)];
    state.lastTaken = state.lastFd = -1;
    // The next worker at this place closes it; one still waiting there is closed here.
    int waiting = slot.toClose.exchange(fd);
    if (waiting >= 0) ::close(waiting);
    // Workers that stopped meanwhile (nothing taken for a while) may have swept already.
    if (state.run->stop.load()) {
        int mine = slot.toClose.exchange(-1);
        if (mine >= 0) ::close(mine);
    }
    return true;
}

void ReleaseReadyFiles() {
    auto& state = State();
    state.StopFollowing();
    state.search = 0;
    // The watches and the mount table are opened afresh when next needed (in the process's
    // mount namespace as it is then).
    state.either.Close();
    state.mounts.Close();
    if (state.instance >= 0) ::close(state.instance);
    state.instance = -1;
    state.instanceFailed = false;
}

} // namespace win16::dos
