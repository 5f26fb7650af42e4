// sndPlaySound and MessageBeep through a backend that records what it is asked to play: WAV files
// written here play with their samples converted, missing and broken files play nothing (or the
// beep without SND_NODEFAULT), a null name stops the sound, and the journal says what was played.
// The WAV reader is also run over truncated and garbage files.
#include <gtest/gtest.h>

#include <windows.h>

#include "backend/backend.h"
#include "mmsystem/wave.h"
#include "platform/dos/dos_fixture.h"
#include "support/test_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using win16::backend::Sound;

// Stands in for the real output and copies each sound into a list that the fixture owns. It holds
// only a reference, so the list must outlive the backend.
class RecordingBackend : public win16::backend::Backend {
  public:
    explicit RecordingBackend(std::vector<Sound>& played) : played_(played) {}
    const char* Name() const override { return "recording"; }
    void Present(const win16::backend::Scene&) override {}
    std::vector<win16::backend::HostEvent> Wait(std::optional<std::chrono::milliseconds>,
                                                std::span<WaitFd>) override {
        // Answers at once with no events, whatever timeout is asked for.
        return {};
    }
    bool Play(const Sound& sound) override {
        played_.push_back(sound);
        // Reports success, so a false result from sndPlaySound comes from the code under test and
        // not from the backend.
        return true;
    }
    void SetClipboardText(const std::optional<std::string>&) override {}
    std::optional<std::string> ClipboardText() override { return std::nullopt; }

  private:
    std::vector<Sound>& played_;
};

// Writes the low byte first, as RIFF wants: 44100 is AC44 in hex and goes out as 44 AC. Bits above
// the lowest 16 are dropped.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A RIFF/WAVE file with a "fmt " chunk, an odd-sized chunk the reader must skip, and the samples.
std::string WaveFile(int channels, int rate, int bits, const std::string& data,
                     uint16_t format = 1) {
    std::string fmt;
    Put16(fmt, format);
    Put16(fmt, static_cast<uint32_t>(channels));
    Put32(fmt, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz, two channels and 16 bits give 176400 and
    // 4.
    Put32(fmt, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(fmt, static_cast<uint32_t>(channels * bits / 8));
    Put16(fmt, static_cast<uint32_t>(bits));
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "LIST";
    // The size leaves out the pad byte. A reader that moves on by 3 instead of 4 lands on the pad
    // and misses the data chunk.
    Put32(body, 3);
    body += std::string("abc\0", 4); // three bytes and the pad byte
    body += "data";
    Put32(body, static_cast<uint32_t>(data.size()));
    // The samples come last in the file, and the truncation test relies on it to work out where
    // they start.
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts everything after the size field, beginning with "WAVE".
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Only a view: the string must live as long as the span is used. A temporary passed in the same
// expression as ReadWave lasts until that call is done.
std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

class SoundTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        MapC();
        win16::backend::SetCurrent(std::make_unique<RecordingBackend>(played_));
    }
    void TearDown() override {
        // Stops what a test left playing while the backend is still there, so it can't block a
        // later SND_NOSTOP call. The stop reaches Play too and adds an entry to played_, which
        // still exists at this point.
        sndPlaySound(nullptr, 0);
        // Removes the backend before the fixture's members go, since it refers to played_.
        win16::backend::SetCurrent(nullptr);
        DosTest::TearDown();
    }
    // The journal can hold other events as well, so only the sound lines are counted.
    std::vector<std::string> SoundLines() const {
        std::vector<std::string> lines;
        for (const auto& line : journal_.lines())
            if (testing_support::JsonField(line, "event") == "sound") lines.push_back(line);
        return lines;
    }

    std::vector<Sound> played_;
    testing_support::JournalRecorder journal_;
};

TEST_F(SoundTest, PlaysAWaveFileFoundByARelativeNameAndJournalsIt) {
    std::string samples;
    // Four values in two channels make two frames. The cast keeps the bits of negative values:
    // -1000 becomes FC18 in hex and is written as 18 FC.
    for (int v : {0, 1000, -1000, 32767}) Put16(samples, static_cast<uint16_t>(v));
    Write("SOUNDS/chime.wav", WaveFile(2, 44100, 16, samples));

    // The file on disk is chime.wav; the DOS name finds it without regard to case.
    EXPECT_TRUE(sndPlaySound("SOUNDS\\CHIME.WAV", SND_ASYNC | SND_NODEFAULT));
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].rate, 44100);
    EXPECT_EQ(played_[0].channels, 2);
    EXPECT_EQ(played_[0].samples, (std::vector<int16_t>{0, 1000, -1000, 32767}));
    ASSERT_EQ(SoundLines().size(), 1u);
    // The journal keeps the name as the program gave it, not the path of the file that was found.
    EXPECT_EQ(testing_support::JsonField(SoundLines()[0], "file"), "SOUNDS\\CHIME.WAV");
    // The "played" field appears only when a sound did not play, so its absence means success.
    EXPECT_EQ(SoundLines()[0].find("played"), std::string::npos);

    // Without SND_ASYNC the call starts the sound as well, and returns.
    EXPECT_TRUE(sndPlaySound("C:\\SOUNDS\\chime.wav", SND_SYNC));
    EXPECT_EQ(played_.size(), 2u);
}

