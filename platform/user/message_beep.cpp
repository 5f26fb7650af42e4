// MessageBeep, USER's beep: 120 milliseconds of an 800 Hz tone, with its ends faded over a few
// milliseconds so that the speaker does not click, played through the sound device that
// MMSYSTEM keeps. USER's controls and menus beep through it as well, and sndPlaySound falls back
// to it.
#include <windows.h>

#include "harness/journal.h"
#include "mmsystem/playback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace win16::user {
namespace {

backend::Sound Tone() {
    constexpr int kRate = 22050;
    constexpr double kFrequency = 800.0;
    constexpr int kFrames = kRate * 120 / 1000;
    constexpr int kFade = kRate * 5 / 1000;
    constexpr double kLoudness = 0.3 * 32767;
    backend::Sound sound;
    sound.rate = kRate;
    sound.channels = 1;
    sound.samples.resize(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        double envelope = std::min({1.0, double(i) / kFade, double(kFrames - 1 - i) / kFade});
        double wave = std::sin(2 * std::numbers::pi * kFrequency * i / kRate);
        sound.samples[i] = static_cast<int16_t>(std::lround(kLoudness * envelope * wave));
    }
    return sound;
}

} // namespace
} // namespace win16::user

// Every type sounds the same tone, as on a machine without a sound scheme. Journal:
// {"event":"sound","file":"beep","type":type}.
void WINAPI MessageBeep(UINT type) {
    win16::harness::Journal("sound", {{"file", "beep"}, {"type", static_cast<long long>(type)}});
    static const win16::backend::Sound tone = win16::user::Tone();
    win16::mmsystem::StartSound(tone);
}
