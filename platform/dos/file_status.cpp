// File status in DOS terms: attributes, sizes and date/time stamps of host entries, and deleting
// files.
//
// Attributes: _A_SUBDIR for folders, _A_ARCH for regular files, _A_SYSTEM for everything else
// (devices, pipes, sockets: a search for normal files then never hands one to a program that
// would hang reading it), _A_HIDDEN for names that begin with a dot, and _A_RDONLY when we may not
// write to the entry. Sizes above 4 GB saturate at 0xFFFFFFFF; folders have size 0. Stamps are
// the modification time in local time; times before 1980 show as 1980-01-01 00:00:00 and times
// after 2107 as 2107-12-31 23:59:58, the ends of what a DOS stamp can hold.
#include "dos/dos_internal.h"

#include <dos.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace win16::dos {

namespace {

constexpr DosStamp kFirst{(1 << 5) | 1, 0};
constexpr DosStamp kLast{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};

DosStamp LocalStamp(const std::tm& local) {
    int year = local.tm_year + 1900;
    if (year < 1980) return kFirst;
    if (year > 2107) return kLast;
    int second = std::min(local.tm_sec, 59);
    DosStamp stamp;
    stamp.date =
        static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    stamp.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
    return stamp;
}

} // namespace

DosStamp ToDosStamp(int64_t secondsSinceEpoch) {
    // Files written together share their second, and each conversion to local time takes the C
    // library's time zone lock, for which the status workers would queue: each thread remembers
    // its last answer, with the zone it was made in (tzset changes these).
    struct Last {
        int64_t second = INT64_MIN;
        long zone = 0;
        const char* names[2] = {nullptr, nullptr};
        DosStamp stamp;
    };
    thread_local Last last;
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (secondsSinceEpoch == last.second && last.zone == ::timezone &&
        last.names[0] == ::tzname[0] && last.names[1] == ::tzname[1])
        return last.stamp;
    if (localtime_r(&t, &local) == nullptr) return secondsSinceEpoch < 0 ? kFirst : kLast;
    last = {secondsSinceEpoch, ::timezone, {::tzname[0], ::tzname[1]}, LocalStamp(local)};
    return last.stamp;
}

Credentials OurCredentials(int folderFd) {
    Credentials credentials;
    credentials.user = ::getuid();
    credentials.group = ::getgid();
    if (credentials.user != 0) {
        int count = ::getgroups(0, nullptr);
        if (count > 0) {
            credentials.groups.resize(static_cast<size_t>(count));
            count = ::getgroups(count, credentials.groups.data());
            credentials.groups.resize(static_cast<size_t>(std::max(count, 0)));
        }
    }
    struct statvfs volume {};
    credentials.readOnlyVolume =
        folderFd >= 0 && ::fstatvfs(folderFd, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
    return credentials;
}

namespace {

// Whether we may write to an entry, as the host's access check decides from the mode bits: the
// owner's bits for its owner, the group's for its group, the others' for everyone else, and
// everything for root unless the volume is read-only.
bool Writable(const struct stat& status, const Credentials& credentials) {
    if (credentials.readOnlyVolume) return false;
    if (credentials.user == 0) return true;
    if (status.st_uid == credentials.user) return (status.st_mode & S_IWUSR) != 0;
    bool inGroup = status.st_gid == credentials.group ||
                   std::find(credentials.groups.begin(), credentials.groups.end(), status.st_gid) !=
                       credentials.groups.end();
    if (inGroup) return (status.st_mode & S_IWGRP) != 0;
    return (status.st_mode & S_IWOTH) != 0;
}

EntryStatus DosView(const struct stat& st, std::string_view hostName, bool writable) {
    EntryStatus status;
    if (S_ISDIR(st.st_mode))
        status.attrib |= _A_SUBDIR;
    else if (S_ISREG(st.st_mode))
        status.attrib |= _A_ARCH;
    else
        status.attrib |= _A_SYSTEM;
    if (hostName.starts_with('.')) status.attrib |= _A_HIDDEN;
    if (!writable) status.attrib |= _A_RDONLY;
    if (!S_ISDIR(st.st_mode))
        status.size = static_cast<uint32_t>(
            std::min<uint64_t>(static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), 0xFFFFFFFFu));
    DosStamp stamp = ToDosStamp(st.st_mtime);
    status.date = stamp.date;
    status.time = stamp.time;
    return status;
}

} // namespace

EntryStatus StatusFromHost(const struct stat& status, std::string_view hostName,
                           const Credentials& credentials) {
    return DosView(status, hostName, Writable(status, credentials));
}

KnownStatus SearchStatus(const FolderEntry& entry, const struct stat& status,
                         const Credentials& credentials) {
    KnownStatus known;
    known.status = StatusFromHost(status, entry.hostName, credentials);
    known.hostProgram = IsHostProgramStatus(entry.hostName, status);
    known.known = true;
    // A sub-folder's times move with what happens inside it, a link's with its target, and a file
    // with another name may be written through that one: no watch on this folder hears of those.
    known.vouchable =
        entry.type == DT_REG && !entry.program && S_ISREG(status.st_mode) && status.st_nlink == 1;
    return known;
}

// One entry alone asks the host's own access check, which knows more (access lists, immutable
// files) than the mode bits that a search of a whole folder goes by.
std::optional<EntryStatus> StatusOf(const std::filesystem::path& host, std::string_view hostName) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    return DosView(st, hostName, ::access(host.c_str(), W_OK) == 0);
}

namespace {

std::string_view LastName(const Resolved& resolved) {
    return resolved.names.empty() ? std::string_view{} : std::string_view(resolved.names.back());
}

// The status of the entry a DOS path names, or the DOS error that explains its absence.
unsigned StatusOfPath(const char* path, EntryStatus* status, Resolved* resolved = nullptr) {
    if (path == nullptr) return DOSERR_PATH_NOT_FOUND;
    auto found = Resolve(path, Lookup::Existing);
    if (!found) return MissingPathError(path);
    auto entry = StatusOf(found->host, LastName(*found));
    if (!entry) return DOSERR_FILE_NOT_FOUND;
    *status = *entry;
    if (resolved != nullptr) *resolved = std::move(*found);
    return 0;
}

} // namespace
} // namespace win16::dos

using namespace win16::dos;

unsigned _dos_getfileattr(const char* path, unsigned* attrib) {
    EntryStatus status;
    unsigned error = StatusOfPath(path, &status);
    if (error == 0 && attrib != nullptr) *attrib = status.attrib;
    return error;
}

unsigned _dos_getfileinfo(const char* path, uint32_t* size, uint16_t* date, uint16_t* time) {
    EntryStatus status;
    unsigned error = StatusOfPath(path, &status);
    if (error != 0) return error;
    if (size != nullptr) *size = status.size;
    if (date != nullptr) *date = status.date;
    if (time != nullptr) *time = status.time;
    return 0;
}

// DOS refuses to delete folders and read-only files with "access denied"; a file we may not
// write to counts as read-only here, as _dos_getfileattr reports it.
unsigned _dos_unlink(const char* path) {
    EntryStatus status;
    Resolved resolved;
    unsigned error = StatusOfPath(path, &status, &resolved);
    if (error != 0) return error;
    if (status.attrib & (_A_SUBDIR | _A_RDONLY)) return DOSERR_ACCESS_DENIED;
    if (::unlink(resolved.host.c_str()) != 0)
        return errno == ENOENT ? DOSERR_FILE_NOT_FOUND : DOSERR_ACCESS_DENIED;
    return 0;
}
