// The name resolver: turns a DOS path into the host path it names.
//
// Accepted forms: "C:\A\B" (absolute), "C:A\B" (relative to C:'s current directory), "\A\B" (the
// current drive), "A\B" (the current directory), with "." and ".." components; repeated
// backslashes count as one. "." and ".." are applied to the names before anything is looked up,
// and ".." at a drive's root stays there, as DOS does at a root, so no path leaves its drive's
// folder. Each name is then matched against the entries of its host folder: the exact name first,
// then the name without regard to case (ASCII letters only; when several entries differ only in
// case, the first in sorted order wins), then a host program's name with ".EXE" added, then the
// short names of the folder's entries. Only "\" is a separator: a "/" or a volume name such as
// "SYS:" makes a NetWare path, "SERVER/SYS:A\B" or "SYS:A\B" on the default server, which the
// NetWare shell resolves to the server's SYS folder; a "/" inside a name below the volume names
// nothing, as the host would take it for more names.
//
// The host is asked as little as the answer allows. A path whose every name exists as it is
// spelt needs no lookup: one status call on the whole host path shows it. Otherwise the names are
// looked up in the folders' tables (folder_tables.cpp), one folder after the other, and the answer
// is remembered with the stamps of the folders where a name was matched other than exactly. The
// same path then costs one status call for each of those folders (and one on the whole path when
// its last name was spelt exactly); a folder whose stamp moved sends the path through the tables
// again. Answers that depend on execute bits (a program's ".EXE" name, its alias) are not
// remembered, as no folder stamp shows those change.
#include "dos/dos_internal.h"
#include "netware/shell.h"

#include <dos.h>

#include <algorithm>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>