TEST_F(SoundTest, EightBitSamplesAreCentredOnZero) {
    // Eight-bit samples are unsigned with 80 hex as silence; each is moved down by 128 and
    // multiplied by 256. So 40 hex is (64 - 128) * 256 = -16384. The explicit length keeps the
    // zero byte from ending the string.
    Write("LOW.WAV", WaveFile(1, 8000, 8, std::string("\x80\xFF\x00\x40", 4)));
    EXPECT_TRUE(sndPlaySound("LOW.WAV", SND_ASYNC | SND_NODEFAULT));
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].rate, 8000);
    EXPECT_EQ(played_[0].channels, 1);
    EXPECT_EQ(played_[0].samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256, -64 * 256}));
}

TEST_F(SoundTest, AMissingOrBrokenFilePlaysNothingWithNoDefault) {
    // The RIFF size of 4 covers just "WAVE", and "junk" is too short to be a chunk header. The
    // explicit length of 16 keeps the zero bytes.
    Write("BROKEN.WAV", std::string("RIFF\x04\0\0\0WAVEjunk", 16));
    // The file is well formed apart from format tag 2, so it can be refused only for its format.
    Write("ADPCM.WAV", WaveFile(1, 8000, 16, std::string(8, '\0'), 2));
    for (const char* name : {"NONE.WAV", "BROKEN.WAV", "ADPCM.WAV"}) {
        journal_.Clear();
        EXPECT_FALSE(sndPlaySound(name, SND_ASYNC | SND_NODEFAULT)) << name;
        ASSERT_EQ(SoundLines().size(), 1u) << name;
        EXPECT_EQ(testing_support::JsonField(SoundLines()[0], "file"), name);
        EXPECT_NE(SoundLines()[0].find("\"played\":false"), std::string::npos);
    }
    EXPECT_TRUE(played_.empty());
}

TEST_F(SoundTest, AMissingFileBeepsWithoutNoDefault) {
    // The result tells about the named file, so it is false even though the beep is played in its
    // place. The journal gets a line for each: first the file, then the beep.
    EXPECT_FALSE(sndPlaySound("NONE.WAV", SND_ASYNC));
    auto lines = SoundLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(testing_support::JsonField(lines[1], "file"), "beep");
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_FALSE(played_[0].samples.empty());
}

TEST_F(SoundTest, MessageBeepPlaysAShortTone) {
    MessageBeep(MB_ICONEXCLAMATION);
    ASSERT_EQ(played_.size(), 1u);
    const Sound& tone = played_[0];
    // With one channel the number of samples is the number of frames, which the sums below rely
    // on.
    ASSERT_EQ(tone.channels, 1);
    double seconds = double(tone.samples.size()) / tone.rate;
    EXPECT_NEAR(seconds, 0.12, 0.01);
    int crossings = 0;
    // Zero counts as positive, so a sample that is exactly zero doesn't add a crossing of its own.
    // At 800 Hz, 0.12 seconds hold 96 periods, or about 192 crossings.
    for (size_t i = 1; i < tone.samples.size(); ++i)
        crossings += (tone.samples[i - 1] < 0) != (tone.samples[i] < 0);
    EXPECT_NEAR(crossings / seconds / 2, 800, 40); // two crossings a period
    // A sine at 30 % of full scale, faded in and out over 5 ms.
    const int frames = static_cast<int>(tone.samples.size()), fade = tone.rate * 5 / 1000;
    for (int i = 0; i < frames; ++i) {
        // The smallest of the three wins: full level in the middle, a rise from 0 at the first
        // frame and a fall to 0 at the last, so the tone starts and ends without a click. At 44100
        // Hz a fade would take 220 frames.
        double envelope = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
        double expected =
            0.3 * 32767 * envelope * std::sin(2 * std::numbers::pi * 800 * i / tone.rate);
        // One step of tolerance leaves room for rounding to whole samples.
        ASSERT_NEAR(tone.samples[static_cast<size_t>(i)], expected, 1.0) << "sample " << i;
    }
    ASSERT_EQ(SoundLines().size(), 1u);
    EXPECT_EQ(testing_support::JsonField(SoundLines()[0], "file"), "beep");
}

