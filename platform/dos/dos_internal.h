// What the files of the DOS module share among themselves: the drive table, the resolver's
// detailed answer, folder tables with their short names, DOS wildcards, and the status of a host
// entry in DOS terms. The rest of the layer uses dos_namespace.h instead.
#pragma once

#include "dos/dos_namespace.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace win16::dos {

// A host descriptor that closes itself.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    bool Close() {
        if (fd_ < 0) return true;
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// ---- Drives (drives.cpp)
// -------------------------------------------------------------------------

inline constexpr int kDriveCount = 26; // A: to Z:

// The host folder of a drive (0 = A:), or null when the drive is not mapped.
const std::filesystem::path* DriveRoot(int drive);
// The current directory of a mapped drive, as the host names of its folders below the root.
const std::vector<std::string>& DriveDirectory(int drive);
void SetDriveDirectory(int drive, std::vector<std::string> names);
// The current drive (0 = A:).
int CurrentDrive();

// ---- Name resolver (name_resolver.cpp)
// -----------------------------------------------------------

// A DOS path taken apart, before any host name is looked up: the drive, the host folder it starts
// from (a drive's or a NetWare volume's), and the names below it, "." and ".." applied and the
// current directory's names (already host names) first. Null when the path can name nothing.
struct ParsedPath {
    int drive = 0;
    std::string root; // a host path
    std::vector<std::string> names;
};
std::optional<ParsedPath> ParseDosPath(std::string_view dosPath);
// The host path the names make when each is taken exactly as given.
std::string ExactHostPath(const ParsedPath& parsed);

// A DOS path resolved to the host: the drive, the host names of the folders below its root (the
// last one possibly missing under Lookup::Creatable), and the host path they make.
struct Resolved {
    int drive = 0;
    std::vector<std::string> names;
    std::filesystem::path host;
    bool exists = true;
};

std::optional<Resolved> Resolve(std::string_view dosPath, Lookup mode);
std::optional<Resolved> Resolve(const ParsedPath& parsed, Lookup mode);
// How a remembered resolution answers, without looking at anything new: null when none is
// remembered or it may have gone stale. Costs one status call per folder whose name was matched
// other than exactly.
std::optional<Resolved> RememberedResolution(const ParsedPath& parsed, Lookup mode);
// The names looked up one folder after the other in the folders' tables, without first trying
// the exact spelling; the answer is remembered where it may be.
std::optional<Resolved> ResolveThroughTables(const ParsedPath& parsed, Lookup mode);
void ForgetResolutions();

// A DOS path cut before its last name: the folder part ("C:\MAIL\", "C:", "." when there is
// none) and the last name, which may be a pattern.
std::pair<std::string, std::string> SplitLastName(std::string_view dosPath);

// Why a DOS path did not resolve to an existing entry: DOSERR_FILE_NOT_FOUND when its folder
// exists, DOSERR_PATH_NOT_FOUND otherwise.
unsigned MissingPathError(std::string_view dosPath);

// ---- Short names (short_names.cpp)
// ---------------------------------------------------------------

// True when a name is a valid DOS 8.3 name (either case).
bool IsValidShortName(std::string_view name);
// The upper-case 8.3 form of a name typed by a DOS program ("mail." gives "MAIL"), or empty when
// it is no valid 8.3 name.
std::string CanonicalShortName(std::string_view name);
// The deterministic alias of a host name, with `salt` 0 for the first choice; a higher salt gives
// the next candidate when the first is taken in the same folder.
std::string ShortAlias(std::string_view hostName, unsigned salt = 0);

// One entry of a host folder with the short name that DOS programs see. A host program (a file
// with an execute bit and no extension) is listed twice: under its own name and, as `program`,
// under its name with ".EXE" added, so that DOS programs find it as a program. `hostProgram` tells
// that the host entry was taken for a host program when the folder was read.
struct FolderEntry {
    std::string hostName;
    std::string shortName;
    bool program = false;
    bool hostProgram = false;
    unsigned char type = 0; // the folder's own word on its kind (DT_REG, ...; 0: unknown)
    uint32_t listed = 0;    // its place in the host's listing when the folder was read
};
// Sorts the entries of one folder by the names they are seen under and gives each a short name
// that is unique in the folder.
void AssignShortNames(std::vector<FolderEntry>& entries);

// The ".EXE" name under which a host program is seen, for a host name that is one.
inline constexpr std::string_view kProgramExtension = ".EXE";
// Whether a host entry's status makes it a host program (`hostName` having no dot): a regular
// file, or a link to one, that someone may execute.
bool IsHostProgramStatus(std::string_view hostName, const struct stat& status);

// ---- What a search reports of an entry (file_status.cpp)
// -------------------------------------------------------

