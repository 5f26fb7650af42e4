// Folder watches: the host's change notification (inotify) for folders on local file systems, so
// that a kept folder table and the statuses of its entries stay valid without asking the host
// about every entry on every search.
//
// A watch knows only what passes through this machine's kernel. On a disk or memory file system of
// this machine every change does, and the kernel queues its event before the changing call
// returns: a search that first reads the queue sees every change finished before it began. A
// network file system hears nothing of what other hosts do to its files, a FUSE server may change
// its files behind the kernel's back, and an overlay's layers may be changed underneath the
// overlay, which tells its watches nothing of it. Folders on those, and on any file system not
// named here, keep the stamp rule of folder_tables.cpp.
//
// One inotify instance serves the process, opened when the first folder is watched. It is read
// without waiting, when a search asks, so watching needs no thread. When the host's queue
// overflows it drops events and says so; the caller then forgets what every watch vouched for.
#include "dos/dos_internal.h"

#include <cerrno>
#include <cstdio>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>

namespace win16::dos {
namespace {

// Everything that changes the names of a folder's entries, or an entry's size, times, mode or
// owner, and the folder itself going away. Events on entries already unlinked say nothing new.
constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

struct WatchState {
    int instance = -1; // kept for the life of the process
    bool instanceFailed = false;
    bool enabled = true;
};

WatchState& State() {
    static WatchState state;
    return state;
}

int Instance() {
    auto& state = State();
    if (state.instance < 0 && !state.instanceFailed) {
        state.instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        state.instanceFailed = state.instance < 0;
    }
    return state.instance;
}

} // namespace

bool WatchableFileSystem(int64_t fileSystemType) {
    switch (fileSystemType) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC: return true;
    default: return false;
    }
}

int WatchFolder(int folderFd) {
    auto& state = State();
    struct statfs volume {};
    if (!state.enabled || ::fstatfs(folderFd, &volume) != 0 ||
        !WatchableFileSystem(static_cast<int64_t>(volume.f_type)))
        return -1;
    int instance = Instance();
    if (instance < 0) return -1;
    // The watch must be on the very folder that is read, not on whatever its path names by now:
    // the descriptor's own entry in /proc leads to it. A folder already watched (under another of
    // its paths) is not watched twice; inotify would hand both the same watch.
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", folderFd);
    return ::inotify_add_watch(instance, self, kWatchedChanges | IN_MASK_CREATE);
}

void UnwatchFolder(int watch) {
    int instance = State().instance;
    if (watch >= 0 && instance >= 0) ::inotify_rm_watch(instance, watch);
}

bool ReadWatchEvents(const std::function<void(const WatchEvent&)>& handle) {
    int instance = State().instance;
    if (instance < 0) return true;
    bool complete = true;
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(instance, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Anything but "nothing more queued" leaves us not knowing what was missed.
            if (n < 0 && errno != EAGAIN) complete = false;
            return complete;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if (at > n) break;
            if (event->mask & IN_Q_OVERFLOW) {
                complete = false;
                continue;
            }
            // The name is padded with zero bytes to the record's length.
            std::string_view name(event->name, event->len);
            name = name.substr(0, name.find('\0'));
            handle({event->wd, event->mask, name});
        }
    }
}

void SetFolderWatching(bool on) {
    ForgetAllFolders();
    State().enabled = on;
}

bool FolderWatching() {
    return State().enabled;
}

} // namespace win16::dos
