// Folder tables: what the entries of a host folder look like to DOS programs, read once and kept
// while the folder stays as it was.
//
// A table holds the folder's entries with their short names, sorted as DOS programs see them, and
// indexes for the three ways the resolver looks a name up (exactly, without regard to case, by
// short name). Reading one costs a directory read, and a status call for each name without a dot
// (it may be a host program). There are two ways of knowing that a kept table still holds.
//
// A folder on a local file system is watched (folder_watches.cpp): the host then tells of every
// entry created, deleted, renamed, written to or given new times or mode bits. The table holds
// until an entry comes, goes or is renamed, and the watch also keeps each entry's status, so a
// search asks the host only about the entries the events named since. Events are read when a
// table is asked for, before anything is answered, so a change finished before a call is seen
// by it. A watch cannot vouch for every entry: a sub-folder's times move with changes inside it,
// a link's with its target, and a file with a second name elsewhere may be written through that
// name, where this folder's watch hears nothing of it. Those are asked about on every search.
// A file that gets its second name in another folder only after we looked cannot be told from
// the others; so that it cannot stay wrong for long, each search also asks afresh about a
// rotating thirty-second of the entries it would otherwise take from the watch.
//
// Any other folder keeps the stamp rule: its table is kept under the folder's stamp (device,
// inode, status change and modification times, any of which moves when an entry is created,
// deleted or renamed), and using it costs one status call on the folder. A stamp only tells
// changes apart when the host gives them different times. File systems keep times at some
// resolution (a clock tick, two seconds on FAT), so two changes close together can leave the same
// stamp. A table is therefore trusted only when its stamp lay further in the past than that when
// the folder was read; a folder that changed just now is read afresh every time, until it has
// been quiet for a while. Execute bits are part of no folder stamp: whoever takes a fresh status
// of an entry and finds it disagreeing with the table drops the table (ForgetFolder).
//
// At most kKeptFolders tables are kept, each with its watch; the one used longest ago makes room.
#include "dos/dos_internal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>

