// Choosing the configuration file: the first word of the command line, or POSTLET.INI in the
// current directory. The name must be a DOS file name with the extension ".INI" or none, in a
// directory that exists.
#include "app/configfile.h"
#include "common/errorbox.h"
#include "paths/pathcheck.h"

#include <dos.h>

#include <cstdio>
#include <cstring>

namespace {

// Shows one of the three refusals: the reason, an empty line and what was refused.
void Refuse(LPCSTR reason, LPCSTR what, BOOL quoted) {
    char message[256];
    std::snprintf(message, sizeof message, quoted ? "%s\n\n\"%s\"" : "%s\n\n%s", reason, what);
    ErrorBox(message);
}

void RefuseName(LPCSTR name) {
    Refuse("Invalid configuration filename:", name, TRUE);
}

// The directory shown when the configuration file's directory is missing: the path up to its
// last backslash, keeping the backslash of a root ("C:\").
void RefuseDirectory(LPCSTR path) {
    char directory[128];
    LPCSTR backslash = std::strrchr(path, '\\');
    size_t length =
        backslash != nullptr ? static_cast<size_t>(backslash - path) : std::strlen(path);
    if (backslash != nullptr && length == 2 && path[1] == ':') ++length;
    if (length >= sizeof directory) length = sizeof directory - 1;
    std::memcpy(directory, path, length);
    directory[length] = 0;
    Refuse("Invalid drive or directory for configuration file:", directory, TRUE);
}

} // namespace

// A current directory that cannot be had, or that is too long to hold, leaves the current drive's
// root instead, so that relative names still land on a real directory.
void GetCurrentDir() {
    if (_getdcwd(0, CurrentDir, sizeof CurrentDir) == nullptr) {
        unsigned drive = 0;
        _dos_getdrive(&drive);
        std::snprintf(CurrentDir, sizeof CurrentDir, "%c:", static_cast<char>('A' + drive - 1));
        return;
    }
    // The root is held as its letter and colon, so that "%s\\NAME" makes no doubled backslash.
    size_t length = std::strlen(CurrentDir);
    if (length == 3 && CurrentDir[1] == ':' && CurrentDir[2] == '\\') CurrentDir[2] = 0;
}

BOOL ResolveConfigFile(LPCSTR commandLine) {
    if (commandLine == nullptr) commandLine = "";
    // Only the first word names the file; the rest of the command line is ignored. A command line
    // that begins with a blank names nothing, as an empty one.
    size_t length = std::strcspn(commandLine, " ");
    if (length == 0) {
        int needed = std::snprintf(ConfigFile, sizeof ConfigFile, "%s\\POSTLET.INI", CurrentDir);
        if (needed < 0 || needed >= static_cast<int>(sizeof ConfigFile)) {
            ConfigFile[0] = 0;
            Refuse("Invalid drive or directory for configuration file:", CurrentDir, TRUE);
            return FALSE;
        }
        return TRUE;
    }

    char name[128];
    BOOL wildcard = std::strcspn(commandLine, "?*") < length;
    BOOL nameTooLong = length >= sizeof name;
    if (nameTooLong) length = sizeof name - 1;
    std::memcpy(name, commandLine, length);
    name[length] = 0;
    AnsiUpper(name);

    if (wildcard) {
        Refuse("Wildcard not allowed in configuration filename:", name, FALSE);
        return FALSE;
    }
    // A name longer than a path can be names no file this program can hold.
    if (nameTooLong) {
        RefuseName(name);
        return FALSE;
    }

    char path[128];
    std::snprintf(path, sizeof path, "%s", CompletePath(name, CurrentDir));
    if (CompletePathCut) {
        RefuseName(name);
        return FALSE;
    }

    // The file part follows the last backslash or colon; its extension starts at its first dot.
    // A dot that ends the name is dropped: "MAIL." is MAIL without an extension.
    LPSTR filePart = path;
    for (LPSTR p = path; *p; ++p)
        if (*p == '\\' || *p == ':') filePart = p + 1;
    LPSTR extension = std::strchr(filePart, '.');
    if (extension != nullptr && extension[1] == 0) {
        *extension = 0;
        extension = nullptr;
    }
    size_t fileLength = std::strlen(filePart);
    // A file part that is empty or only an extension names no file either.
    BOOL invalid = fileLength == 0 || fileLength > 12 || extension == filePart ||
                   (extension == nullptr && fileLength > 8) ||
                   (extension != nullptr && std::strcmp(extension, ".INI") != 0);
    if (invalid) {
        RefuseName(name);
        return FALSE;
    }

    if (!CheckParentDirectory(path)) {
        RefuseDirectory(path);
        return FALSE;
    }

    int needed = std::snprintf(ConfigFile, sizeof ConfigFile, extension ? "%s" : "%s.INI", path);
    if (needed < 0 || needed >= static_cast<int>(sizeof ConfigFile)) {
        ConfigFile[0] = 0;
        RefuseName(name);
        return FALSE;
    }
    return TRUE;
}
