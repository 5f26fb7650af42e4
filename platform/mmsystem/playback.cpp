// The sound that plays now, as far as MMSYSTEM knows it: when it will have ended, in real time,
// since the backend plays in real time whatever the program's clock says.
#include "mmsystem/playback.h"

#include <chrono>

namespace win16::mmsystem {
namespace {

using Clock = std::chrono::steady_clock;

struct PlaybackState {
    Clock::time_point until{};
};

PlaybackState& State() {
    static PlaybackState state;
    return state;
}

Clock::duration LengthOf(const backend::Sound& sound) {
    if (sound.rate <= 0 || sound.channels <= 0) return Clock::duration::zero();
    auto frames = static_cast<long long>(sound.samples.size() / sound.channels);
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(frames * 1000000 / sound.rate));
}

} // namespace

bool StartSound(const backend::Sound& sound) {
    bool started = backend::Current().Play(sound);
    State().until = started ? Clock::now() + LengthOf(sound) : Clock::time_point{};
    return started;
}

void StopSound() {
    backend::Sound silence;
    backend::Current().Play(silence);
    State().until = Clock::time_point{};
}

bool SoundPlaying() {
    return Clock::now() < State().until;
}

} // namespace win16::mmsystem
