// The host ending the program by a signal, as a desktop's logout or a terminal's Ctrl+C does: the
// program ends its session as Windows ends one, so what it saves at the end is saved.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "peers/unanswered_listener.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SessionEnd, EachEndingSignalSavesTheGeometryAndEndsTheProgram) {
    for (const char* signal : {"TERM", "HUP", "INT"}) {
        SCOPED_TRACE(signal);
        Program program;
        program.File("INBOX", harness_program::Mailbox(1));
        // A fresh configuration holds no geometry; only the session's end can have written it.
        program.Config({"MailFile=C:\\INBOX"});
        ASSERT_TRUE(program.UseShell(std::string("kill -") + signal + " $pid"));

        auto run = program.RunOnRealClock({"wait 120"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_FALSE(run.journal.empty());
        EXPECT_NE(run.journal.back().find("\"event\":\"exit\""), std::string::npos)
            << run.journal.back();
        EXPECT_EQ(JsonField(run.journal.back(), "code"), "0");
        const std::string ini = Read(program.folder() / "POSTLET.INI");
        EXPECT_NE(ini.find("Position="), std::string::npos) << ini;
        EXPECT_NE(ini.find("NoHeaderSize="), std::string::npos) << ini;
    }
}

TEST(SessionEnd, ASecondSignalEndsTheProgramAtOnce) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(1));
    program.Config({"MailFile=C:\\INBOX"});
    // Stopped, the program holds both signals until it goes on, so the second one arrives
    // before the first one's session end has begun.
    ASSERT_TRUE(
        program.UseShell("kill -STOP $pid; kill -TERM $pid; kill -HUP $pid; kill -CONT $pid"));

    auto run = program.RunOnRealClock({"wait 120"});
    EXPECT_TRUE(run.exitCode == 128 + 15 || run.exitCode == 128 + 1) << run.exitCode;
    EXPECT_TRUE(EventsOf(run, "exit").empty()) << "ended without the session's end";
    EXPECT_EQ(Read(program.folder() / "POSTLET.INI").find("Position="), std::string::npos);
}

// A poll under way when the session ends is aborted: its socket is closed before the program
// ends, as the program does at the end of a Windows session.
TEST(SessionEnd, APollUnderWayIsAbortedFirst) {
    peers::UnansweredListener listener;
    ASSERT_NE(listener.port(), 0);
    Program program;
    const std::string port = std::to_string(listener.port());
    program.Environment("POSTLET_WINSOCK_PORTS", "110=" + port);
    program.Config({"MessageSource=5", "MailHost=127.0.0.1", "Login=postlet",
                    "Password=" + harness_program::StoredPassword("Pl-secret-7")});
    ASSERT_TRUE(program.UseShell("kill -TERM $pid", "socket"));

    auto run = program.RunOnRealClock({"wait 120"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto sockets = EventsOf(run, "socket");
    ASSERT_EQ(sockets.size(), 2u) << run.output;
    EXPECT_EQ(JsonField(sockets[0], "action"), "connect");
    EXPECT_EQ(JsonField(sockets[1], "action"), "close");
    ASSERT_FALSE(run.journal.empty());
    EXPECT_NE(run.journal.back().find("\"event\":\"exit\""), std::string::npos)
        << run.journal.back();
}

} // namespace
