// The PMail/NetWare source through the harness: NOVLINK.DLL finds the user's new-mail folder on
// a server of the simulated NetWare shell, and the program lists the "*.CNM" files there, header-
// only messages as PMail leaves them, one a file.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <chrono>
#include <thread>

using harness_program::Entries;
using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

using Listed = std::vector<std::pair<std::string, std::string>>;

// FS1 is the default server, where the user is 1234A; MAILHUB the second, where the user is 2B0.
constexpr const char* kShell = "default = 1\n"
                               "[server 1]\nname = FS1\nconnection = 3\nobject = 1234A\n"
                               "sys = fs1\n"
                               "[server 2]\nname = MAILHUB\nconnection = 7\nobject = 2B0\n"
                               "sys = hub\n";

std::string Message(const std::string& from, const std::string& subject) {
    return "From: " + from + "\r\nTo: reader@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 14 Dec 2026 09:00:00 +0100\r\nX-Mailer: Pegasus Mail\r\n"
           "Message-ID: <" +
           subject + "@example.org>\r\n";
}

void PrepareShell(Program& program) {
    program.File("netware.cfg", kShell);
    program.Environment("POSTLET_NETWARE", (program.folder() / "netware.cfg").string());
}

TEST(NetWare, NewMailFilesOnTheServerAreListed) {
    struct Case {
        const char* name;
        const char* mailFile;
        const char* folder;
        const char* unreadOnly;
        Listed listed;
    };
    const Case cases[] = {
        // The files in name order, "!" before the digits; the list shows the sender's name.
        {"default server", "", "fs1/MAIL/1234A", "FALSE", {{"Bob", "Lunch"}, {"Ann", "Budget"}}},
        {"named server", "MailHub", "hub/MAIL/2B0", "FALSE", {{"Bob", "Lunch"}, {"Ann", "Budget"}}},
        // "!" marks a message the user has read.
        {"unread only", "mailhub", "hub/MAIL/2B0", "TRUE", {{"Ann", "Budget"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        PrepareShell(program);
        std::string folder = c.folder;
        program.File(folder + "/00000001.CNM", Message("Ann <ann@example.org>", "Budget"));
        program.File(folder + "/!0000002.CNM", Message("Bob <bob@example.org>", "Lunch"));
        program.File(folder + "/NOTMAIL.TXT", Message("Eve <eve@example.org>", "Not listed"));
        program.Config({"MessageSource=1", std::string("MailFile=") + c.mailFile,
                        std::string("UnreadOnly=") + c.unreadOnly, "ShowHeaders=TRUE"});
        auto run = program.Run({"wait 1", program.DumpTo("polled.json"), "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(EventsOf(run, "messagebox").empty()) << run.output;
        auto dump = program.Dump("polled.json");
        EXPECT_EQ(Entries(dump), c.listed) << dump;
        EXPECT_EQ(JsonField(dump, "MailPresent"), "true");
        auto icons = EventsOf(run, "icon");
        ASSERT_FALSE(icons.empty());
        EXPECT_EQ(JsonField(icons.back(), "icon"), "MAIL_ICON");
    }
}

// The folder fills while the program runs: the next poll notices the growth and lists the file.
TEST(NetWare, MailArrivingOnTheServerIsNoticed) {
    Program program;
    PrepareShell(program);
    std::filesystem::create_directories(program.folder() / "fs1/MAIL/1234A");
    program.Config({"MessageSource=1", "MailFile=", "PollInterval=5", "ShowHeaders=TRUE"});
    // The message comes once the state before it has been written down, and the state after it
    // is written once the poll that found it has sounded.
    auto run = harness_program::RunChangingBetweenPolls(
        program,
        {"wait 1", program.DumpTo("before.json"), "until sound", program.DumpTo("after.json"),
         "close"},
        {{"before.json", [&program] {
              program.File("fs1/MAIL/1234A/00000001.CNM",
                           Message("Ann <ann@example.org>", "Budget"));
          }}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(JsonField(program.Dump("before.json"), "MailPresent"), "false");
    auto after = program.Dump("after.json");
    EXPECT_EQ(Entries(after), (Listed{{"Ann", "Budget"}})) << after;
    EXPECT_EQ(JsonField(after, "MailPresent"), "true");
    EXPECT_EQ(EventsOf(run, "sound").size(), 1u);
}

// Without a connection the library's warning is what the user sees, and nothing is listed.
TEST(NetWare, AServerWithoutConnectionGivesTheLibrarysWarning) {
    Program program;
    PrepareShell(program);
    program.Config({"MessageSource=1", "MailFile=NOSUCH"});
    auto run = program.Run({"until messagebox Warning", "answer OK", "wait 1",
                            program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(JsonField(boxes.front(), "text"),
              "Warning:  No NetWare connection\nor invalid server");
    EXPECT_EQ(JsonField(program.Dump("polled.json"), "MailPresent"), "false");
}

} // namespace
