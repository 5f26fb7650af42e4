// Reading WAV files: RIFF files of the WAVE form with PCM samples of 8 or 16 bits, mono or stereo,
// at any rate. The bytes come from files on disk, so the chunk walk checks every size against
// the data.
#pragma once

#include "backend/backend.h"

#include <cstdint>
#include <optional>
#include <span>

namespace win16::mmsystem {

// The sound of a WAV file in the backend's form (16-bit signed samples, interleaved), or nothing
// when the data is no PCM WAV file of that kind. A "data" chunk that runs past the end of the
// file is cut there, as a player of a truncated recording would play what is left.
std::optional<backend::Sound> ReadWave(std::span<const uint8_t> file);

} // namespace win16::mmsystem
