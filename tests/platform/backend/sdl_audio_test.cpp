// SDL audio: a sound plays where a device exists, and where none can be opened Play answers false
// and says so once, and the program goes on.
#include "backend/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

    // Once the sound has played out, the device closes, so an idle program keeps no stream.
    until = audio.OpenUntil();
    ASSERT_TRUE(until);
    std::this_thread::sleep_until(*until);
    audio.Idle(std::chrono::steady_clock::now());
    EXPECT_FALSE(audio.OpenUntil());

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

} // namespace
