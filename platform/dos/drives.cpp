// Drives and current directories: the drive table that POSTLET_DRIVES sets up, the current drive,
// the current directory of every drive, and the DOS form of host paths.
//
// A mapping is "L=/host/folder" (the letter in either case), entries separated by ";"; a later
// entry for the same letter replaces an earlier one, and an entry that is malformed or names no
// existing host folder is ignored with a line on stderr. Z: is / unless an entry maps it. At start
// the current drive is the one whose folder is the longest prefix of the host's current directory
// (when two drives map the same folder, the earlier letter wins), with the rest of that directory
// as its current directory; every other drive starts at its root. Z: reaches every host path while
// it maps /; when the host directory is reachable through no drive, the first mapped drive is
// current, at its root. Paths keep the case of the host's own names: Linux names are
// case-sensitive and users recognise them that way.
#include "dos/dos_internal.h"

#include <dos.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace win16::dos {
namespace {

namespace fs = std::filesystem;

struct Drive {
    bool mapped = false;
    fs::path root;                       // the host folder, symbolic links resolved
    std::vector<std::string> rootNames;  // its names below /
    std::vector<std::string> givenNames; // the folder's names as the mapping wrote them
    std::vector<std::string> directory;  // the current directory below the root
};

struct DriveState {
    std::array<Drive, kDriveCount> drives;
    int current = kDriveCount - 1;
};

// The names of an absolute host path below /, "." and ".." applied.
std::vector<std::string> NamesOf(const fs::path& absolute) {
    std::vector<std::string> names;
    for (const auto& part : absolute.lexically_normal().relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(std::move(name));
    }
    return names;
}

bool StartsWith(const std::vector<std::string>& names, const std::vector<std::string>& prefix) {
    if (prefix.size() > names.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (names[i] != prefix[i]) return false;
    return true;
}

struct Reach {
    int drive = 0;
    std::vector<std::string> rest;
};

// The drive that reaches an absolute host path through the longest folder, trying the path as
// written and with its symbolic links resolved, against each folder as mapped and as resolved.
std::optional<Reach> BestReach(const DriveState& state, const fs::path& absolute) {
    std::vector<std::vector<std::string>> forms{NamesOf(absolute)};
    std::error_code ec;
    auto canonical = fs::weakly_canonical(absolute, ec);
    if (!ec) forms.push_back(NamesOf(canonical));

    std::optional<Reach> best;
    size_t bestLength = 0;
    for (int d = 0; d < kDriveCount; ++d) {
        const Drive& drive = state.drives[d];
        if (!drive.mapped) continue;
        for (const auto* root : {&drive.givenNames, &drive.rootNames}) {
            for (const auto& names : forms) {
                if (!StartsWith(names, *root)) continue;
                if (best && root->size() <= bestLength) continue;
                bestLength = root->size();
                best = Reach{d, {names.begin() + static_cast<long>(root->size()), names.end()}};
            }
        }
    }
    return best;
}

bool MapDrive(DriveState& state, int drive, const fs::path& folder, std::string* why) {
    std::error_code ec;
    auto root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        *why = "no such folder";
        return false;
    }
    Drive& d = state.drives[drive];
    d.mapped = true;
    d.root = root;
    d.rootNames = NamesOf(root);
    d.givenNames = NamesOf(folder);
    d.directory.clear();
    return true;
}

void MapEntry(DriveState& state, std::string_view entry) {
    std::string why = "expected L=/folder";
    bool ok = false;
    if (entry.size() >= 3 && entry[1] == '=' &&
        std::isalpha(static_cast<unsigned char>(entry[0])) &&
        static_cast<unsigned char>(entry[0]) < 0x80) {
        fs::path folder{std::string(entry.substr(2))};
        if (folder.is_absolute()) {
            int drive = std::toupper(static_cast<unsigned char>(entry[0])) - 'A';
            ok = MapDrive(state, drive, folder, &why);
        } else {
            why = "the folder must be an absolute path";
        }
    }
    if (!ok)
        std::fprintf(stderr, "postlet: POSTLET_DRIVES: ignoring \"%.*s\" (%s)\n",
                     static_cast<int>(entry.size()), entry.data(), why.c_str());
}

DriveState BuildDrives() {
    DriveState state;
    std::string unused;
    MapDrive(state, kDriveCount - 1, "/", &unused);
    if (const char* spec = std::getenv("POSTLET_DRIVES")) {
        std::string_view rest = spec;
        while (!rest.empty()) {
            auto end = rest.find(';');
            auto entry = rest.substr(0, end);
            if (!entry.empty()) MapEntry(state, entry);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }

    std::error_code ec;
    auto cwd = fs::current_path(ec);
    std::optional<Reach> reach;
    if (!ec) reach = BestReach(state, cwd);
    if (reach) {
        state.current = reach->drive;
        state.drives[reach->drive].directory = std::move(reach->rest);
    } else {
        for (int d = 0; d < kDriveCount; ++d)
            if (state.drives[d].mapped) {
                state.current = d;
                break;
            }
    }
    return state;
}

DriveState& State() {
    static DriveState state = BuildDrives();
    return state;
}

std::string Letter(int drive) {
    return std::string(1, static_cast<char>('A' + drive)) + ":";
}

// The DOS form of a drive's folder: "C:\" for the root, "C:\DIR\SUB" below it. A host name that
// holds a backslash could not be read back, so it is shown by its short name.
std::string DosForm(int drive, const std::vector<std::string>& names) {
    std::string out = Letter(drive) + "\\";
    fs::path folder = *DriveRoot(drive);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += '\\';
        const std::string& name = names[i];
        if (name.find('\\') == std::string::npos) {
            out += name;
        } else {
            std::string shortName = ShortAlias(name);
            for (const auto& entry : ListFolder(folder))
                if (entry.hostName == name) shortName = entry.shortName;
            out += shortName;
        }
        folder /= name;
    }
    return out;
}

bool Mapped(int drive) {
    return drive >= 0 && drive < kDriveCount && State().drives[drive].mapped;
}

} // namespace

