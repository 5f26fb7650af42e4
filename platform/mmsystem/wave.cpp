// The chunk walk of a RIFF/WAVE file and the conversion of its PCM samples.
//
// The file is "RIFF", a size, "WAVE" and then chunks, each an id, a size and that many bytes
// padded to an even length. The "fmt " chunk says the format (tag 1 for PCM), the channels, the
// rate and the bits a sample; the "data" chunk holds the samples. Other chunks are skipped.
// 8-bit samples are unsigned around 128, 16-bit ones signed little-endian.
#include "mmsystem/wave.h"

#include <algorithm>
#include <cstring>

namespace win16::mmsystem {
namespace {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint32_t kMaxRate = 384000;

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool IsId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

} // namespace

std::optional<backend::Sound> ReadWave(std::span<const uint8_t> file) {
    if (file.size() < 12 || !IsId(file.data(), "RIFF") || !IsId(file.data() + 8, "WAVE"))
        return std::nullopt;
    // The RIFF size may claim more than the file holds; the walk stops at the file's end.
    size_t end = std::min<uint64_t>(file.size(), uint64_t{Dword(file.data() + 4)} + 8);
    std::optional<Format> format;
    std::span<const uint8_t> samples;
    bool haveData = false;
    size_t at = 12;
    while (at + 8 <= end) {
        const uint8_t* chunk = file.data() + at;
        uint64_t size = Dword(chunk + 4);
        size_t body = at + 8;
        size_t available = end - body;
        if (IsId(chunk, "fmt ")) {
            if (size < 16 || size > available) return std::nullopt;
            const uint8_t* f = file.data() + body;
            if (Word(f) != kWaveFormatPcm) return std::nullopt;
            Format read;
            read.channels = Word(f + 2);
            uint32_t rate = Dword(f + 4);
            read.bits = Word(f + 14);
            if (read.channels < 1 || read.channels > 2 || rate == 0 || rate > kMaxRate ||
                (read.bits != 8 && read.bits != 16))
                return std::nullopt;
            read.rate = static_cast<int>(rate);
            format = read;
        } else if (IsId(chunk, "data") && !haveData) {
            samples = file.subspan(body, static_cast<size_t>(std::min<uint64_t>(size, available)));
            haveData = true;
        }
        if (size > available) break;
        at = body + static_cast<size_t>(size) + (size & 1);
    }
    if (!format || !haveData) return std::nullopt;

    backend::Sound sound;
    sound.rate = format->rate;
    sound.channels = format->channels;
    size_t bytesPerFrame = static_cast<size_t>(format->channels) * (format->bits / 8);
    size_t frames = samples.size() / bytesPerFrame;
    sound.samples.resize(frames * format->channels);
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        if (format->bits == 8)
            sound.samples[i] = static_cast<int16_t>((samples[i] - 128) * 256);
        else
            sound.samples[i] = static_cast<int16_t>(Word(samples.data() + i * 2));
    }
    return sound;
}

} // namespace win16::mmsystem
