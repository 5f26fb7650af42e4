// What the files of the DOS module share among themselves: the drive table, the resolver's
// detailed answer, folder listings with their short names, DOS wildcards, and the status of a host
// entry in DOS terms. The rest of the layer uses dos_namespace.h instead.
#pragma once

#include "dos/dos_namespace.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win16::dos {

// ---- Drives (drives.cpp)
// -------------------------------------------------------------------------

inline constexpr int kDriveCount = 26; // A: to Z:

// The host folder of a drive (0 = A:), or nullopt when the drive is not mapped.
std::optional<std::filesystem::path> DriveRoot(int drive);
// The current directory of a mapped drive, as the host names of its folders below the root.
const std::vector<std::string>& DriveDirectory(int drive);
void SetDriveDirectory(int drive, std::vector<std::string> names);
// The current drive (0 = A:).
int CurrentDrive();

// ---- Name resolver (name_resolver.cpp)
// -----------------------------------------------------------

// A DOS path resolved to the host: the drive, the host names of the folders below its root (the
// last one possibly missing under Lookup::Creatable), and the host path they make.
struct Resolved {
    int drive = 0;
    std::vector<std::string> names;
    std::filesystem::path host;
    bool exists = true;
};

std::optional<Resolved> Resolve(std::string_view dosPath, Lookup mode);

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
// under its name with ".EXE" added, so that DOS programs find it as a program.
struct FolderEntry {
    std::string hostName;
    std::string shortName;
    bool program = false;
};
// The entries of a host folder ("." and ".." left out), sorted by the names they are seen under,
// each with a short name that is unique in the folder. Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder);

// The ".EXE" name under which a host program is seen, for a host name that is one.
inline constexpr std::string_view kProgramExtension = ".EXE";
// Whether a host entry is a host program: a regular file (or a link to one) that someone may
// execute, whose name has no dot.
bool IsHostProgram(const std::filesystem::path& folder, std::string_view hostName);

// ---- Wildcards (wildcards.cpp)
// -------------------------------------------------------------------

// True when a DOS pattern (the last component of a search path) holds "*" or "?".
bool HasWildcards(std::string_view pattern);
// Whether an 8.3 short name matches a DOS pattern, as DOS's directory search decides.
bool MatchesPattern(std::string_view pattern, std::string_view shortName);

// ---- Status of a host entry (file_status.cpp)
// -----------------------------------------------------

struct EntryStatus {
    unsigned attrib = 0;
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};
// The DOS view of an existing host entry; nullopt when it cannot be examined. `hostName` decides
// whether the entry counts as hidden.
std::optional<EntryStatus> StatusOf(const std::filesystem::path& host, std::string_view hostName);

struct DosStamp {
    uint16_t date = 0;
    uint16_t time = 0;
};
// The DOS stamp of a host time (seconds since the epoch), in local time.
DosStamp ToDosStamp(int64_t secondsSinceEpoch);

} // namespace win16::dos
