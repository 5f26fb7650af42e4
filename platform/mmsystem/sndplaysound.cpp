// MMSYSTEM's sndPlaySound: plays a WAV file named by a DOS path (relative names resolved against
// the current drive and directory, as for any file the program opens).
//
// The call reads and checks the whole file, hands its samples to the backend and returns: the
// backend plays on while the program runs. That holds with SND_ASYNC and, on this platform,
// without it as well (a sound never holds the caller up). A sound started later cuts off one that
// still plays; SND_NOSTOP instead leaves a playing sound alone and answers FALSE. A null name
// stops the sound that plays. A file that is missing or is no PCM WAV file plays nothing and,
// unless SND_NODEFAULT is given, the default sound (the beep of MessageBeep) instead; the call
// then answers FALSE. SND_MEMORY and SND_LOOP are not offered: such a call answers FALSE and
// plays nothing.
//
// Journal: {"event":"sound","file":<the name as given>} for every sound that is played, with
// "played":false added when the file could not be played.
#include <windows.h>

#include "dos/dos_namespace.h"
#include "harness/journal.h"
#include "mmsystem/playback.h"
#include "mmsystem/wave.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace win16::mmsystem {
namespace {

// A WAV file larger than this is not read: at CD quality it would play for more than twelve
// minutes, which no notification sound does.
constexpr std::uintmax_t kMaxWaveFile = 128u << 20;

std::optional<backend::Sound> ReadWaveFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxWaveFile) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return ReadWave(bytes);
}

} // namespace
} // namespace win16::mmsystem

BOOL WINAPI sndPlaySound(LPCSTR sound, UINT flags) {
    using namespace win16;
    if (sound == nullptr) {
        mmsystem::StopSound();
        return TRUE;
    }
    if ((flags & (SND_MEMORY | SND_LOOP)) != 0) return FALSE;
    if ((flags & SND_NOSTOP) != 0 && mmsystem::SoundPlaying()) return FALSE;

    std::optional<backend::Sound> wave;
    if (auto host = dos::DosToHost(sound, dos::Lookup::Existing))
        wave = mmsystem::ReadWaveFile(*host);
    if (!wave) {
        harness::Journal("sound", {{"file", sound}, {"played", false}});
        if ((flags & SND_NODEFAULT) == 0) MessageBeep(0);
        return FALSE;
    }
    harness::Journal("sound", {{"file", sound}});
    return mmsystem::StartSound(*wave) ? TRUE : FALSE;
}
