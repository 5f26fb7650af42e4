// Fuzzing the DOS namespace over arbitrary names: each input, cut at its first zero, is a DOS
// path or search pattern given to the resolver and to the DOS calls a program makes (directory
// search, file status, opening for reading, changing directory). Drives C:, D: and Z: are
// folders side by side, and beside them lies a file no DOS name may reach: every host path a
// name resolves to lies inside the folders of the drives, whatever ".." it holds, and every
// name a search reports is a DOS name.
#include <dos.h>
#include <win16/dllservice.h>

#include "dos/dos_namespace.h"
#include "kernel/boot.h"
#include "memory_drive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Drives[3]; // the folders of C:, D: and Z:

bool Inside(const fs::path& host) {
    fs::path normal = host.lexically_normal();
    for (const fs::path& root : Drives) {
        auto [end, at] = std::mismatch(root.begin(), root.end(), normal.begin(), normal.end());
        if (end == root.end()) return true;
    }
    return false;
}

void CheckHost(const std::optional<fs::path>& host) {
    if (host && !Inside(*host)) std::abort();
}

void Touch(const fs::path& file, const char* text) {
    std::ofstream(file, std::ios::binary) << text;
}

void CheckSearch(const char* pattern, unsigned attributes) {
    find_t found;
    unsigned rc = _dos_findfirst(pattern, attributes, &found);
    for (int i = 0; rc == 0 && i < 64; ++i) {
        size_t length = strnlen(found.name, sizeof found.name);
        if (length == 0 || length >= sizeof found.name) std::abort();
        rc = _dos_findnext(&found);
    }
}

// Every run starts on drive C: in C:\MAIL. Only a successful change of directory moves either, so
// that is where they are set again, and a run that changes none costs no resolution for it.
void StartInMail() {
    unsigned drives = 0;
    _dos_setdrive(3, &drives);
    if (_chdir("C:\\MAIL") != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memory_drive::Make();
    fs::path base = memory_drive::Root;
    const char* names[] = {"c", "d", "z"};
    for (int i = 0; i < 3; ++i) {
        Drives[i] = base / names[i];
        fs::create_directories(Drives[i]);
    }
    Touch(base / "OUTSIDE.TXT", "not on any drive");
    fs::create_directories(Drives[0] / "MAIL" / "Deep Folder");
    Touch(Drives[0] / "MAIL" / "INBOX.MBX", "From: a@b\n");
    Touch(Drives[0] / "MAIL" / "a long name.text", "x");
    Touch(Drives[0] / "MAIL" / "a.b.c", "x");
    Touch(Drives[0] / "MAIL" / ".hidden", "x");
    Touch(Drives[0] / "MAIL" / "Deep Folder" / "lower.txt", "x");
    Touch(Drives[1] / "README", "x");
    setenv("POSTLET_DRIVES",
           ("C=" + Drives[0].string() + ";D=" + Drives[1].string() + ";Z=" + Drives[2].string())
               .c_str(),
           1);
    setenv("POSTLET_DISPLAY", "headless", 1);
    // The layer takes its current drive from the host's current directory; libFuzzer's own
    // folders are named relative to the one it was started in.
    fs::path started = fs::current_path();
    fs::current_path(Drives[0]);
    win16::StartHostServices();
    fs::current_path(started);
    StartInMail();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    name.resize(std::strlen(name.c_str()));

    using win16::dos::Lookup;
    CheckHost(win16::dos::DosToHost(name, Lookup::Existing));
    CheckHost(win16::dos::DosToHost(name, Lookup::Creatable));
    std::string host = win16::service::HostPath(name);
    if (!host.empty() && host.front() != '/') std::abort();
    if (!host.empty() && name.front() != '/' && !Inside(host)) std::abort();

    CheckSearch(name.c_str(), _A_NORMAL);
    CheckSearch(name.c_str(), _A_NORMAL | _A_SUBDIR | _A_HIDDEN | _A_SYSTEM);
    unsigned attributes = 0;
    _dos_getfileattr(name.c_str(), &attributes);
    uint32_t fileSize = 0;
    uint16_t date = 0, time = 0;
    _dos_getfileinfo(name.c_str(), &fileSize, &date, &time);
    if (DOSFILE* file = _fsopen(name.c_str(), "rb", SH_DENYNO)) {
        char buffer[64];
        _fread(buffer, 1, sizeof buffer, file);
        _fclose(file);
    }

    // A directory changed to by the name is one on a drive, and names what "." names.
    if (_chdir(name.c_str()) == 0) {
        char current[160];
        if (_getdcwd(0, current, sizeof current) == nullptr) std::abort();
        CheckHost(win16::dos::DosToHost(".", Lookup::Existing));
        CheckHost(win16::dos::DosToHost("..\\..\\..", Lookup::Existing));
        StartInMail();
    }
    return 0;
}
