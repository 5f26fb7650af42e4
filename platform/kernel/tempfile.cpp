// GetTempFileName: unique temporary file names in the DOS namespace, as Windows 3.1 makes them.
//
// The folder is the one named by the DOS environment's TEMP, else TMP, else the root of the
// current drive; with TF_FORCEDRIVE it is always the root of the drive given (of the current
// drive for drive 0). The name is "~", at most three characters of the prefix, four upper-case
// hexadecimal digits and ".TMP". With a unique number of 0 the number is taken from the clock and
// counted up until no file of that name exists, and the file is created, empty, so that the name
// stays taken; the number 0 itself is never used then, since it answers a failure. A non-zero
// unique number is used as it is and nothing is created. The full DOS path is written into the
// caller's buffer, which holds 144 bytes as in Win16; a path that would not fit answers 0, as do a
// folder that does not exist and a folder where every number is taken.
#include <dos.h>
#include <windows.h>

#include "dos/dos_namespace.h"
#include "harness/clock.h"
#include "kernel/ansi_case.h"
#include "kernel/cut_copy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace win16::kernel {
namespace {

constexpr int kBufferCapacity = 144;

char CurrentDriveLetter() {
    unsigned drive = 0;
    _dos_getdrive(&drive);
    return static_cast<char>('A' + (drive >= 1 && drive <= 26 ? drive - 1 : 2));
}

std::string TempFolder(BYTE drive) {
    if ((drive & TF_FORCEDRIVE) != 0) {
        char letter = static_cast<char>(AnsiUpperChar(drive & 0x7F));
        if (letter < 'A' || letter > 'Z') letter = CurrentDriveLetter();
        return std::string(1, letter) + ":\\";
    }
    for (const char* name : {"TEMP", "TMP"}) {
        const char* value = _dos_getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string folder = value;
        char last = folder.back();
        if (last != '\\' && last != '/' && last != ':') folder += '\\';
        return folder;
    }
    return std::string(1, CurrentDriveLetter()) + ":\\";
}

std::string TempName(const std::string& folder, std::string_view prefix, UINT number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(number));
    return folder + "~" + std::string(prefix.substr(0, 3)) + digits + ".TMP";
}

enum class Claim { Taken, Created, Failed };

// Creates the file unless a file of that name exists; never replaces one.
Claim ClaimName(const std::string& dosPath) {
    if (dos::DosToHost(dosPath, dos::Lookup::Existing)) return Claim::Taken;
    auto host = dos::DosToHost(dosPath, dos::Lookup::Creatable);
    if (!host) return Claim::Failed;
    int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? Claim::Taken : Claim::Failed;
    ::close(fd);
    return Claim::Created;
}

int Fail(LPSTR buffer) {
    CopyCut(buffer, kBufferCapacity, "");
    return 0;
}

} // namespace
} // namespace win16::kernel

int WINAPI GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile) {
    using namespace win16::kernel;
    std::string folder = TempFolder(drive);
    std::string_view start = prefix == nullptr ? "" : prefix;
    auto fits = [&](const std::string& path) {
        return path.size() < static_cast<size_t>(kBufferCapacity);
    };
    if (unique != 0) {
        std::string path = TempName(folder, start, unique);
        if (!fits(path)) return Fail(tempFile);
        CopyCut(tempFile, kBufferCapacity, path);
        return unique;
    }
    UINT number = static_cast<UINT>(win16::harness::ClockNow() & 0xFFFF);
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        if (number == 0) number = 1;
        std::string path = TempName(folder, start, number);
        if (!fits(path)) return Fail(tempFile);
        switch (ClaimName(path)) {
        case Claim::Created: CopyCut(tempFile, kBufferCapacity, path); return number;
        case Claim::Failed: return Fail(tempFile);
        case Claim::Taken: break;
        }
        number = static_cast<UINT>(number + 1);
    }
    return Fail(tempFile);
}
