// Fuzzing the disk mail file scanner: each input becomes one mail file in a folder mapped as
// drive C: (memory_drive.h), which the scanner reads twice, the second time against the files the
// first scan remembered, and whose size sum (the poll's check for a change) must be the file's.
// The first byte chooses the settings that change the reading (unread filtering, the WAVBase
// sound option, the reverse sort); the rest is the file.
#include "app/allocbuffers.h"
#include "app/programstate.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "journal_warmup.h"
#include "kernel/boot.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "memory_drive.h"
#include "sources/netware.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<memory_drive::InputFile> MailFile;
char FuzzScanPath[] = "C:\\MAIL\\*.*";
// The file lengths whose size sum has been checked; longer files are checked at every run.
std::vector<bool> SizeSumChecked(1 << 20);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memory_drive::Make();
    std::filesystem::create_directories(memory_drive::Root / "MAIL");
    MailFile = std::make_unique<memory_drive::InputFile>(memory_drive::Root / "MAIL" / "FUZZ.MBX");

    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::StartHostServices();
    if (AllocateBuffers() != BuffersReady) std::abort();
    journal_warmup::FillKeptLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    BYTE options = data[0];
    MailFile->Replace(data + 1, size - 1);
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
    // The scan remembers the one file at its size.
    size_t length = size - 1;
    if (previousCount != 1 || previousFiles[0].size != length) std::abort();
    // The poll's size sum reads only the folder's entry of the one file, of which the input
    // decides nothing but the length: it is checked once for each length (a third directory
    // search at every run was about 8 % of the run).
    if (length >= SizeSumChecked.size() || !SizeSumChecked[length]) {
        if (MailFilesTotalSize() != length) std::abort();
        if (length < SizeSumChecked.size()) SizeSumChecked[length] = true;
    }
    return 0;
}
