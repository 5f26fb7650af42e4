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

// The sine and cosine of a small angle from their series, for the compiler to work out.
constexpr double SeriesSin(double x) {
    double term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        term *= -x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr double SeriesCos(double x) {
    double term = 1, sum = 1;
    for (int n = 1; n < 12; ++n) {
        term *= -x * x / ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

// The wave goes round by a fixed step from sample to sample (each sample is twice the step's
// cosine times the one before, less the one before that), rather than calling the maths
// library's sine: that call alone would keep a third of a megabyte of its code and tables
// resident for the rest of the run.
backend::Sound Tone() {
    constexpr int kRate = 22050;
    constexpr double kFrequency = 800.0;
    constexpr int kFrames = kRate * 120 / 1000;
    constexpr int kFade = kRate * 5 / 1000;
    constexpr double kLoudness = 0.3 * 32767;
    constexpr double kStep = 2 * std::numbers::pi * kFrequency / kRate;
    constexpr double kTwiceCos = 2 * SeriesCos(kStep);
    backend::Sound sound;
    sound.rate = kRate;
    sound.channels = 1;
    sound.samples.resize(kFrames);
    double before = -SeriesSin(kStep), wave = 0; // the sine one step back, and now
    for (int i = 0; i < kFrames; ++i) {
        double envelope = std::min({1.0, double(i) / kFade, double(kFrames - 1 - i) / kFade});
        sound.samples[i] = static_cast<int16_t>(std::lround(kLoudness * envelope * wave));
        double next = kTwiceCos * wave - before;
        before = wave;
        wave = next;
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
