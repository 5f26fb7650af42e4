// Fuzzing the WAV reader behind sndPlaySound over arbitrary bytes: read directly, and played
// from a file on drive C: as the program plays its sounds. A sound the reader answers has one
// or two channels, a rate and whole frames; sndPlaySound plays exactly the files the reader
// accepts.
#include <windows.h>

#include "journal_warmup.h"
#include "kernel/boot.h"
#include "memory_drive.h"
#include "mmsystem/wave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<memory_drive::InputFile> HostFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memory_drive::Make();
    HostFile = std::make_unique<memory_drive::InputFile>(memory_drive::Root / "FUZZ.WAV");
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::StartHostServices();
    journal_warmup::FillKeptLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto sound = win16::mmsystem::ReadWave(std::span<const uint8_t>(data, size));
    if (sound) {
        if (sound->channels < 1 || sound->channels > 2 || sound->rate <= 0 ||
            sound->samples.size() % static_cast<size_t>(sound->channels) != 0)
            std::abort();
        // 8-bit samples become one 16-bit sample each, never more than the file could hold.
        if (sound->samples.size() > size) std::abort();
    }
    HostFile->Replace(data, size);
    BOOL played = sndPlaySound("C:\\FUZZ.WAV", SND_ASYNC | SND_NODEFAULT);
    if ((played != FALSE) != sound.has_value()) std::abort();
    sndPlaySound(nullptr, 0);
    return 0;
}
