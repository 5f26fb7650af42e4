// Fuzzing the disk mail file scanner: each input becomes one mail file in a folder mapped as
// drive C:, which the scanner reads twice, the second time against the files the first scan
// remembered. The first byte chooses the settings that change the reading (unread filtering,
// the WAVBase sound option, the reverse sort); the rest is the file.
#include "app/allocbuffers.h"
#include "app/programstate.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "kernel/boot.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "sources/netware.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path Root;
std::filesystem::path MailFile;
char FuzzScanPath[] = "C:\\MAIL\\*.*";

void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
}

} // namespace

// Drawing the "Unknown mail format" box loads fontconfig's configuration once, and fontconfig
// keeps it where the leak checker cannot see it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/postlet-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    Root = pattern;
    std::atexit(RemoveRoot);
    std::filesystem::create_directories(Root / "MAIL");
    MailFile = Root / "MAIL" / "FUZZ.MBX";

    setenv("POSTLET_DRIVES", ("C=" + Root.string()).c_str(), 1);
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::StartHostServices();
    if (AllocateBuffers() != BuffersReady) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    BYTE options = data[0];
    {
        std::ofstream out(MailFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    ResetProgramState();
    ScanPath = FuzzScanPath;
    Settings.UnreadOnly = (options & 1) ? 1 : 0;
    Settings.SoundOption = (options & 2) ? SoundWAVBase : SoundBeep;
    Settings.ReverseSort = (options & 4) ? 1 : 0;

    if (ScanMailFiles() != 0) std::abort();
    if (HeaderList.count < 0 || HeaderList.count > HEADER_CAPACITY) std::abort();
    // Seen before now, and no newer: nothing in the file counts as new. A message without a
    // "From:" line keeps the sound index its record had, so every record starts as not new.
    for (int i = 0; i < HEADER_CAPACITY; ++i)
        HeaderList.shown[i].soundIndex = HeaderList.work[i].soundIndex = -2;
    if (ScanMailFiles() != 0) std::abort();
    for (int i = 0; i < HeaderList.count; ++i)
        if (Settings.SoundOption == SoundWAVBase && HeaderList.shown[i].soundIndex != -2)
            std::abort();
    if (MailFilesTotalSize() != size - 1) std::abort();
    return 0;
}