const std::filesystem::path* DriveRoot(int drive) {
    if (!Mapped(drive)) return nullptr;
    return &State().drives[drive].root;
}

const std::vector<std::string>& DriveDirectory(int drive) {
    return State().drives[drive].directory;
}

void SetDriveDirectory(int drive, std::vector<std::string> names) {
    if (Mapped(drive)) State().drives[drive].directory = std::move(names);
}

int CurrentDrive() {
    return State().current;
}

void InitDrives() {
    State() = BuildDrives();
}

std::string HostToDos(const std::filesystem::path& host) {
    if (host.empty()) return {};
    std::error_code ec;
    auto absolute = fs::absolute(host, ec);
    if (ec) return {};
    auto reach = BestReach(State(), absolute);
    if (!reach) return {};
    return DosForm(reach->drive, reach->rest);
}

} // namespace win16::dos

using namespace win16::dos;

void _dos_getdrive(unsigned* drive) {
    if (drive != nullptr) *drive = static_cast<unsigned>(CurrentDrive() + 1);
}

// As in DOS, *drives is the number of drive letters (the last one, Z:) whether the change was
// made or not; an unmapped drive leaves the current drive as it was.
unsigned _dos_setdrive(unsigned drive, unsigned* drives) {
    if (drives != nullptr) *drives = kDriveCount;
    int index = static_cast<int>(drive) - 1;
    if (drive < 1 || drive > kDriveCount || !Mapped(index)) return DOSERR_INVALID_DRIVE;
    State().current = index;
    return 0;
}

// The run-time library of old would allocate a buffer when given none; here a buffer is required.
char* _getdcwd(int drive, char* buffer, int size) {
    int index = drive == 0 ? CurrentDrive() : drive - 1;
    if (buffer == nullptr || size <= 0 || !Mapped(index)) return nullptr;
    std::string text = DosForm(index, State().drives[index].directory);
    if (text.size() + 1 > static_cast<size_t>(size)) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// As DOS does, this changes the current directory of the drive that the path names and leaves
// the current drive alone. The host process keeps its own working directory.
int _chdir(const char* path) {
    if (path == nullptr) return -1;
    auto resolved = Resolve(path, Lookup::Existing);
    std::error_code ec;
    if (!resolved || !fs::is_directory(resolved->host, ec)) return -1;
    SetDriveDirectory(resolved->drive, std::move(resolved->names));
    return 0;
}
