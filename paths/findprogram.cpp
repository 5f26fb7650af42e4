// FindProgram: a name with a drive or directory is looked for only where it says; a bare name in
// the current directory, the Windows directory, the system directory, the program's own directory
// and then along the PATH.
//
// The PATH value is taken up to 127 characters; a directory cut by that limit is not tried, since
// it would name some other directory.
#include "paths/findprogram.h"

#include "common/program.h"

#include "common/settings.h"
#include "paths/pathcheck.h"

#include <dos.h>

#include <cstdio>
#include <cstring>

namespace {

const int PathValueMax = 127;

// Whether `path` names an existing file (not a directory).
BOOL FileExists(LPCSTR path) {
    unsigned attrib = 0;
    return _dos_getfileattr(path, &attrib) == 0 && (attrib & (_A_SUBDIR | _A_VOLID)) == 0;
}

// Tries `file` in `directory` (one trailing backslash dropped), as written when it has an
// extension, else with each program extension in turn. A directory ending in a colon is a
// drive's or volume's current directory and takes the file name directly.
BOOL TryDirectory(LPCSTR directory, int directoryLength, LPCSTR file, BOOL hasExtension) {
    static const char* const extensions[] = {".EXE", ".COM", ".PIF", ".BAT"};
    if (directoryLength > 0 && directory[directoryLength - 1] == '\\') --directoryLength;
    LPCSTR separator = directoryLength > 0 && directory[directoryLength - 1] == ':' ? "" : "\\";
    char candidate[COMPLETE_MAX * 2 + 8];
    if (hasExtension) {
        std::snprintf(candidate, sizeof candidate, "%.*s%s%s", directoryLength, directory,
                      separator, file);
        return FileExists(candidate);
    }
    for (LPCSTR extension : extensions) {
        std::snprintf(candidate, sizeof candidate, "%.*s%s%s%s", directoryLength, directory,
                      separator, file, extension);
        if (FileExists(candidate)) return TRUE;
    }
    return FALSE;
}

BOOL TryDirectory(LPCSTR directory, LPCSTR file, BOOL hasExtension) {
    return TryDirectory(directory, static_cast<int>(std::strlen(directory)), file, hasExtension);
}

// The directory part of a full file name: everything before its last backslash, or up to and
// including its last colon.
int DirectoryLength(LPCSTR path, LPCSTR* file) {
    LPCSTR separator = nullptr;
    for (LPCSTR p = path; *p; ++p)
        if (*p == '\\' || *p == ':') separator = p;
    if (separator == nullptr) {
        *file = path;
        return 0;
    }
    *file = separator + 1;
    return static_cast<int>(separator - path) + (*separator == ':' ? 1 : 0);
}

} // namespace

BOOL FindProgram(LPCSTR name) {
    if (name == nullptr || name[0] == 0) return FALSE;
    BOOL hasExtension = std::strchr(name, '.') != nullptr;

    if (std::strchr(name, ':') != nullptr || std::strchr(name, '\\') != nullptr) {
        LPSTR full = CompletePath(name, CurrentDir);
        if (CompletePathCut) return FALSE;
        LPCSTR file = nullptr;
        int length = DirectoryLength(full, &file);
        return TryDirectory(full, length, file, hasExtension);
    }

    if (TryDirectory(CurrentDir, name, hasExtension)) return TRUE;
    char directory[COMPLETE_MAX + 1];
    if (GetWindowsDirectory(directory, sizeof directory) != 0 &&
        TryDirectory(directory, name, hasExtension))
        return TRUE;
    if (GetSystemDirectory(directory, sizeof directory) != 0 &&
        TryDirectory(directory, name, hasExtension))
        return TRUE;
    if (GetModuleFileName(ProgramInstance, directory, sizeof directory) != 0) {
        LPCSTR file = nullptr;
        int length = DirectoryLength(directory, &file);
        if (TryDirectory(directory, length, name, hasExtension)) return TRUE;
    }

    LPCSTR path = _dos_getenv("PATH");
    if (path == nullptr) return FALSE;
    char list[PathValueMax + 1];
    size_t listLength = std::strlen(path);
    BOOL listCut = listLength > static_cast<size_t>(PathValueMax);
    if (listCut) listLength = PathValueMax;
    std::memcpy(list, path, listLength);
    list[listLength] = 0;
    for (LPSTR entry = list; *entry;) {
        LPSTR end = std::strchr(entry, ';');
        BOOL last = end == nullptr;
        if (last) end = entry + std::strlen(entry);
        if (last && listCut) break;
        int length = static_cast<int>(end - entry);
        if (length > 0 && TryDirectory(entry, length, name, hasExtension)) return TRUE;
        if (last) break;
        entry = end + 1;
    }
    return FALSE;
}
