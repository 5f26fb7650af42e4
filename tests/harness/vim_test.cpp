// The cc:Mail/Notes source end to end: the program loads its own VIM.DLL, opens a session with a
// post office the test makes with postlet-vim-user, and lists the Maildir's messages. The tests
// look at the list, the sound and the message boxes, and at the Maildir, which stays as it was.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using harness_program::Entries;
using harness_program::StoredPassword;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace fs = std::filesystem;

namespace {

using Entry = std::pair<std::string, std::string>;

// Texts come back in journal order. A run that showed no box gives an empty vector, so comparing
// with an empty list also proves that no message box appeared.
std::vector<std::string> MessageTexts(const testing_support::RunResult& run) {
    std::vector<std::string> texts;
    for (const auto& line : EventsOf(run, "messagebox")) texts.push_back(JsonField(line, "text"));
    return texts;
}

// Keys are paths relative to `root` and values are whole file contents, so two snapshots differ if
// a message is added, removed, edited or renamed. A move from new to cur, or a changed flag
// suffix, counts as a rename.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::ostringstream bytes;
        // Folders are entered too, with empty contents, so a folder that appears or goes missing
        // also changes the map.
        if (entry.is_regular_file()) bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        files[fs::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

// The program with a Windows directory and a post office "PO" on its drive C:, where the user
// "alice" has the password "secret".
class VimProgram : public harness_program::Program {
  public:
    // The post office folder has to exist before the user is made in it, and the Maildir has to be
    // there before a test delivers into it. A failed setup is recorded but doesn't end the test,
    // because gtest's ASSERT macros can't be used in a constructor.
    VimProgram() {
        Environment("POSTLET_WINDIR", (folder() / "WINDOWS").string());
        fs::create_directories(folder() / "WINDOWS");
        fs::create_directories(folder() / "PO");
        // With `sh -c`, the arguments after the command string become $0 and $1: here the user
        // tool and the post office path. Quoting them in the script keeps paths with spaces whole,
        // and the password reaches the tool on its standard input.
        auto made = testing_support::Run("/bin/sh",
                                         {"-c", "echo secret | \"$0\" \"$1\" alice",
                                          POSTLET_VIM_USER, (folder() / "PO").string()},
                                         {}, folder());
        EXPECT_EQ(made.exitCode, 0) << made.output;
    }
    fs::path Maildir() const { return folder() / "PO" / "alice"; }
    // `name` includes the subfolder, as in "new/1765700000.a.host". The stream creates no folders,
    // and a failed open goes unreported. The temporary stream closes at the end of the statement,
    // so the message is complete on disk when this returns.
    void Deliver(const std::string& name, const std::string& text) {
        std::ofstream(Maildir() / name, std::ios::binary) << text;
    }
    // The file goes into the folder that POSTLET_WINDIR names, so call this before the program
    // runs.
    void Provider(const std::string& name, const std::string& postOffice = "") {
        File("WINDOWS/VIM.INI",
             "[VIM]\r\nProvider=" + name + "\r\nPostOffice=" + postOffice + "\r\n");
    }
    // The keys of a cc:Mail source on the post office, with `more` after them.
    void Configure(std::vector<std::string> more = {}, const std::string& password = "secret") {
        std::vector<std::string> keys = {"MessageSource=4", "Login=alice",
                                         "Password=" + StoredPassword(password), "MailHost=C:\\PO"};
        keys.insert(keys.end(), more.begin(), more.end());
        Config(keys);
    }
    // Runs the first poll, dumps and closes.
    testing_support::RunResult PollOnce(const std::string& dump = "polled.json") {
        return Run({"wait 5", DumpTo(dump), "close"});
    }
};

// An empty `from` or `subject` leaves the header out altogether instead of writing it with no
// value. The Date line is the same in every message, so tests that need an older or newer message
// vary the number that starts the file name.
std::string Message(const std::string& from, const std::string& subject) {
    std::string text;
    if (!from.empty()) text += "From: " + from + "\r\n";
    if (!subject.empty()) text += "Subject: " + subject + "\r\n";
    return text + "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n\r\nBody.\r\n";
}

TEST(VimSource, APollListsSendersAndSubjectsAndLeavesTheMaildirAlone) {
    VimProgram program;
    program.Configure({"ShowHeaders=TRUE"});
    program.Deliver("new/1765700000.a.host", Message("Ann Example <ann@example.org>", "Minutes"));
    program.Deliver("cur/1765700100.b.host:2,S",
                    Message("bob@example.net", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?="));
    // Neither From nor Subject is present, which brings out the two placeholder texts expected
    // below.
    program.Deliver("new/1765700200.c.host", Message("", ""));
    // Taken after the last delivery and before the run, so any difference at the end comes from
    // the program.
    const auto before = Snapshot(program.Maildir());

    auto run = program.PollOnce();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{});
    std::string dump = program.Dump("polled.json");
    EXPECT_EQ(JsonField(dump, "count"), "3");
    EXPECT_EQ(JsonField(dump, "MailPresent"), "true");
    // A sender with a display name is listed by that name, a bare address as it stands. The order
    // follows the numbers in the file names, even though the middle message lies in cur and the
    // others in new.
    std::vector<Entry> want = {
        {"Ann Example", "Minutes"}, {"bob@example.net", "Grüße"}, {"<no from>", "<no subject>"}};
    EXPECT_EQ(Entries(dump), want) << dump;
    auto sounds = EventsOf(run, "sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(JsonField(sounds[0], "file"), "beep");
    EXPECT_EQ(Snapshot(program.Maildir()), before);
}

// What counts is the S flag, not the folder: "2,RS" is left out although S isn't its first flag,
// while "2," in cur is still listed beside the message in new.
TEST(VimSource, UnreadOnlyCountsTheMessagesWithoutTheSeenFlag) {
    VimProgram program;
    program.Configure({"UnreadOnly=TRUE"});
    program.Deliver("cur/1765700000.a.host:2,S", Message("Seen <s@example.org>", "old"));
    program.Deliver("cur/1765700100.b.host:2,RS", Message("Replied <r@example.org>", "older"));
    program.Deliver("cur/1765700200.c.host:2,", Message("Looked <l@example.org>", "looked at"));
    program.Deliver("new/1765700300.d.host", Message("Fresh <f@example.org>", "new"));
    auto run = program.PollOnce();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string dump = program.Dump("polled.json");
    EXPECT_EQ(JsonField(dump, "total"), "2");
    std::vector<Entry> want = {{"Looked", "looked at"}, {"Fresh", "new"}};
    EXPECT_EQ(Entries(dump), want) << dump;
}

// `total` gives all 150 messages while `count` gives the 100 kept. The oldest 50 drop out, so
// entry 0 is "Message 51" and entry 99 is "Message 150".
TEST(VimSource, AHundredAndFiftyMessagesKeepTheLastHundred) {
    VimProgram program;
    program.Configure();
    for (int i = 1; i <= 150; ++i)
        program.Deliver("new/" + std::to_string(1765700000 + i) + ".m" + std::to_string(i),
                        Message("Sender " + std::to_string(i) + " <s@example.org>",
                                "Message " + std::to_string(i)));
    auto run = program.PollOnce();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string dump = program.Dump("polled.json");
    EXPECT_EQ(JsonField(dump, "total"), "150");
    EXPECT_EQ(JsonField(dump, "count"), "100");
    auto entries = Entries(dump);
    // Stops here if the size is wrong, since the loop indexes a fixed hundred entries.
    ASSERT_EQ(entries.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(entries[i].second, "Message " + std::to_string(51 + i)) << i;
}

TEST(VimSource, ALaterPollOfTheSameMessagesFindsNothingNewer) {
    VimProgram program;
    program.Configure({"PollInterval=10"});
    program.Deliver("new/1765700000.a.host", Message("Ann <a@example.org>", "one"));
    // A wait of 35 against a PollInterval of 10 leaves room for repeated polls over an unchanged
    // Maildir.
    auto run = program.Run({"wait 35", program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Several polls ran; only the first found a newer date and sounded.
    EXPECT_EQ(EventsOf(run, "sound").size(), 1u);
    EXPECT_EQ(JsonField(program.Dump("polled.json"), "count"), "1");
}

// Within one run, a poll that finds as many messages as the one before tells of mail only when a
// message's date is newer than any seen: one replaced by an older message is quiet, one replaced
// by a newer message sounds.
TEST(VimSource, TheSameCountTellsOfMailOnlyWithANewerDate) {
    VimProgram program;
    // The script's waits add up to 12, well under this interval, so the later polls come from
    // `syscommand 1` and not from the timer.
    program.Configure({"PollInterval=60"});
    program.Deliver("new/1765700000.a.host", Message("Ann <a@example.org>", "first"));
    program.Deliver("new/1765790000.b.host", Message("Bob <b@example.org>", "second"));
    // One message goes and one comes, so the count stays at two and only the date can tell of new
    // mail.
    auto replace = [&](const char* gone, const char* name, const std::string& text) {
        fs::remove(program.Maildir() / gone);
        program.Deliver(name, text);
    };
    auto run = harness_program::RunChangingBetweenPolls(
        program,
        {"wait 2", program.DumpTo("1.json"), "wait 3", "syscommand 1", "wait 2",
         program.DumpTo("2.json"), "wait 3", "syscommand 1", "wait 2", program.DumpTo("3.json"),
         "close"},
        {{"1.json",
          [&] {
              // 1765600000 lies below both earlier numbers, so the newest seen is still Bob's
              // 1765790000 and this poll must be quiet, although the file itself was written last.
              replace("new/1765700000.a.host", "new/1765600000.c.host",
                      Message("Cy <c@example.org>", "older"));
          }},
         {"2.json", [&] {
              // 1765880000 is above 1765790000, so the poll after this change sounds.
              replace("new/1765600000.c.host", "new/1765880000.d.host",
                      Message("Di <d@example.org>", "newer"));
          }}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Entries(program.Dump("2.json")),
              (std::vector<Entry>{{"Cy", "older"}, {"Bob", "second"}}));
    EXPECT_EQ(Entries(program.Dump("3.json")),
              (std::vector<Entry>{{"Bob", "second"}, {"Di", "newer"}}));
    // The start-up poll's sound and the newer message's; none for the older one.
    EXPECT_EQ(EventsOf(run, "sound").size(), 2u) << run.output;
}

// A login changed in Setup while a session is open closes that session and opens one for the new
// user, whose inbox the next poll lists.
TEST(VimSource, ALoginChangedInSetupOpensASessionForIt) {
    VimProgram program;
    auto made = testing_support::Run("/bin/sh",
                                     {"-c", "echo hidden | \"$0\" \"$1\" bob", POSTLET_VIM_USER,
                                      (program.folder() / "PO").string()},
                                     {}, program.folder());
    ASSERT_EQ(made.exitCode, 0) << made.output;
    program.Configure({"PollInterval=60"});
    program.Deliver("new/1765700000.a.host", Message("Ann <a@example.org>", "for alice"));
    // Written directly because Deliver puts messages in alice's Maildir only.
    std::ofstream(program.folder() / "PO" / "bob" / "new" / "1765700100.b.host")
        << Message("Bea <b@example.org>", "for bob");
    // Controls 101 and 102 receive bob's login and password, matching the user made above. `answer
    // NO` stands before `close` so that it is ready for the question that closing raises.
    auto run =
        program.Run({"wait 5", program.DumpTo("before.json"), "syscommand 2", "control 147 click",
                     "control 101 settext bob", "control 102 settext hidden", "control 1 click",
                     "control 1 click", "syscommand 1", "wait 5", program.DumpTo("after.json"),
                     "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Entries(program.Dump("before.json")), (std::vector<Entry>{{"Ann", "for alice"}}));
    // Only bob's message may appear; alice's still lies in her Maildir, so seeing it here would
    // mean the old session was still in use.
    EXPECT_EQ(Entries(program.Dump("after.json")), (std::vector<Entry>{{"Bea", "for bob"}}));
    // No session failed to open: only the question whether to save at the end.
    auto texts = MessageTexts(run);
    ASSERT_EQ(texts.size(), 1u) << run.output;
    EXPECT_NE(texts[0].find("Save setup?"), std::string::npos);
}

// The last three cases leave MailHost empty while VIM.INI names a good post office. With cc:Mail
// as provider the session still fails, while Notes falls back on VIM.INI's PostOffice and lists
// one message. "notes mail" shows that neither letter case nor text after the word prevents that.
TEST(VimSource, StartFailuresAreReportedAndNoPollRuns) {
    struct Case {
        const char* what;
        std::string provider; // VIM.INI's provider, "" for no VIM.INI
        std::string mailHost; // MailHost key
        std::string password;
        std::vector<std::string> messages;
        const char* count;
    } cases[] = {
        {"wrong password", "", "C:\\PO", "wrong", {"VIMOpenSession failed"}, "0"},
        {"cc:Mail gets the empty path", "cc:Mail", "", "secret", {"VIMOpenSession failed"}, "0"},
        {"Notes opens its default post office", "Notes", "", "secret", {}, "1"},
        {"notes in small letters", "notes mail", "", "secret", {}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh program and post office, so no VIM.INI or message carries over
        // from the one before.
        VimProgram program;
        if (!c.provider.empty()) program.Provider(c.provider, "C:\\PO");
        program.Config({"MessageSource=4", "Login=alice", "Password=" + StoredPassword(c.password),
                        "MailHost=" + c.mailHost});
        program.Deliver("new/1765700000.a.host", Message("Ann <a@example.org>", "one"));
        // The answer comes first because a failure box appears at start-up, before the wait is
        // over. Cases that expect no box use the same script.
        auto run = program.Run({"answer OK", "wait 5", program.DumpTo("polled.json"), "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(MessageTexts(run), c.messages);
        EXPECT_EQ(JsonField(program.Dump("polled.json"), "count"), c.count);
    }
}

TEST(VimSource, AMissingLibraryIsReported) {
    VimProgram program;
    program.Configure();
    // Whatever its name suggests, this call has to leave VIM.DLL unloadable, as the expected text
    // shows. The configuration is otherwise a working one, so the missing library is the only
    // cause of the message and of the zero count.
    ASSERT_TRUE(program.WithoutWinsockLibrary());
    auto run = program.Run({"answer OK", "wait 5", program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{"Unable to load VIM.DLL"});
    EXPECT_EQ(JsonField(program.Dump("polled.json"), "count"), "0");
}

} // namespace
