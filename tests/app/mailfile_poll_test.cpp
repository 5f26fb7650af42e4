// The disk file source end to end: the program polls a mailbox on its timer while the test
// changes the file between polls, and the journal shows what the user would have seen and heard.
#include <gtest/gtest.h>

#include "app/program_run.h"
#include "support/test_support.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using testing_support::EventsOf;
using testing_support::JsonField;
using testing_support::TempDir;

namespace {

// Longer than 120 bytes, so that the first poll finds new mail.
const std::string FirstMessage = "From alice@example.org Mon Dec 14 09:12:01 2026\n"
                                 "From: Alice <alice@example.org>\n"
                                 "Subject: First\n"
                                 "\n"
                                 "Hello, this mailbox holds one message at the start.\n"
                                 "\n";

// A second message of exactly 121 bytes.
std::string SecondMessage() {
    std::string m = "From carol@example.org Mon Dec 14 11:00:00 2026\n"
                    "From: Carol <carol@example.org>\n"
                    "Subject: Second\n"
                    "\n";
    m += std::string(121 - m.size() - 1, 'c') + "\n";
    return m;
}

long Time(const std::string& line) {
    return std::stol(JsonField(line, "t"));
}

// The values of one field of an event kind, with their times, repeats of the same value left out.
std::vector<std::pair<long, std::string>> Changes(const testing_support::RunResult& run,
                                                  const char* event, const char* field) {
    std::vector<std::pair<long, std::string>> changes;
    for (const auto& line : EventsOf(run, event)) {
        std::string value = JsonField(line, field);
        if (changes.empty() || changes.back().second != value)
            changes.emplace_back(Time(line), value);
    }
    return changes;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(MailFilePoll, GrowthShrinkAndEmptyingFollowThePollInterval) {
    TempDir dir;
    auto inbox = dir.Write("INBOX", FirstMessage);
    dir.Write("POSTLET.INI", "[Postlet]\r\nMailFile=C:\\INBOX\r\nPollInterval=5\r\n"
                             "WindowCaption=%n waiting\r\nWindowAction=1\r\n");
    auto script = testing_support::WriteScript(
        dir, {"wait 1", "syscommand SC_MINIMIZE", "wait 13",
              "dump " + (dir.path() / "mail.json").string(), "wait 8",
              "dump " + (dir.path() / "empty.json").string(), "close"});
    using program_run::Append;
    using program_run::Replace;
    std::vector<program_run::TimedAction> changes = {
        Append(2500, inbox, std::string(99, 'x') + "\n"), // 100 bytes: no new mail
        Append(7500, inbox, SecondMessage()),             // 121 bytes: new mail
        Replace(12500, inbox, FirstMessage),              // mail taken out
        Replace(17500, inbox, ""),                        // the mailbox emptied
    };
    auto run = program_run::RunProgram(
        {}, {{"POSTLET_DRIVES", "C=" + dir.path().string()}, {"POSTLET_SCRIPT", script.string()}},
        dir.path(), changes);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Polls at 0, 5, 10, 15 and 20 seconds: the first finds mail, the 100 bytes pass in silence,
    // the 121 bytes are new mail, the shrink and the emptying are quiet.
    std::vector<long> beeps;
    for (const auto& line : EventsOf(run, "sound")) {
        EXPECT_EQ(JsonField(line, "file"), "beep");
        beeps.push_back(Time(line));
    }
    EXPECT_EQ(beeps, (std::vector<long>{0, 10000}));

    using Change = std::vector<std::pair<long, std::string>>;
    EXPECT_EQ(Changes(run, "icon", "icon"),
              (Change{{0, "NOMAIL_ICON"}, {0, "MAIL_ICON"}, {20000, "NOMAIL_ICON"}}));
    EXPECT_EQ(Changes(run, "title", "text"), (Change{{0, "0 waiting"},
                                                     {0, "1 waiting"},
                                                     {10000, "2 waiting"},
                                                     {15000, "1 waiting"},
                                                     {20000, "0 waiting"}}));

    // The window action Restore: new mail restores the minimized window, the empty mailbox
    // minimizes it again.
    auto shows = Changes(run, "window", "show");
    std::erase_if(shows, [](const auto& show) { return show.first > 20000; }); // the closing
    ASSERT_GE(shows.size(), 3u);
    EXPECT_EQ(shows.back(), (std::pair<long, std::string>{20000, "minimized"}));
    EXPECT_NE(
        std::find(shows.begin(), shows.end(), std::pair<long, std::string>{1000, "minimized"}),
        shows.end());
    EXPECT_NE(std::find(shows.begin(), shows.end(), std::pair<long, std::string>{10000, "normal"}),
              shows.end());

    std::string mail = ReadFile(dir.path() / "mail.json");
    EXPECT_EQ(JsonField(mail, "DisplayState"), "MailShown");
    EXPECT_EQ(JsonField(mail, "count"), "2");
    EXPECT_EQ(JsonField(mail, "MailStamp"), std::to_string(FirstMessage.size() + 100 + 121));
    EXPECT_EQ(JsonField(mail, "from"), "Alice");
    std::string empty = ReadFile(dir.path() / "empty.json");
    EXPECT_EQ(JsonField(empty, "DisplayState"), "NoMail");
    EXPECT_EQ(JsonField(empty, "MailPresent"), "false");
    EXPECT_EQ(JsonField(empty, "count"), "0");
    EXPECT_EQ(JsonField(empty, "total"), "0");
}

TEST(MailFilePoll, NewMailDuringTheAlarmSoundsAtOnceAndTheAlarmKeepsItsRhythm) {
    TempDir dir;
    auto inbox = dir.Write("INBOX", FirstMessage);
    dir.Write("POSTLET.INI", "[Postlet]\r\nMailFile=C:\\INBOX\r\nPollInterval=5\r\n"
                             "Alarm=TRUE\r\nAlarmInterval=4\r\n");
    auto script = testing_support::WriteScript(dir, {"wait 14.5", "close"});
    auto run = program_run::RunProgram(
        {}, {{"POSTLET_DRIVES", "C=" + dir.path().string()}, {"POSTLET_SCRIPT", script.string()}},
        dir.path(), {program_run::Append(5500, inbox, SecondMessage())});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<long> beeps;
    for (const auto& line : EventsOf(run, "sound")) beeps.push_back(Time(line));
    // The alarm from the first poll: 1, 5, 9 and 13 seconds; the poll at 10 seconds beeps at once.
    EXPECT_EQ(beeps, (std::vector<long>{1000, 5000, 9000, 10000, 13000}));
}

} // namespace
