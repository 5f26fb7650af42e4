// SDL audio: a sound plays where a device exists, and where none can be opened Play answers false
// and says so once, and the program goes on.
#include "backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using win16::backend::SdlAudio;
using win16::backend::Sound;

class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        ::setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_) {
            ::setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        } else {
            ::unsetenv("SDL_AUDIODRIVER");
        }
    }

  private:
    std::optional<std::string> old_;
};

// The threads of this process: SDL's audio runs some of its own while it is initialised.
long Threads() {
    long n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

// A joined thread can stay listed under /proc for a moment after the join returns, so the count
// is given up to two seconds to come down to `expected`.
long ThreadsSettledAt(long expected) {
    long n = Threads();
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(10ms);
        n = Threads();
    }
    return n;
}

Sound Tone(int rate, int channels, int frames) {
    Sound sound;
    sound.rate = rate;
    sound.channels = channels;
    for (int i = 0; i < frames * channels; ++i) {
        sound.samples.push_back(static_cast<int16_t>((i / channels) % 50 < 25 ? 8000 : -8000));
    }
    return sound;
}

TEST(SdlAudio, PlaysAndCutsOffOnADevice) {
    AudioDriver driver("dummy"); // a device that plays into nothing
    const long threadsBefore = Threads();
    SdlAudio audio;
    EXPECT_FALSE(audio.OpenUntil()) << "no device before the first sound";
    ASSERT_TRUE(audio.Play(Tone(22050, 1, 22050))); // one second
    auto until = audio.OpenUntil();
    ASSERT_TRUE(until);
    auto now = std::chrono::steady_clock::now();
    EXPECT_GT(*until, now + 500ms);
    EXPECT_LT(*until, now + 3s);

    // A new sound in another format replaces the first and sets the device's time anew.
    ASSERT_TRUE(audio.Play(Tone(11025, 2, 1102)));
    until = audio.OpenUntil();
    ASSERT_TRUE(until);
    EXPECT_LT(*until, std::chrono::steady_clock::now() + 1s);
    EXPECT_TRUE(audio.Play(Sound{})) << "an empty sound is silence, not a failure";

    // Once the sound has played out, the device closes and SDL's audio with it, so an idle
    // program keeps neither a stream nor a thread that wakes it.
    until = audio.OpenUntil();
    ASSERT_TRUE(until);
    EXPECT_GT(Threads(), threadsBefore) << "the device plays on a thread of its own";
    audio.Idle(*until - 100ms);
    EXPECT_TRUE(audio.OpenUntil()) << "still playing";
    std::this_thread::sleep_until(*until);
    audio.Idle(std::chrono::steady_clock::now());
    EXPECT_FALSE(audio.OpenUntil());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(ThreadsSettledAt(threadsBefore), threadsBefore);

    // The next sound opens both again.
    ASSERT_TRUE(audio.Play(Tone(22050, 1, 220)));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    Sound broken = Tone(22050, 1, 10);
    broken.rate = 0;
    EXPECT_FALSE(audio.Play(broken));
}

TEST(SdlAudio, WithoutADeviceAnswersFalseAndSaysSoOnce) {
    AudioDriver driver("no-such-driver");
    SdlAudio audio;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.Play(Tone(22050, 1, 2205)));
    EXPECT_FALSE(audio.Play(Tone(22050, 1, 2205)));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "no audio device: sounds are journaled only\n") << "said once, in one line";
    EXPECT_FALSE(audio.OpenUntil());
}

// A driver that starts but finds no device to open (ALSA on a machine without a sound card, the
// usual case on a server) leaves nothing of SDL's audio running, so nothing goes on looking for
// a device while the program is idle.
TEST(SdlAudio, ADeviceThatCannotOpenLeavesNoAudioRunning) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound device";
    AudioDriver driver("alsa");
    const long threadsBefore = Threads();
    SdlAudio audio;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.Play(Tone(22050, 1, 2205)));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(ThreadsSettledAt(threadsBefore), threadsBefore);
}

} // namespace