namespace win16::dos {
namespace {

namespace fs = std::filesystem;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// How a name was found in a folder: its host name, whether it was spelt exactly so, and whether
// the answer may be remembered under the folder's stamp.
struct Found {
    std::string hostName;
    bool exact = false;
    bool rememberable = true;
};

// Whether a host entry is a host program now, by a fresh look at its status.
bool IsHostProgramNow(const fs::path& folder, const std::string& hostName) {
    struct stat status {};
    return ::stat((folder / hostName).c_str(), &status) == 0 &&
           IsHostProgramStatus(hostName, status);
}

bool EndsWithProgramExtension(std::string_view name) {
    return name.size() > kProgramExtension.size() &&
           EqualIgnoringCase(name.substr(name.size() - kProgramExtension.size()),
                             kProgramExtension);
}

enum class Outcome { Found, Missing, Stale };

// The entry of a folder that a DOS program means by `name`, as the folder's table has it. Stale
// when a fresh look at an entry shows an execute bit that the table does not know.
Outcome LookupName(const fs::path& folder, const FolderTable& table, std::string_view name,
                   Found& found) {
    if (const FolderEntry* entry = table.Named(name)) {
        found = {entry->hostName, true, true};
        return Outcome::Found;
    }
    if (const FolderEntry* entry = table.NamedIgnoringCase(name)) {
        found = {entry->hostName, false, true};
        return Outcome::Found;
    }
    // A host program's ".EXE" name ("claws-mail.exe") is the program itself.
    if (EndsWithProgramExtension(name)) {
        std::string_view program = name.substr(0, name.size() - kProgramExtension.size());
        if (program.find('.') == std::string_view::npos) {
            Found host;
            Outcome outcome = LookupName(folder, table, program, host);
            if (outcome == Outcome::Stale) return outcome;
            if (outcome == Outcome::Found && IsHostProgramNow(folder, host.hostName)) {
                found = {std::move(host.hostName), false, false};
                return Outcome::Found;
            }
        }
    }
    std::string shortName = CanonicalShortName(name);
    if (shortName.empty()) return Outcome::Missing;
    const FolderEntry* entry = table.WithShortName(shortName);
    if (entry == nullptr) {
        // A name that became a program since the folder was read has an alias the table lacks.
        return EndsWithProgramExtension(shortName) && shortName.find('~') != std::string::npos
                   ? Outcome::Stale
                   : Outcome::Missing;
    }
    // The aliases of programs, and what they push aside, depend on execute bits.
    if (entry->hostProgram && !IsHostProgramNow(folder, entry->hostName)) return Outcome::Stale;
    found = {entry->hostName, false, !entry->hostProgram};
    return Outcome::Found;
}

// A name that a new file may take: no wildcard and no control character.
bool CreatableName(std::string_view name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == '*' || c == '?') return false;
    return true;
}

// Splits the names of a path below its root, "." and ".." applied.
void AppendNames(std::string_view rest, std::vector<std::string>& names) {
    names.reserve(names.size() + static_cast<size_t>(std::count(rest.begin(), rest.end(), '\\')) +
                  1);
    while (!rest.empty()) {
        auto end = rest.find('\\');
        auto name = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.emplace_back(name);
    }
}

// A NetWare path: "SERVER/VOLUME:PATH" or "VOLUME:PATH" with a volume name of two or more
// characters (one would be a drive). The host folder of its volume, and the path below it; only
// the SYS volume of an attached, connected server is reachable.
struct NetWarePath {
    std::optional<fs::path> root;
    std::string_view rest;
};

std::optional<NetWarePath> AsNetWarePath(std::string_view dosPath) {
    auto slash = dosPath.find('/');
    auto backslash = dosPath.find('\\');
    std::string_view server;
    std::string_view volumePath = dosPath;
    if (slash != std::string_view::npos && slash < backslash) {
        server = dosPath.substr(0, slash);
        volumePath = dosPath.substr(slash + 1);
        if (server.empty()) return NetWarePath{};
    } else if (slash != std::string_view::npos) {
        return NetWarePath{}; // a "/" inside a DOS path names nothing
    }
    auto colon = volumePath.find(':');
    if (colon == std::string_view::npos || colon > volumePath.find('\\')) {
        if (server.empty()) return std::nullopt;
        return NetWarePath{};
    }
    if (server.empty() && colon < 2) return std::nullopt; // a drive letter
    std::string_view volume = volumePath.substr(0, colon);
    NetWarePath path;
    path.rest = volumePath.substr(colon + 1);
    if (volume.size() != 3 || Upper(volume[0]) != 'S' || Upper(volume[1]) != 'Y' ||
        Upper(volume[2]) != 'S' || path.rest.find(':') != std::string_view::npos)
        return path;
    path.root = netware::SysVolumeFolder(server);
    return path;
}

// What a resolution was made of: the folders where a name was matched other than exactly (or
// found missing), with their stamps, and whether the whole path must be looked at as well.
struct RememberedFolder {
    std::string folder;
    FolderStamp stamp;
    uint64_t generation = 0; // of the watch that vouched for its names, 0 for none
    bool settled = false;    // whether its stamp tells any later change
    bool exact = false;      // whether the name in it was found as it was spelt
};
struct Remembered {
    Resolved resolved;
    std::vector<RememberedFolder> folders; // each folder on the path, the drive's root first
    bool wholePath = false;
};

constexpr size_t kRememberedPaths = 256;

struct ResolverState {
    std::unordered_map<std::string, Remembered> remembered;
};

ResolverState& State() {
    static ResolverState state;
    return state;
}

std::string KeyOf(const ParsedPath& parsed, Lookup mode) {
    std::string key(1, mode == Lookup::Existing ? 'E' : 'C');
    key += parsed.root;
    for (const auto& name : parsed.names) {
        key += '\0';
        key += name;
    }
    return key;
}

void Remember(const ParsedPath& parsed, Lookup mode, Remembered remembered) {
    auto& kept = State().remembered;
    if (kept.size() >= kRememberedPaths) kept.clear();
    kept[KeyOf(parsed, mode)] = std::move(remembered);
}

} // namespace

