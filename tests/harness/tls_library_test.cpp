// The TLS library is bound only by a TLS poll. A program folder without POSTTLS.DLL still polls
// in the clear, and a TLS poll there says which library is missing and ends before any byte of
// the protocol goes out.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "peers/scripted_peer.h"

#include <filesystem>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

namespace fs = std::filesystem;

// A copy of the program in a folder of its own with WINSOCK.DLL beside it, but no POSTTLS.DLL.
bool WithoutTlsLibrary(Program& program) {
    if (!program.WithoutWinsockLibrary()) return false;
    std::error_code error;
    fs::create_symlink(fs::path(POSTLET_EXE).parent_path() / "WINSOCK.DLL",
                       program.folder() / "bin" / "WINSOCK.DLL", error);
    return !error;
}

TEST(TlsLibrary, AMissingLibraryIsNamedAndOnlyTlsPollsNeedIt) {
    struct Case {
        const char* security;
        bool needsTls;
    };
    for (const Case& c : {Case{"0", false}, Case{"2", true}}) {
        SCOPED_TRACE(std::string("Security=") + c.security);
        peers::ScriptedPeer peer;
        if (c.needsTls)
            peer.Close(); // a TLS client would send its hello first; this one sends nothing
        else
            peer.Send("+OK ready\r\n").ExpectLine("USER postlet").Send("-ERR no\r\n").Close();
        auto port = peer.Start();
        ASSERT_NE(port, 0);
        Program program;
        ASSERT_TRUE(WithoutTlsLibrary(program));
        program.Environment("POSTLET_WINSOCK_PORTS",
                            "110=" + std::to_string(port) + ",995=" + std::to_string(port));
        program.Config({"MessageSource=5", "MailHost=127.0.0.1", "Login=postlet",
                        std::string("Security=") + c.security, "NetErrors=TRUE"});
        auto run = program.RunOnRealClock(
            {"until messagebox", "answer OK", "wait 1", "answer OK", "wait 1", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> texts;
        for (const auto& box : EventsOf(run, "messagebox")) texts.push_back(JsonField(box, "text"));
        ASSERT_FALSE(texts.empty()) << run.output;
        bool named =
            std::find(texts.begin(), texts.end(), "Unable to load POSTTLS.DLL") != texts.end();
        EXPECT_EQ(named, c.needsTls) << testing::PrintToString(texts);
        EXPECT_TRUE(peer.WaitDone(std::chrono::seconds(10)));
    }
}

} // namespace