namespace win16::dos {
namespace {

constexpr size_t kKeptFolders = 32;
constexpr auto kSettleTime = std::chrono::seconds(2);
// Of the entries a watch keeps statuses of, each search asks afresh about this share (1/32) of
// them, at least kSweepLeast, in turn.
constexpr size_t kSweepShare = 32;
constexpr size_t kSweepLeast = 1;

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
    int watch = -1;            // the folder's watch, -1 under the stamp rule
    bool namesChanged = false; // the watch told of an entry created, deleted or renamed
};

struct TableState {
    std::unordered_map<std::string, Kept> kept;
    std::unordered_map<int, std::string> watched; // the folder of each watch
    uint64_t uses = 0;
    uint64_t reads = 0;
    uint64_t entryStatusCalls = 0;
    uint64_t generations = 0;
    std::chrono::nanoseconds settle = kSettleTime;
};

TableState& State() {
    static TableState state;
    return state;
}

void Drop(std::unordered_map<std::string, Kept>::iterator it) {
    auto& state = State();
    if (it->second.watch >= 0) {
        UnwatchFolder(it->second.watch);
        state.watched.erase(it->second.watch);
    }
    state.kept.erase(it);
}

void DropAll() {
    auto& kept = State().kept;
    while (!kept.empty()) Drop(kept.begin());
}

// What a watch said of one entry: whatever was known of its status is no longer.
void ForgetStatusOf(Kept& kept, std::string_view hostName) {
    const FolderTable& table = *kept.view.table;
    auto& known = kept.view.known->entries;
    for (const FolderEntry* entry : {table.Named(hostName), table.ProgramNamed(hostName)})
        if (entry != nullptr) known[table.IndexOf(entry)].known = false;
}

// Applies what the watches have told since the last time. A lost event leaves nothing a watch
// vouched for standing.
void ApplyWatchEvents() {
    auto& state = State();
    if (state.watched.empty()) return;
    bool complete = ReadWatchEvents([&state](const WatchEvent& event) {
        auto folder = state.watched.find(event.watch);
        if (folder == state.watched.end()) return; // a watch dropped since
        auto it = state.kept.find(folder->second);
        if (it == state.kept.end() || it->second.watch != event.watch) return;
        if (event.what & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            Drop(it);
            return;
        }
        Kept& kept = it->second;
        if (event.name.empty() ||
            (event.what & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
            kept.namesChanged = true;
        if (!event.name.empty()) ForgetStatusOf(kept, event.name);
    });
    if (complete) return;
    for (auto& [folder, kept] : state.kept) {
        if (kept.watch < 0) continue;
        kept.namesChanged = true;
        for (auto& entry : kept.view.known->entries) entry.known = false;
    }
}

// Our credentials for a folder, asked for when first needed.
class Ours {
  public:
    explicit Ours(int folderFd) : fd_(folderFd) {}
    const Credentials& Get() {
        if (!asked_) credentials_ = OurCredentials(fd_);
        asked_ = true;
        return credentials_;
    }
    // What Get gave, or none-such when it was not called.
    const Credentials& Known() const { return credentials_; }

  private:
    int fd_;
    bool asked_ = false;
    Credentials credentials_;
};

// The names of a folder open for reading, "." and ".." left out.
bool ReadNames(int fd, std::vector<FolderEntry>& entries) {
    // Reads of 32 KB: a folder of ten thousand names comes in a handful of calls, and the buffer
    // stays below the size that the allocator would map afresh and then keep on the heap after
    // its first release, which a long-running process would carry ever after.
    std::vector<char> buffer(32 * 1024);
    for (;;) {
        ssize_t n = ::getdents64(fd, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            entries.push_back({std::string(name),
                               {},
                               false,
                               false,
                               entry->d_type,
                               static_cast<uint32_t>(entries.size())});
        }
    }
}

// What the watch of the folder's last table still vouches for, by host name.
const KnownStatus* KnownBefore(const FolderView* before, std::string_view hostName, bool program) {
    if (before == nullptr || !before->known) return nullptr;
    const FolderTable& table = *before->table;
    const FolderEntry* entry = program ? table.ProgramNamed(hostName) : table.Named(hostName);
    if (entry == nullptr) return nullptr;
    const KnownStatus& known = before->known->entries[table.IndexOf(entry)];
    return known.known ? &known : nullptr;
}

// Reads a folder's table. `before` is the folder's last table when a watch has kept its statuses
// since: the entries it vouches for are not asked about again. The statuses taken on the way
// are left in `fresh`.
std::shared_ptr<const FolderTable> ReadTable(int fd, Ours& credentials, FreshStatuses& fresh,
                                             const FolderView* before) {
    std::vector<FolderEntry> entries;
    if (!ReadNames(fd, entries)) return nullptr;
    // Only a name without a dot may be a host program, and only a regular file (or a link to
    // one) is; the execute bits need the entry's status.
    std::vector<uint32_t> asked;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        FolderEntry& entry = entries[i];
        if (entry.hostName.find('.') != std::string::npos) continue;
        if (entry.type != DT_REG && entry.type != DT_LNK && entry.type != DT_UNKNOWN) continue;
        if (const KnownStatus* known = KnownBefore(before, entry.hostName, false)) {
            entry.hostProgram = known->hostProgram;
            continue;
        }
        asked.push_back(i);
    }
    fresh.assign(asked.empty() ? 0 : entries.size(), KnownStatus{});
    if (!asked.empty()) credentials.Get();
    InParts(asked.size(), [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const FolderEntry& entry = entries[asked[k]];
            struct stat status {};
            if (::fstatat(fd, entry.hostName.c_str(), &status, 0) == 0)
                fresh[entry.listed] = SearchStatus(entry, status, credentials.Known());
        }
    });
    CountEntryStatusCalls(asked.size());
    for (uint32_t i : asked) entries[i].hostProgram = fresh[i].hostProgram;
    AssignShortNames(entries);
    ++State().reads;
    return std::make_shared<const FolderTable>(std::move(entries));
}

// The statuses a new table of a watched folder starts with: those the last one still vouched for
// under the same credentials, and those taken while reading the folder.
std::shared_ptr<KnownStatuses> StartingStatuses(const FolderTable& table, const FolderView* before,
                                                Ours& credentials, const FreshStatuses& fresh) {
    auto known = std::make_shared<KnownStatuses>();
    const auto& entries = table.Entries();
    known->entries.resize(entries.size());
    if (before != nullptr && before->known) {
        known->sweep = before->known->sweep;
        if (!(before->known->credentials == credentials.Get())) before = nullptr;
    }
    // With nothing taken or carried over there is nothing the credentials decided yet.
    known->credentials = credentials.Known();
    for (size_t i = 0; i < entries.size(); ++i) {
        const FolderEntry& entry = entries[i];
        if (!fresh.empty() && fresh[entry.listed].vouchable)
            known->entries[i] = fresh[entry.listed];
        else if (const KnownStatus* was = KnownBefore(before, entry.hostName, entry.program))
            known->entries[i] = *was;
    }
    return known;
}

} // namespace

FolderTable::FolderTable(std::vector<FolderEntry> entries) : entries_(std::move(entries)) {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].program) byHost_.push_back(i);
        if (entries_[i].program) byProgram_.push_back(i);
        byShort_.push_back(i);
    }
    // Sorted by seen names, the entries that are not programs' are already in host name order;
    // the programs' are not ("a-b.EXE" sorts before "a.EXE").
    std::sort(byProgram_.begin(), byProgram_.end(), [this](uint32_t a, uint32_t b) {
        return entries_[a].hostName < entries_[b].hostName;
    });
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