std::optional<Resolved> ResolveThroughTables(const ParsedPath& parsed, Lookup mode) {
    Remembered memo;
    bool rememberable = true;
    Resolved& resolved = memo.resolved;
    resolved.drive = parsed.drive;
    resolved.names = parsed.names;
    std::vector<std::string>& names = resolved.names;
    fs::path host = parsed.root;
    for (size_t i = 0; i < names.size(); ++i) {
        bool last = i + 1 == names.size();
        std::string folder = host.string();
        FolderView view = ViewFolder(folder);
        Found found;
        Outcome outcome = Outcome::Missing;
        if (view.table) {
            outcome = LookupName(host, *view.table, names[i], found);
            if (outcome == Outcome::Stale) {
                ForgetFolder(folder);
                view = ViewFolder(folder);
                outcome =
                    view.table ? LookupName(host, *view.table, names[i], found) : Outcome::Missing;
                if (outcome == Outcome::Stale) outcome = Outcome::Missing;
            }
        } else {
            // A folder we may search but not list: only names spelt exactly are found.
            struct stat status {};
            if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
                return std::nullopt;
            rememberable = false;
            if (::stat((host / names[i]).c_str(), &status) == 0) {
                found = {names[i], true, false};
                outcome = Outcome::Found;
            }
        }
        if (outcome != Outcome::Found) {
            if (!last || mode != Lookup::Creatable || !CreatableName(names[i])) return std::nullopt;
            resolved.exists = false;
            // A missing ".EXE" name appears when an execute bit is set, which no stamp shows.
            if (EndsWithProgramExtension(names[i])) rememberable = false;
            // A folder whose names matter is checked by its watch or, failing that, its stamp.
            if (!view.settled && view.generation == 0) rememberable = false;
            memo.folders.push_back({folder, view.stamp, view.generation, view.settled, false});
            host /= names[i];
            break;
        }
        if (!found.rememberable) rememberable = false;
        if (!found.exact && !view.settled && view.generation == 0) rememberable = false;
        memo.folders.push_back(
            {std::move(folder), view.stamp, view.generation, view.settled, found.exact});
        memo.wholePath = found.exact && last;
        names[i] = std::move(found.hostName);
        host /= names[i];
        // Whether it is a folder shows when the next name is looked up in it.
    }
    resolved.host = std::move(host);
    if (rememberable) {
        Resolved answer = resolved;
        Remember(parsed, mode, std::move(memo));
        return answer;
    }
    return std::move(memo.resolved);
}

std::optional<ParsedPath> ParseDosPath(std::string_view dosPath) {
    if (dosPath.empty()) return std::nullopt;

    ParsedPath parsed;
    parsed.drive = CurrentDrive();
    if (auto netware = AsNetWarePath(dosPath)) {
        if (!netware->root) return std::nullopt;
        parsed.root = netware->root->native();
        AppendNames(netware->rest, parsed.names);
    } else {
        std::string_view rest = dosPath;
        if (rest.size() >= 2 && rest[1] == ':' && Upper(rest[0]) >= 'A' && Upper(rest[0]) <= 'Z') {
            parsed.drive = Upper(rest[0]) - 'A';
            rest.remove_prefix(2);
        } else if (rest.starts_with("\\\\")) {
            return std::nullopt; // network names (\\SERVER\SHARE) reach no host folder
        }
        if (rest.find(':') != std::string_view::npos) return std::nullopt;
        const fs::path* root = DriveRoot(parsed.drive);
        if (root == nullptr) return std::nullopt;
        parsed.root = root->native();
        if (rest.empty() || rest.front() != '\\') parsed.names = DriveDirectory(parsed.drive);
        AppendNames(rest, parsed.names);
    }
    for (const auto& name : parsed.names)
        if (name.find('/') != std::string::npos) return std::nullopt;
    return parsed;
}

std::string ExactHostPath(const ParsedPath& parsed) {
    size_t length = parsed.root.size();
    for (const auto& name : parsed.names) length += name.size() + 1;
    std::string host;
    host.reserve(length);
    host = parsed.root;
    for (const auto& name : parsed.names) {
        if (host.empty() || host.back() != '/') host += '/';
        host += name;
    }
    return host;
}