struct EntryStatus {
    unsigned attrib = 0;
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};
// Who we are, for telling which entries we may write to as the host's access check would.
struct Credentials {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups;
    bool readOnlyVolume = false;
    bool operator==(const Credentials&) const = default;
};

// ---- Folder tables (folder_tables.cpp)
// -------------------------------------------------------------

// The entries of a host folder as DOS programs see them, with the indexes the name lookups use.
class FolderTable {
  public:
    explicit FolderTable(std::vector<FolderEntry> entries);
    // Sorted by the names they are seen under, "." and ".." left out.
    const std::vector<FolderEntry>& Entries() const { return entries_; }
    // The entry (not a program's ".EXE" one) of exactly this host name.
    const FolderEntry* Named(std::string_view hostName) const;
    // The entry whose host name equals `name` without regard to case (ASCII letters only); of
    // several, the first in sorted order.
    const FolderEntry* NamedIgnoringCase(std::string_view name) const;
    // The entry of a short name (upper case, as CanonicalShortName gives it).
    const FolderEntry* WithShortName(std::string_view shortName) const;
    // The ".EXE" entry of a host program, by the program's host name.
    const FolderEntry* ProgramNamed(std::string_view hostName) const;
    size_t IndexOf(const FolderEntry* entry) const {
        return static_cast<size_t>(entry - entries_.data());
    }

  private:
    std::vector<FolderEntry> entries_;
    std::vector<uint32_t> byHost_;    // the entries that are not programs', by host name
    std::vector<uint32_t> byUpper_;   // the same, by host name without regard to case
    std::vector<uint32_t> byShort_;   // every entry, by short name
    std::vector<uint32_t> byProgram_; // the programs' entries, by host name
};

// What a folder's status says about its names: they have not changed while all of these stay.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t changed = 0;  // status change time, in nanoseconds
    int64_t modified = 0; // modification time, in nanoseconds
    bool operator==(const FolderStamp&) const = default;
};
FolderStamp StampOf(const struct stat& status);

// What a folder's watch vouches for about one of its entries: the status a search reports and
// whether it is a host program, as a fresh status call would give them.
struct KnownStatus {
    EntryStatus status;
    bool hostProgram = false;
    bool known = false;
    bool vouchable = false; // a plain file with no other name, whose changes a watch hears of
};
// What a search needs of an entry, from the entry's status.
KnownStatus SearchStatus(const FolderEntry& entry, const struct stat& status,
                         const Credentials& credentials);
// The statuses a watch keeps, in the order of the table's entries, with the credentials the
// read-only bits were decided under and where the next look at entries a watch cannot vouch for
// begins (see folder_tables.cpp).
struct KnownStatuses {
    std::vector<KnownStatus> entries;
    Credentials credentials;
    size_t sweep = 0;
};
// Forgets the next share of the known statuses in turn, so that a search asks the host about
// them afresh: what no watch can tell of (see folder_tables.cpp) is seen within a few searches.
void ForgetSweptStatuses(KnownStatuses& known);

// The table of a host folder and the stamp it was read under. `settled` tells that the stamp is
// old enough that no later change can leave it as it is; `trusted` that it is, or that the folder
// is watched. A table that is not trusted is read afresh on every use. `known` is there when the
// folder is watched, and `generation` then tells this reading of its names from any other.
struct FolderView {
    std::shared_ptr<const FolderTable> table;
    FolderStamp stamp;
    bool settled = false;
    bool trusted = false;
    std::shared_ptr<KnownStatuses> known;
    uint64_t generation = 0;
};
// The statuses that reading a folder took of its entries (those without a dot), as fresh as any
// taken just after, by the entries' places in the host's listing (FolderEntry::listed); empty
// when the folder was not read.
using FreshStatuses = std::vector<KnownStatus>;
// The table of a host folder, read afresh unless the remembered one is current; `folderFd` is an
// open descriptor of the folder, or -1 to reach it by its path. One status call when remembered.
// Null table when the path names no folder that can be read. When the folder is read and `fresh`
// is given, the statuses taken on the way are left there.
FolderView ViewFolder(const std::string& folder, int folderFd = -1, FreshStatuses* fresh = nullptr);
// Applies what the folders' watches have told since the last time.
void ReadFolderWatches();
// The generation of a watched folder's names as they stand (see FolderView), as of the last
// ReadFolderWatches; 0 when the folder's table is not kept, not watched, or its names changed.
uint64_t WatchedGeneration(const std::string& folder);
// Drops a remembered table that turned out stale in a way its stamp cannot show (an execute bit
// changed).
void ForgetFolder(const std::string& folder);
// Whether a folder's stamp, taken at `readAt`, is older than the time within which the host may
// give two changes the same stamp.
bool StampSettled(const FolderStamp& stamp, std::chrono::system_clock::time_point readAt,
                  std::chrono::nanoseconds settle);