const FolderEntry* FolderTable::ProgramNamed(std::string_view hostName) const {
    if (byProgram_.empty()) return nullptr;
    auto it = std::lower_bound(byProgram_.begin(), byProgram_.end(), hostName,
                               [this](uint32_t i, std::string_view name) {
                                   return std::string_view(entries_[i].hostName) < name;
                               });
    if (it == byProgram_.end() || entries_[*it].hostName != hostName) return nullptr;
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
    ApplyWatchEvents();
    struct stat status {};
    auto it = state.kept.find(folder);
    if (it != state.kept.end()) {
        int rc = folderFd >= 0 ? ::fstat(folderFd, &status) : ::stat(folder.c_str(), &status);
        if (rc != 0 || !S_ISDIR(status.st_mode)) return {};
        FolderStamp stamp = StampOf(status);
        Kept& kept = it->second;
        bool current =
            kept.view.stamp == stamp && (kept.watch >= 0 ? !kept.namesChanged : kept.view.trusted);
        if (current) {
            // A watched table read just after a change: its stamp may since have become old
            // enough to tell later changes by.
            if (!kept.view.settled)
                kept.view.settled =
                    StampSettled(kept.view.stamp, std::chrono::system_clock::now(), state.settle);
            kept.lastUse = ++state.uses;
            return kept.view;
        }
    }

    // The stamp is taken again from the descriptor that is read, before reading, so that a
    // change made while reading moves it past what the table is kept under.
    auto readAt = std::chrono::system_clock::now();
    UniqueFd fd(::openat(folderFd >= 0 ? folderFd : AT_FDCWD, folderFd >= 0 ? "." : folder.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) return {};
    FolderView view;
    view.stamp = StampOf(status);

    // A watch goes on before the folder is read, so that whatever changes while it is read is
    // told of. The last table's watch serves on if it is on this very folder, and so do the
    // statuses it vouches for.
    int watch = -1;
    FolderView before;
    if (it != state.kept.end()) {
        Kept& kept = it->second;
        if (kept.watch >= 0 && kept.view.stamp.device == view.stamp.device &&
            kept.view.stamp.inode == view.stamp.inode) {
            watch = kept.watch;
            before = kept.view;
            state.watched.erase(watch);
            kept.watch = -1;
        }
        Drop(it);
    }
    if (watch < 0) watch = WatchFolder(fd.get());
    // Who we are, asked for only when a status is taken or carried over.
    Ours credentials(fd.get());
    FreshStatuses taken;
    if (fresh == nullptr) fresh = &taken;
    const FolderView* last = before.table ? &before : nullptr;
    view.table = ReadTable(fd.get(), credentials, *fresh, last);
    if (!view.table) {
        UnwatchFolder(watch);
        return {};
    }
    if (watch >= 0) view.known = StartingStatuses(*view.table, last, credentials, *fresh);
    view.settled = StampSettled(view.stamp, readAt, state.settle);
    view.trusted = watch >= 0 || view.settled;
    if (!view.trusted) return view;

    if (state.kept.size() >= kKeptFolders) {
        auto oldest = std::min_element(
            state.kept.begin(), state.kept.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        Drop(oldest);
    }
    if (watch >= 0) view.generation = ++state.generations;
    state.kept[folder] = {view, ++state.uses, watch, false};
    if (watch >= 0) state.watched[watch] = folder;
    return view;
}

void ReadFolderWatches() {
    ApplyWatchEvents();
}

uint64_t WatchedGeneration(const std::string& folder) {
    const auto& kept = State().kept;
    auto it = kept.find(folder);
    if (it == kept.end() || it->second.watch < 0 || it->second.namesChanged) return 0;
    return it->second.view.generation;
}

void ForgetFolder(const std::string& folder) {
    auto& kept = State().kept;
    if (auto it = kept.find(folder); it != kept.end()) Drop(it);
}

void SetFolderSettleTime(std::chrono::nanoseconds settle) {
    State().settle = settle;
    DropAll();
}

std::chrono::nanoseconds FolderSettleTime() {
    return State().settle;
}

void ForgetAllFolders() {
    DropAll();
    ForgetResolutions();
}

uint64_t FolderReads() {
    return State().reads;
}

uint64_t EntryStatusCalls() {
    return State().entryStatusCalls;
}

void CountEntryStatusCalls(size_t calls) {
    State().entryStatusCalls += calls;
}

size_t WatchedFolders() {
    return State().watched.size();
}

void ForgetSweptStatuses(KnownStatuses& known) {
    size_t count = known.entries.size();
    if (count == 0) return;
    size_t share = std::min(count, std::max(kSweepLeast, count / kSweepShare));
    for (size_t i = 0; i < share; ++i) known.entries[(known.sweep + i) % count].known = false;
    known.sweep = (known.sweep + share) % count;
}

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) {
    auto view = ViewFolder(folder.string());
    if (!view.table) return {};
    return view.table->Entries();
}

} // namespace win16::dos