namespace {

// Whether a remembered answer still holds. A folder whose watch vouches for its names needs no
// look when its parent's watch vouches for the name it is found by; the first of a run of such
// folders needs one status call to show that its path still leads to it. A folder no watch
// vouches for is looked at when a name in it was matched other than exactly (its stamp must be
// as it was); one whose name was spelt exactly is left to the host, which looks it up itself.
bool StillHolds(const Remembered& memo) {
    std::vector<char> vouched(memo.folders.size());
    bool anyWatched = false;
    for (const auto& f : memo.folders) anyWatched = anyWatched || f.generation != 0;
    if (anyWatched) {
        ReadFolderWatches();
        for (size_t i = 0; i < memo.folders.size(); ++i) {
            const auto& f = memo.folders[i];
            vouched[i] = f.generation != 0 && WatchedGeneration(f.folder) == f.generation;
        }
    }
    struct stat status {};
    bool parentVouched = false;
    for (size_t i = 0; i < memo.folders.size(); ++i) {
        const auto& f = memo.folders[i];
        bool last = i + 1 == memo.folders.size();
        if (vouched[i] && parentVouched) continue;
        // An exact name in a folder that vouches for no folder after it is the host's to find.
        if (f.exact && !(vouched[i] && !last && vouched[i + 1])) {
            parentVouched = false;
            continue;
        }
        if (::stat(f.folder.c_str(), &status) != 0) return false;
        FolderStamp now = StampOf(status);
        if (vouched[i] ? now.device != f.stamp.device || now.inode != f.stamp.inode
                       : !f.settled || now != f.stamp)
            return false;
        parentVouched = vouched[i];
    }
    return !memo.wholePath || parentVouched || ::stat(memo.resolved.host.c_str(), &status) == 0;
}

} // namespace

std::optional<Resolved> RememberedResolution(const ParsedPath& parsed, Lookup mode) {
    auto& kept = State().remembered;
    if (kept.empty()) return std::nullopt;
    auto it = kept.find(KeyOf(parsed, mode));
    if (it == kept.end()) return std::nullopt;
    if (!StillHolds(it->second)) {
        kept.erase(it);
        return std::nullopt;
    }
    return it->second.resolved;
}

void ForgetResolutions() {
    State().remembered.clear();
}

std::optional<Resolved> Resolve(const ParsedPath& parsed, Lookup mode) {
    if (parsed.names.empty()) return Resolved{parsed.drive, {}, parsed.root, true};
    if (auto remembered = RememberedResolution(parsed, mode)) return remembered;
    std::string exact = ExactHostPath(parsed);
    struct stat status {};
    if (::stat(exact.c_str(), &status) == 0)
        return Resolved{parsed.drive, parsed.names, std::move(exact), true};
    return ResolveThroughTables(parsed, mode);
}

std::optional<Resolved> Resolve(std::string_view dosPath, Lookup mode) {
    auto parsed = ParseDosPath(dosPath);
    if (!parsed) return std::nullopt;
    return Resolve(*parsed, mode);
}

std::pair<std::string, std::string> SplitLastName(std::string_view dosPath) {
    auto cut = dosPath.find_last_of('\\');
    if (cut != std::string_view::npos)
        return {std::string(dosPath.substr(0, cut + 1)), std::string(dosPath.substr(cut + 1))};
    // "C:NAME", and a NetWare volume's "SYS:NAME".
    if (auto colon = dosPath.find_last_of(':'); colon != std::string_view::npos && colon >= 1)
        return {std::string(dosPath.substr(0, colon + 1)), std::string(dosPath.substr(colon + 1))};
    return {".", std::string(dosPath)};
}

unsigned MissingPathError(std::string_view dosPath) {
    auto folder = Resolve(SplitLastName(dosPath).first, Lookup::Existing);
    std::error_code ec;
    if (folder && fs::is_directory(folder->host, ec)) return DOSERR_FILE_NOT_FOUND;
    return DOSERR_PATH_NOT_FOUND;
}

std::optional<std::filesystem::path> DosToHost(std::string_view dosPath, Lookup mode) {
    auto resolved = Resolve(dosPath, mode);
    if (!resolved) return std::nullopt;
    return std::move(resolved->host);
}

} // namespace win16::dos
