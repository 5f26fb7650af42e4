// Folder tables: what the entries of a host folder look like to DOS programs, read once and kept
// while the folder stays as it was.
//
// A table holds the folder's entries with their short names, sorted as DOS programs see them, and
// indexes for the three ways the resolver looks a name up (exactly, without regard to case, by
// short name). Reading one costs a directory read, and a status call for each name without a dot
// (it may be a host program). It is kept under the folder's stamp: device, inode, status change
// and modification times, any of which moves when an entry is created, deleted or renamed. Using
// a kept table costs one status call on the folder.
//
// A stamp only tells changes apart when the host gives them different times. File systems keep
// times at some resolution (a clock tick, two seconds on FAT), so two changes close together can
// leave the same stamp. A table is therefore trusted only when its stamp lay further in the past
// than that when the folder was read; a folder that changed just now is read afresh every time,
// until it has been quiet for a while. Execute bits are part of no folder stamp: whoever takes a
// fresh status of an entry and finds it disagreeing with the table drops the table (ForgetFolder).
//
// At most kKeptFolders tables are kept; the one used longest ago makes room.
#include "dos/dos_internal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

namespace win16::dos {
namespace {

constexpr size_t kKeptFolders = 32;
constexpr auto kSettleTime = std::chrono::seconds(2);

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares without regard to ASCII case.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(Upper(a[i]));
        auto y = static_cast<unsigned char>(Upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Kept {
    FolderView view;
    uint64_t lastUse = 0;
};

struct TableState {
    std::unordered_map<std::string, Kept> kept;
    uint64_t uses = 0;
    uint64_t reads = 0;
    std::chrono::nanoseconds settle = kSettleTime;
};

TableState& State() {
    static TableState state;
    return state;
}

// The names of a folder open for reading, "." and ".." left out.
bool ReadNames(int fd, std::vector<FolderEntry>& entries, std::vector<unsigned char>& types) {
    // Large reads: a folder of ten thousand names comes in a handful of calls.
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        ssize_t n = ::getdents64(fd, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            entries.push_back({std::string(name), {}, false, false});
            types.push_back(entry->d_type);
        }
    }
}

std::shared_ptr<const FolderTable> ReadTable(int fd, FreshStatuses* fresh) {
    std::vector<FolderEntry> entries;
    std::vector<unsigned char> types;
    if (!ReadNames(fd, entries, types)) return nullptr;
    // Only a name without a dot may be a host program, and only a regular file (or a link to
    // one) is; the execute bits need the entry's status.
    for (size_t i = 0; i < entries.size(); ++i) {
        FolderEntry& entry = entries[i];
        if (entry.hostName.find('.') != std::string::npos) continue;
        if (types[i] != DT_REG && types[i] != DT_LNK && types[i] != DT_UNKNOWN) continue;
        struct stat status {};
        if (::fstatat(fd, entry.hostName.c_str(), &status, 0) != 0) continue;
        entry.hostProgram = IsHostProgramStatus(entry.hostName, status);
        if (fresh != nullptr) fresh->emplace(entry.hostName, status);
    }
    AssignShortNames(entries);
    ++State().reads;
    return std::make_shared<const FolderTable>(std::move(entries));
}

} // namespace

FolderTable::FolderTable(std::vector<FolderEntry> entries) : entries_(std::move(entries)) {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].program) byHost_.push_back(i);
        byShort_.push_back(i);
    }
    // Sorted by seen names, the entries that are not programs' are already in host name order.
    byUpper_ = byHost_;
    std::stable_sort(byUpper_.begin(), byUpper_.end(), [this](uint32_t a, uint32_t b) {
        return CompareIgnoringCase(entries_[a].hostName, entries_[b].hostName) < 0;
    });
    std::sort(byShort_.begin(), byShort_.end(), [this](uint32_t a, uint32_t b) {
        return entries_[a].shortName < entries_[b].shortName;
    });
}

