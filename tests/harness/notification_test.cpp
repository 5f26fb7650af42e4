// What the user hears and sees when mail waits: the new-mail beep or the alarm that repeats it
// until the window is clicked, and the Clear and Show commands of the system menu.
#include <gtest/gtest.h>

#include "harness/program.h"

using harness_program::Program;
using harness_program::Times;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

// One run of the alarm test: the text given to the Alarm setting, and the exact times, in
// milliseconds, at which a beep must be journaled.
struct AlarmCase {
    const char* alarm;
    std::vector<long> beeps;
};

// The beep times are compared as a whole list, so a missing, late or extra beep fails the test.
TEST(Notification, AlarmRepeatsTheBeepUntilTheWindowIsClicked) {
    const AlarmCase cases[] = {
        // Without the alarm, one beep as the first poll finds the mail.
        {"FALSE", {0}},
        // With it, the first beep a second later, then one every five seconds until the click at
        // 12 seconds.
        {"TRUE", {1000, 6000, 11000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alarm);
        Program program;
        program.File("INBOX", harness_program::Mailbox(2));
        // Position and NoHeaderSize pin down where the window is, so that the fixed click point
        // below lands on it.
        program.Config({"MailFile=C:\\INBOX", "Position=100,100", "NoHeaderSize=300,200",
                        std::string("Alarm=") + c.alarm, "AlarmInterval=5"});
        // The 20 seconds after the click matter: an alarm still running would beep again at 16000,
        // and the list of times would no longer match.
        auto run = program.Run({"wait 12", "click 250 200", "wait 20", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Times(run, "sound"), c.beeps);
        for (const auto& line : EventsOf(run, "sound")) EXPECT_EQ(JsonField(line, "file"), "beep");
    }
}

TEST(Notification, ClearAndShowSwitchTheDisplayWithoutASound) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(2));
    program.Config({"MailFile=C:\\INBOX"});
    auto run = program.Run({"wait 1", "syscommand 4", program.DumpTo("cleared.json"), "wait 1",
                            "syscommand 5", program.DumpTo("shown.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Time and icon are kept together in journal order, because two changes share time 0: the
    // empty mailbox icon comes first, then the mail icon.
    std::vector<std::pair<long, std::string>> icons;
    for (const auto& line : EventsOf(run, "icon"))
        icons.emplace_back(harness_program::Time(line), JsonField(line, "icon"));
    EXPECT_EQ(
        icons,
        (std::vector<std::pair<long, std::string>>{
            {0, "NOMAIL_ICON"}, {0, "MAIL_ICON"}, {1000, "NOMAIL_ICON"}, {2000, "MAIL_ICON"}}));
    // The single beep belongs to the mail's arrival. Show brings the mail icon back at 2000 and
    // must not sound again.
    EXPECT_EQ(Times(run, "sound"), std::vector<long>{0});

    struct Expected {
        const char* dump;
        const char* state;
        const char* command;
    };
    // The fourth menu command offers the opposite of the current state, so its label reads Show
    // once the mail is cleared. MailPresent and count stay the same in both dumps, since Clear
    // changes only what is displayed.
    for (const auto& e : {Expected{"cleared.json", "MailCleared", "Sh&ow"},
                          Expected{"shown.json", "MailShown", "C&lear"}}) {
        SCOPED_TRACE(e.dump);
        std::string dump = program.Dump(e.dump);
        EXPECT_EQ(JsonField(dump, "DisplayState"), e.state);
        EXPECT_EQ(JsonField(dump, "FourthCommand"), e.command);
        EXPECT_EQ(JsonField(dump, "FourthGrayed"), "false");
        EXPECT_EQ(JsonField(dump, "MailPresent"), "true");
        EXPECT_EQ(JsonField(dump, "count"), "2");
    }
}

// A PCM WAV file of a few silent samples.
std::string Wave() {
    std::string data(16, '\0');
    // WAV numbers are little-endian, lowest byte first: 8000 is 0x1F40 and becomes 40 1F 00 00.
    // Building the string from a list of characters keeps the zero bytes.
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // The RIFF size leaves out its own first 8 bytes: 36 of headers plus 16 of data gives 52 for a
    // 60-byte file. The byte rate equals the sample rate because a mono 8-bit frame is one byte.
    return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) +
           u16(1) + u32(8000) + u32(8000) + u16(1) + u16(8) + "data" +
           u32(static_cast<uint32_t>(data.size())) + data;
}

TEST(Notification, NewMailSoundFollowsTheSoundOption) {
    struct Case {
        const char* option;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"0", {"beep"}},
        {"1", {"C:\\DING.WAV"}},
        // One sound a listed header, by the sender's WAVBase entry or else the default.
        {"2", {"C:\\ALICE.WAV", "C:\\DING.WAV", "C:\\BOB.WAV"}},
        {"3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Program program;
        // All three files hold the same bytes, so only the journaled name tells which was chosen.
        for (const char* name : {"DING.WAV", "ALICE.WAV", "BOB.WAV"}) program.File(name, Wave());
        std::string mail;
        // Carol has no WAVBase entry and stands between two senders who do, so option 2 must show
        // the default in the middle, in mailbox order.
        for (const char* sender : {"Alice", "Carol", "Bob"})
            mail += std::string("From x@example.org Mon Dec 14 09:00:00 2026\nFrom: ") + sender +
                    " <x@example.org>\nSubject: Hello from " + sender + "\n\nBody.\n\n";
        program.File("INBOX", mail);
        program.Config({"MailFile=C:\\INBOX", std::string("SoundOption=") + c.option,
                        "SoundFile=C:\\DING.WAV", "WAVBaseDefault=C:\\DING.WAV", "[WAVBase]",
                        "alice#C:\\ALICE.WAV=", "bob#C:\\BOB.WAV="});
        auto run = program.Run({"wait 2", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> sounds;
        // Under option 3 this loop has nothing to visit, and the comparison after it is what
        // proves the silence.
        for (const auto& line : EventsOf(run, "sound")) {
            sounds.push_back(JsonField(line, "file"));
            EXPECT_EQ(JsonField(line, "played"), "");
            EXPECT_EQ(harness_program::Time(line), 0);
        }
        EXPECT_EQ(sounds, c.sounds);
    }
}

} // namespace