TEST_F(SoundTest, ANullNameStopsTheSoundAndNoStopLeavesAPlayingSoundAlone) {
    // A full second, so that the sound still counts as playing when the next call is made.
    std::string second(44100 * 2, '\0'); // one second of silence, 16-bit mono
    Write("LONG.WAV", WaveFile(1, 44100, 16, second));
    ASSERT_TRUE(sndPlaySound("LONG.WAV", SND_ASYNC | SND_NODEFAULT));
    // SND_NOSTOP gives up while a sound is playing and doesn't reach the backend, so the count
    // stays at 1.
    EXPECT_FALSE(sndPlaySound("LONG.WAV", SND_ASYNC | SND_NODEFAULT | SND_NOSTOP));
    EXPECT_EQ(played_.size(), 1u);
    EXPECT_TRUE(sndPlaySound(nullptr, 0));
    ASSERT_EQ(played_.size(), 2u);
    // A stop reaches the backend as a sound without samples.
    EXPECT_TRUE(played_[1].samples.empty());
    EXPECT_TRUE(sndPlaySound("LONG.WAV", SND_ASYNC | SND_NODEFAULT | SND_NOSTOP));
    EXPECT_EQ(played_.size(), 3u);
    // Of the four calls only the two that started the file are in the journal; the refused one and
    // the stop leave no line.
    EXPECT_EQ(SoundLines().size(), 2u);
}

TEST(WaveReader, RefusesTruncatedAndGarbageFilesWithoutReadingPastThem) {
    std::string samples;
    for (int i = 0; i < 16; ++i) Put16(samples, static_cast<uint16_t>(i * 100));
    std::string good = WaveFile(1, 11025, 16, samples);
    auto whole = win16::mmsystem::ReadWave(Bytes(good));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->samples.size(), 16u);
    // Cut inside the samples: what is there plays, up to the last whole sample.
    size_t dataAt = good.size() - samples.size();
    // Tries every possible cut. The headers take 56 bytes here, so shorter files are refused, 56
    // gives a sound with no samples, and 59 gives one sample with the odd byte left out.
    for (size_t n = 0; n < good.size(); ++n) {
        auto cut = win16::mmsystem::ReadWave(Bytes(good.substr(0, n)));
        if (n < dataAt) {
            EXPECT_FALSE(cut) << n;
        } else {
            ASSERT_TRUE(cut) << n;
            EXPECT_EQ(cut->samples.size(), (n - dataAt) / 2) << n;
        }
    }
    // Formats outside 8/16-bit PCM in one or two channels.
    for (auto [channels, bits] : {std::pair{3, 16}, {0, 16}, {1, 24}, {1, 4}})
        EXPECT_FALSE(win16::mmsystem::ReadWave(Bytes(WaveFile(channels, 8000, bits, samples))))
            << channels << " " << bits;
    // A rate of zero is refused even though the rest of the file is valid.
    EXPECT_FALSE(win16::mmsystem::ReadWave(Bytes(WaveFile(1, 0, 16, samples))));

    // The fixed seed gives the same damaged files on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i) {
        // Each round damages a fresh copy in up to six places. Most of the structure survives,
        // which takes the reader further than pure noise would.
        std::string noise = good;
        for (int k = 0; k < 6; ++k) noise[random() % noise.size()] = static_cast<char>(random());
        auto sound = win16::mmsystem::ReadWave(Bytes(noise));
        if (sound) {
            // A damaged size field must not yield more than the file holds. Eight-bit data gives
            // one sample per byte, so the limit is the file's size and not half of it.
            EXPECT_LE(sound->samples.size(), noise.size());
        }
    }
}

} // namespace
