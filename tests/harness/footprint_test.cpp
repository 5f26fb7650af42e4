// What an idle process holds. A headless run loads no display or sound library, and a run that
// polls without TLS no TLS library, so it costs no memory for them; a run on a display loads them
// with the SDL backend, from beside the platform library. The libraries that find faces and draw
// text go once the program has drawn nothing new for a few seconds. A headless screen is never
// drawn as one picture unless a screenshot asks for it, so a large screen costs a headless run
// nothing.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"
#include "support/xvfb.h"

#include <fstream>
#include <optional>
#include <sstream>

using harness_program::Program;
using testing_support::EventsOf;

namespace {

// The libraries a display brings, and those of TLS, by the start of their file names.
const char* const kDisplayLibraries[] = {"libSDL2", "libX11", "libasound", "libpulse",
                                         "libwin16-sdl"};
const char* const kTlsLibraries[] = {"libssl", "libcrypto", "POSTTLS.DLL"};

bool Maps(const std::string& maps, const std::string& library) {
    return maps.find("/" + library) != std::string::npos;
}

// Runs the program until its first sound and answers the file /proc/PID/`what` as it stood
// `seconds` after that, read from outside; `display` empty runs it headless.
std::optional<std::string> AfterTheFirstSound(const std::string& what, const std::string& display,
                                              std::string& output, const std::string& screen = "",
                                              int seconds = 1) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(1));
    program.Config({"MailFile=C:\\INBOX"});
    program.Environment("LSAN_OPTIONS", "print_suppressions=0");
    if (!screen.empty()) program.Environment("POSTLET_SCREEN", screen);
    if (!program.UseShell("sleep " + std::to_string(seconds) + "; cat /proc/$pid/" + what +
                              " >\"$PWD/probe\"; kill -TERM $pid",
                          "sound"))
        return std::nullopt;
    auto run = display.empty() ? program.RunOnRealClock({"wait 120"})
                               : program.RunOn("sdl", display, {"wait 120"});
    output = run.output;
    if (run.exitCode != 0 || EventsOf(run, "sound").empty()) return std::nullopt;
    std::ifstream in(program.folder() / "probe");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// VmRSS of a /proc/PID/status, in kB (-1 when missing).
long ResidentKb(const std::string& status) {
    auto at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

TEST(HostLibraries, AHeadlessProcessMapsNoDisplaySoundOrTlsLibrary) {
    std::string output;
    auto maps = AfterTheFirstSound("maps", "", output);
    ASSERT_TRUE(maps) << output;
    ASSERT_TRUE(Maps(*maps, "libwin16.so")) << "the maps are the program's:\n" << *maps;
    for (const char* library : kDisplayLibraries)
        EXPECT_FALSE(Maps(*maps, library)) << library << " is mapped:\n" << *maps;
    for (const char* library : kTlsLibraries)
        EXPECT_FALSE(Maps(*maps, library)) << library << " is mapped:\n" << *maps;
}

TEST(HostLibraries, AnIdleHeadlessProcessLetsGoOfTheTextLibraries) {
    std::string output;
    auto maps = AfterTheFirstSound("maps", "", output, "", 6);
    ASSERT_TRUE(maps) << output;
    ASSERT_TRUE(Maps(*maps, "libwin16.so")) << "the maps are the program's:\n" << *maps;
    for (const char* library : {"libfreetype", "libpng", "libfontconfig", "libexpat", "C.utf8"})
        EXPECT_FALSE(Maps(*maps, library)) << library << " is mapped:\n" << *maps;
}

TEST(HostLibraries, AProcessOnADisplayLoadsTheSdlBackendFromBesideTheLayer) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    std::string output;
    auto maps = AfterTheFirstSound("maps", server.display(), output);
    ASSERT_TRUE(maps) << output;
    EXPECT_EQ(output.find("running headless"), std::string::npos) << output;
    for (const char* library : {"libSDL2", "libX11"})
        EXPECT_TRUE(Maps(*maps, library)) << library << " is not mapped:\n" << *maps;
    EXPECT_TRUE(Maps(*maps, std::string(POSTLET_BINARY_DIR).substr(1) + "/libwin16-sdl.so"))
        << *maps;
}

// The same idle program on the smallest and on the largest screen the layer takes: the largest
// would need 256 MB for a picture of the whole screen, which a headless run never makes.
TEST(HeadlessScreen, ALargeScreenCostsNoMemoryUntilAScreenshot) {
    std::string output;
    auto small = AfterTheFirstSound("status", "", output, "640x480");
    ASSERT_TRUE(small) << output;
    auto large = AfterTheFirstSound("status", "", output, "8192x8192");
    ASSERT_TRUE(large) << output;
    long smallKb = ResidentKb(*small), largeKb = ResidentKb(*large);
    ASSERT_GT(smallKb, 0) << *small;
    EXPECT_LT(largeKb - smallKb, 16 * 1024)
        << "640x480: " << smallKb << " kB, 8192x8192: " << largeKb << " kB";
}

} // namespace
