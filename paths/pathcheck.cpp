// Path completion and the checks that the start-up and the Setup dialog run on the mail file, the
// mail reader and the sound files. Files are looked at only through the DOS services.
#include "paths/pathcheck.h"

#include "common/errorbox.h"
#include "common/settings.h"
#include "paths/findprogram.h"

#include <dos.h>

#include <cctype>
#include <cstdio>
#include <cstring>

BOOL CompletePathCut = FALSE;

namespace {

char completed[COMPLETE_MAX + 1];

BOOL IsDriveLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Whether `text` contains "SYS:" in any case.
BOOL HoldsNetWareVolume(LPCSTR text) {
    for (LPCSTR p = text; *p; ++p)
        if (std::toupper(static_cast<unsigned char>(p[0])) == 'S' &&
            std::toupper(static_cast<unsigned char>(p[1])) == 'Y' &&
            std::toupper(static_cast<unsigned char>(p[2])) == 'S' && p[3] == ':')
            return TRUE;
    return FALSE;
}

// Formats into the completion buffer and records whether the result was cut.
template <typename... Args> LPSTR Complete(LPCSTR format, Args... args) {
    int needed = std::snprintf(completed, sizeof completed, format, args...);
    CompletePathCut = needed < 0 || needed > COMPLETE_MAX;
    return completed;
}

// Whether `path` names an existing directory.
BOOL IsDirectory(LPCSTR path) {
    unsigned attrib = 0;
    return _dos_getfileattr(path, &attrib) == 0 && (attrib & _A_SUBDIR) != 0;
}

} // namespace

LPSTR CompletePath(LPCSTR path, LPCSTR defaultDir) {
    if (path == nullptr) path = "";
    if ((path[0] == '\\' && path[1] == '\\') || HoldsNetWareVolume(path) ||
        (IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\'))
        return Complete("%s", path);
    if (IsDriveLetter(path[0]) && path[1] == ':') {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        char directory[260];
        // A drive that is not there contributes its root, so that the directory check fails on
        // it and names it.
        if (_getdcwd(letter - 'A' + 1, directory, sizeof directory) == nullptr)
            std::snprintf(directory, sizeof directory, "%c:", letter);
        // A root contributes only its letter and colon, so that no backslash is doubled.
        size_t length = std::strlen(directory);
        if (length > 0 && directory[length - 1] == '\\') directory[length - 1] = 0;
        return Complete("%s\\%s", directory, path + 2);
    }
    if (path[0] == '\\') {
        unsigned drive = 0;
        _dos_getdrive(&drive);
        return Complete("%c:%s", static_cast<char>('A' + drive - 1), path);
    }
    return Complete("%s\\%s", defaultDir ? defaultDir : "", path);
}

BOOL CheckParentDirectory(LPCSTR path) {
    if (path == nullptr || path[0] == 0) return FALSE;
    if (std::strstr(path + 1, "\\\\") != nullptr) return FALSE;
    LPCSTR separator = nullptr;
    for (LPCSTR p = path; *p; ++p)
        if (*p == '\\' || *p == ':') separator = p;
    // A bare name lies in the current directory, which exists.
    if (separator == nullptr) return TRUE;
    char directory[COMPLETE_MAX + 1];
    size_t length = static_cast<size_t>(separator - path);
    // The directory part keeps the backslash of a root ("C:\NAME", "\NAME") and the colon of a
    // drive or volume's current directory ("C:NAME").
    if (*separator == ':' ||
        (*separator == '\\' && (length == 0 || (length == 2 && path[1] == ':'))))
        ++length;
    if (length > COMPLETE_MAX) return FALSE;
    std::memcpy(directory, path, length);
    directory[length] = 0;
    return IsDirectory(directory);
}

BOOL CheckMailFile(LPCSTR text) {
    // A NetWare path of the form SERVER/VOLUME:PATH is left to the NetWare shell.
    LPCSTR slash = std::strchr(text, '/');
    LPCSTR backslash = std::strchr(text, '\\');
    if (slash != nullptr && (backslash == nullptr || slash < backslash)) return TRUE;
    if (Settings.MessageSource != SourceDiskFile) return TRUE;
    // The mail file need not exist yet; its directory must.
    if (CheckParentDirectory(CompletePath(text, CurrentDir))) return TRUE;
    ErrorBox("Invalid name or path for mail file");
    return FALSE;
}

BOOL CheckMailReader(LPCSTR text) {
    // One "%s" may stand for the scan path; any other use of "%" is refused.
    LPCSTR percent = std::strchr(text, '%');
    if (percent != nullptr && (percent[1] != 's' || std::strchr(percent + 1, '%') != nullptr)) {
        ErrorBox("Invalid mail reader string");
        return FALSE;
    }
    // The program is the first word; a name too long for a path names no program.
    char program[COMPLETE_MAX + 1];
    size_t length = std::strcspn(text, " ");
    if (length <= COMPLETE_MAX) {
        std::memcpy(program, text, length);
        program[length] = 0;
        if (length == 0 || FindProgram(program)) return TRUE;
    }
    ErrorBox("Can't find mail reader in path");
    return FALSE;
}

BOOL CheckSoundFile(LPCSTR text) {
    unsigned attrib = 0;
    if (text != nullptr && text[0] != 0 && _dos_getfileattr(text, &attrib) == 0 &&
        (attrib & (_A_SUBDIR | _A_VOLID)) == 0)
        return TRUE;
    ErrorBox("Invalid sound file");
    return FALSE;
}