const FolderEntry* FolderTable::Named(std::string_view hostName) const {
    auto it = std::lower_bound(byHost_.begin(), byHost_.end(), hostName,
                               [this](uint32_t i, std::string_view name) {
                                   return std::string_view(entries_[i].hostName) < name;
                               });
    if (it == byHost_.end() || entries_[*it].hostName != hostName) return nullptr;
    return &entries_[*it];
}

const FolderEntry* FolderTable::NamedIgnoringCase(std::string_view name) const {
    // Equal names without regard to case stay in host name order (a stable sort), so the first
    // of them is the first in sorted order.
    auto it = std::lower_bound(byUpper_.begin(), byUpper_.end(), name,
                               [this](uint32_t i, std::string_view wanted) {
                                   return CompareIgnoringCase(entries_[i].hostName, wanted) < 0;
                               });
    if (it == byUpper_.end() || CompareIgnoringCase(entries_[*it].hostName, name) != 0)
        return nullptr;
    return &entries_[*it];
}

const FolderEntry* FolderTable::WithShortName(std::string_view shortName) const {
    auto it = std::lower_bound(byShort_.begin(), byShort_.end(), shortName,
                               [this](uint32_t i, std::string_view wanted) {
                                   return std::string_view(entries_[i].shortName) < wanted;
                               });
    if (it == byShort_.end() || entries_[*it].shortName != shortName) return nullptr;
    return &entries_[*it];
}

FolderStamp StampOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, Nanoseconds(status.st_ctim), Nanoseconds(status.st_mtim)};
}

bool StampSettled(const FolderStamp& stamp, std::chrono::system_clock::time_point readAt,
                  std::chrono::nanoseconds settle) {
    int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(readAt.time_since_epoch()).count();
    int64_t latest = std::max(stamp.changed, stamp.modified);
    return now - latest >= settle.count();
}

FolderView ViewFolder(const std::string& folder, int folderFd, FreshStatuses* fresh) {
    auto& state = State();
    struct stat status {};
    int rc = folderFd >= 0 ? ::fstat(folderFd, &status) : ::stat(folder.c_str(), &status);
    if (rc != 0 || !S_ISDIR(status.st_mode)) return {};
    FolderStamp stamp = StampOf(status);

    auto it = state.kept.find(folder);
    if (it != state.kept.end() && it->second.view.trusted && it->second.view.stamp == stamp) {
        it->second.lastUse = ++state.uses;
        return it->second.view;
    }

    // The stamp is taken again from the descriptor that is read, before reading, so that a
    // change made while reading moves it past what the table is kept under.
    auto readAt = std::chrono::system_clock::now();
    UniqueFd fd(::openat(folderFd >= 0 ? folderFd : AT_FDCWD, folderFd >= 0 ? "." : folder.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) return {};
    FolderView view;
    view.stamp = StampOf(status);
    view.table = ReadTable(fd.get(), fresh);
    if (!view.table) return {};
    view.trusted = StampSettled(view.stamp, readAt, state.settle);

    if (view.trusted) {
        if (state.kept.size() >= kKeptFolders && !state.kept.contains(folder)) {
            auto oldest = std::min_element(
                state.kept.begin(), state.kept.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            state.kept.erase(oldest);
        }
        state.kept[folder] = {view, ++state.uses};
    } else if (it != state.kept.end()) {
        state.kept.erase(it);
    }
    return view;
}

void ForgetFolder(const std::string& folder) {
    State().kept.erase(folder);
}

void SetFolderSettleTime(std::chrono::nanoseconds settle) {
    State().settle = settle;
    State().kept.clear();
}

std::chrono::nanoseconds FolderSettleTime() {
    return State().settle;
}

void ForgetAllFolders() {
    State().kept.clear();
    ForgetResolutions();
}

uint64_t FolderReads() {
    return State().reads;
}

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) {
    auto view = ViewFolder(folder.string());
    if (!view.table) return {};
    return view.table->Entries();
}

} // namespace win16::dos