// How long a folder's stamp must lie in the past before a table read under it is trusted; tests
// shorten it.
void SetFolderSettleTime(std::chrono::nanoseconds settle);
std::chrono::nanoseconds FolderSettleTime();
// Forgets every kept table and every remembered resolution, as a process starting anew.
void ForgetAllFolders();
// How many times a folder's entries have been read from the host, how many status calls searches
// have made on entries, and how many folders are watched now.
uint64_t FolderReads();
uint64_t EntryStatusCalls();
void CountEntryStatusCalls(size_t calls);
size_t WatchedFolders();

// Runs `work(from, to)` over [0, count), split among a few threads when there is much to do: the
// host answers a status call in a microsecond or two, and ten thousand of them one after the
// other would hold up a poll.
void InParts(size_t count, const std::function<void(size_t from, size_t to)>& work);

// ---- Folder watches (folder_watches.cpp)
// ---------------------------------------------------------------

// Whether every change to a folder on a file system of this type (statfs's f_type) reaches this
// host's change notification: true for the local disk and memory file systems only.
bool WatchableFileSystem(int64_t fileSystemType);
// What the host told of a watched folder: the watch, what happened (inotify's IN_ bits) and the
// name of the entry it happened to, empty for the folder itself.
struct WatchEvent {
    int watch = -1;
    uint32_t what = 0;
    std::string_view name;
};
// Starts watching the folder open as `folderFd`: the watch, or -1 when it is not watched (watching
// is off, the file system is not one whose changes all reach us, no watch can be had, or the
// folder is watched already under another path).
int WatchFolder(int folderFd);
void UnwatchFolder(int watch);
// Hands every event queued since the last call to `handle`, without waiting. False when some were
// lost (the host's queue overflowed), so that nothing the watches vouched for may be trusted.
bool ReadWatchEvents(const std::function<void(const WatchEvent&)>& handle);
// Turns watching off or on; every kept table is forgotten. Tests use it to see the stamp rule on
// a local folder.
void SetFolderWatching(bool on);
bool FolderWatching();

// The entries of a host folder, as its table has them. Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder);

// ---- Files opened ahead (ready_files.cpp)
// ------------------------------------------------------------

// Tells that a search has just begun: its number, its host folder when it is a wildcard search of
// a watched folder whose files the program may then read one after the other (empty otherwise),
// and how many matches it has. Whatever was opened ahead for an earlier search is let go.
void NoteSearch(uint32_t search, const std::string& folder, size_t matches);
// The host names of a live search's matches, in order; false when the search has ended.
bool SearchHostNames(uint32_t search, std::vector<std::string>& names);
// A descriptor for reading `hostPath` (O_RDONLY, O_NONBLOCK), opened ahead and as an open of it
// now would give it, with the file's size; -1 when none is ready, and the caller opens the path.
int TakeReadyFile(const std::string& hostPath, int64_t& size);
// Hands a descriptor that was only read to the workers to close; false when none runs, and the
// caller closes it.
bool CloseLater(int fd);
// Lets go of everything opened ahead, waits until the workers have closed it and ended, and
// closes the watches.
void ReleaseReadyFiles();

// ---- Wildcards (wildcards.cpp)
// -------------------------------------------------------------------

// True when a DOS pattern (the last component of a search path) holds "*" or "?".
bool HasWildcards(std::string_view pattern);
// Whether an 8.3 short name matches a DOS pattern, as DOS's directory search decides.
bool MatchesPattern(std::string_view pattern, std::string_view shortName);
// A pattern laid out once for matching many names.
class DosPattern {
  public:
    explicit DosPattern(std::string_view pattern);
    bool Matches(std::string_view shortName) const;

  private:
    std::array<char, 11> fields_; // the name and extension fields of a directory entry
    bool everything_ = false;     // every field is "?", as in "*.*"
};
// Whether a pattern's extension field lets names with this extension through, whatever the name.
bool PatternAllowsExtension(std::string_view pattern, std::string_view extension);

// ---- Status of a host entry (file_status.cpp)
// -----------------------------------------------------

// Ours, with `readOnlyVolume` set from the file system holding `folderFd` (or -1: none is).
Credentials OurCredentials(int folderFd);
// The DOS view of a host entry from its status. `hostName` decides whether it counts as hidden.
EntryStatus StatusFromHost(const struct stat& status, std::string_view hostName,
                           const Credentials& credentials);
// The DOS view of an existing host entry; nullopt when it cannot be examined.
std::optional<EntryStatus> StatusOf(const std::filesystem::path& host, std::string_view hostName);

struct DosStamp {
    uint16_t date = 0;
    uint16_t time = 0;
};
// The DOS stamp of a host time (seconds since the epoch), in local time.
DosStamp ToDosStamp(int64_t secondsSinceEpoch);

} // namespace win16::dos
