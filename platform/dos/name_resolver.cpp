// The name resolver: turns a DOS path into the host path it names.
//
// Accepted forms: "C:\A\B" (absolute), "C:A\B" (relative to C:'s current directory), "\A\B" (the
// current drive), "A\B" (the current directory), with "." and ".." components; repeated
// backslashes count as one. "." and ".." are applied to the names before anything is looked up,
// and ".." at a drive's root stays there, as DOS does at a root, so no path leaves its drive's
// folder. Each name is then matched against the entries of its host folder: the exact name first,
// then the name without regard to case (ASCII letters only; when several entries differ only in
// case, the first in sorted order wins), then a host program's name with ".EXE" added, then the
// short names of the folder's entries. Only "\" is
// a separator: a "/" or a volume name such as "SYS:" makes a NetWare path, "SERVER/SYS:A\B" or
// "SYS:A\B" on the default server, which the NetWare shell resolves to the server's SYS folder.
#include "dos/dos_internal.h"
#include "netware/shell.h"

#include <dos.h>

#include <system_error>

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

// The host name of the entry of `folder` that a DOS program means by `name`.
std::optional<std::string> LookupName(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    if (fs::exists(folder / std::string(name), ec)) return std::string(name);
    // Without regard to case: the first in sorted order, so no sorted listing is needed.
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (EqualIgnoringCase(entry, name) && (!found || entry < *found)) found = std::move(entry);
    }
    if (found) return found;
    // A host program's ".EXE" name ("claws-mail.exe") is the program itself.
    if (name.size() > kProgramExtension.size() &&
        EqualIgnoringCase(name.substr(name.size() - kProgramExtension.size()), kProgramExtension)) {
        std::string_view program = name.substr(0, name.size() - kProgramExtension.size());
        if (program.find('.') == std::string_view::npos) {
            auto host = LookupName(folder, program);
            if (host && IsHostProgram(folder, *host)) return host;
        }
    }
    std::string shortName = CanonicalShortName(name);
    if (!shortName.empty())
        for (auto& entry : ListFolder(folder))
            if (entry.shortName == shortName) return std::move(entry.hostName);
    return std::nullopt;
}

// A name that a new file may take: no wildcard and no control character.
bool CreatableName(std::string_view name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == '*' || c == '?') return false;
    return true;
}

// Splits the names of a path below its root, "." and ".." applied.
void AppendNames(std::string_view rest, std::vector<std::string>& names) {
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

} // namespace

std::optional<Resolved> Resolve(std::string_view dosPath, Lookup mode) {
    if (dosPath.empty()) return std::nullopt;

    Resolved resolved;
    resolved.drive = CurrentDrive();
    std::optional<fs::path> root;
    // The names to look up, the current directory's (already host names) first.
    std::vector<std::string> names;
    if (auto netware = AsNetWarePath(dosPath)) {
        if (!netware->root) return std::nullopt;
        root = std::move(netware->root);
        AppendNames(netware->rest, names);
    } else {
        std::string_view rest = dosPath;
        if (rest.size() >= 2 && rest[1] == ':' && Upper(rest[0]) >= 'A' && Upper(rest[0]) <= 'Z') {
            resolved.drive = Upper(rest[0]) - 'A';
            rest.remove_prefix(2);
        } else if (rest.starts_with("\\\\")) {
            return std::nullopt; // network names (\\SERVER\SHARE) reach no host folder
        }
        if (rest.find(':') != std::string_view::npos) return std::nullopt;
        root = DriveRoot(resolved.drive);
        if (!root) return std::nullopt;
        if (rest.empty() || rest.front() != '\\') names = DriveDirectory(resolved.drive);
        AppendNames(rest, names);
    }

    fs::path host = *root;
    std::error_code ec;
    for (size_t i = 0; i < names.size(); ++i) {
        bool last = i + 1 == names.size();
        auto found = LookupName(host, names[i]);
        if (!found) {
            if (!last || mode != Lookup::Creatable || !CreatableName(names[i])) return std::nullopt;
            resolved.exists = false;
            host /= names[i];
            break;
        }
        names[i] = *found;
        host /= *found;
        if (!last && !fs::is_directory(host, ec)) return std::nullopt;
    }
    resolved.names = std::move(names);
    resolved.host = std::move(host);
    return resolved;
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
