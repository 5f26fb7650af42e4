// Postlet as a user installs it: `cmake --install` of this build into a fresh prefix gives a
// program that runs from its own place, whatever the current directory, with nothing of the
// build tree on its search paths.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "peers/scripted_peer.h"
#include "support/xvfb.h"

#include <filesystem>
#include <string>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// An install into a prefix of its own, made once for the tests below.
class Install : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>();
        // The prefix named with a blank, as users' folders may be.
        root_ = prefix_->path() / "installed postlet";
        auto run = testing_support::Run(
            POSTLET_CMAKE, {"--install", POSTLET_BUILD_DIR, "--prefix", root_.string()}, {},
            prefix_->path(), 120);
        installOutput_ = run.output;
        installed_ = run.exitCode == 0;
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    void SetUp() override { ASSERT_TRUE(installed_) << installOutput_; }

    static fs::path Executable() { return root_ / "bin" / "postlet"; }

    static inline std::unique_ptr<TempDir> prefix_;
    static inline fs::path root_;
    static inline bool installed_ = false;
    static inline std::string installOutput_;
};

TEST_F(Install, PlacesTheProgramItsLibrariesAndTheirRunPaths) {
    for (const char* file : {"bin/postlet", "bin/WINSOCK.DLL", "bin/POSTTLS.DLL", "bin/POSTLET.HLP",
                             "lib/postlet/libwin16.so", "lib/postlet/libwin16-sdl.so"})
        EXPECT_TRUE(fs::is_regular_file(root_ / file)) << file;
    // What the loader takes for each installed binary: every library found, the platform library
    // of the install, never the one of the build tree. The TLS library needs no platform library.
    for (const char* binary :
         {"bin/postlet", "bin/WINSOCK.DLL", "lib/postlet/libwin16-sdl.so", "bin/POSTTLS.DLL"}) {
        SCOPED_TRACE(binary);
        TempDir elsewhere;
        auto run =
            testing_support::Run("/usr/bin/ldd", {(root_ / binary).string()}, {}, elsewhere.path());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(POSTLET_BUILD_DIR), std::string::npos) << run.output;
        if (std::string(binary) == "bin/POSTTLS.DLL") continue;
        const std::string arrow = "libwin16.so => ";
        auto at = run.output.find(arrow);
        ASSERT_NE(at, std::string::npos) << run.output;
        at += arrow.size();
        fs::path found = run.output.substr(at, run.output.find(" (", at) - at);
        std::error_code error;
        EXPECT_TRUE(fs::equivalent(found, root_ / "lib" / "postlet" / "libwin16.so", error))
            << run.output;
    }
}

TEST_F(Install, InstalledProgramPollsAMailFile) {
    Program program;
    program.UseExecutable(Executable().string());
    program.File("INBOX", harness_program::Mailbox(3));
    program.Config({"MailFile=C:\\INBOX", "ShowHeaders=TRUE"});
    auto run = program.Run({"wait 2", program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string dump = program.Dump("polled.json");
    EXPECT_EQ(JsonField(dump, "MailPresent"), "true");
    EXPECT_EQ(JsonField(dump, "count"), "3");
    EXPECT_EQ(EventsOf(run, "sound").size(), 1u);
    EXPECT_TRUE(EventsOf(run, "messagebox").empty()) << run.output;
}

// On a display the installed platform library finds the display backend's library beside itself:
// the program shows its window there rather than running headless.
TEST_F(Install, InstalledProgramFindsItsDisplayBackend) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Program program;
    program.UseExecutable(Executable().string());
    program.File("INBOX", "");
    program.Config({"MailFile=C:\\INBOX"});
    program.Environment("LSAN_OPTIONS", "print_suppressions=0");
    auto run = program.RunOn("sdl", server.display(), {"wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("running headless"), std::string::npos) << run.output;
    EXPECT_FALSE(EventsOf(run, "window").empty()) << run.output;
}

// The Help command finds POSTLET.HLP beside the installed program and opens its contents.
TEST_F(Install, InstalledProgramOpensItsHelpFile) {
    Program program;
    program.UseExecutable(Executable().string());
    program.File("INBOX", "");
    program.Config({"MailFile=C:\\INBOX"});
    auto run = program.Run({"syscommand 6", "wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto help = EventsOf(run, "help");
    ASSERT_FALSE(help.empty()) << run.output;
    EXPECT_EQ(JsonField(help[0], "command"), "contents");
    std::string file = JsonField(help[0], "file");
    EXPECT_EQ(file.substr(file.rfind('\\') + 1), "POSTLET.HLP");
    EXPECT_TRUE(EventsOf(run, "messagebox").empty()) << "the file was found and read\n"
                                                     << run.output;
}

// The network source loads WINSOCK.DLL from the installed program's directory: the poll reaches
// the server, whose refusal is the only message.
TEST_F(Install, InstalledProgramLoadsItsWinsockLibrary) {
    peers::ScriptedPeer peer;
    peer.Send("-ERR not today\r\n").Close();
    auto port = peer.Start();
    ASSERT_NE(port, 0);
    Program program;
    program.UseExecutable(Executable().string());
    program.Environment("POSTLET_WINSOCK_PORTS", "110=" + std::to_string(port));
    program.Config({"MessageSource=5", "MailHost=127.0.0.1", "Login=postlet", "NetErrors=TRUE"});
    auto run = program.RunOnRealClock({"until socket close", "wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto connects = EventsOf(run, "socket");
    ASSERT_FALSE(connects.empty()) << run.output;
    EXPECT_EQ(JsonField(connects[0], "action"), "connect");
    EXPECT_EQ(JsonField(connects[0], "port"), "110");
    for (const auto& box : EventsOf(run, "messagebox"))
        EXPECT_EQ(JsonField(box, "text").find("Unable to load"), std::string::npos);
    EXPECT_TRUE(peer.WaitDone(std::chrono::seconds(10)));
}

} // namespace
