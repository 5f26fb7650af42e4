// What a process maps: a headless run loads no display or sound library, so it costs no memory
// for them; a run on a display loads them with the SDL backend, from beside the platform library.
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

// The libraries a display brings, by the start of their file names.
const char* const kDisplayLibraries[] = {"libSDL2", "libX11", "libasound", "libpulse",
                                         "libwin16-sdl"};

bool Maps(const std::string& maps, const std::string& library) {
    return maps.find("/" + library) != std::string::npos;
}

// Runs the program until its first sound and answers its /proc/PID/maps as it stood a second
// after that, read from outside; `display` empty runs it headless.
std::optional<std::string> MapsAfterTheFirstSound(const std::string& display, std::string& output) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(1));
    program.Config({"MailFile=C:\\INBOX"});
    program.Environment("LSAN_OPTIONS", "print_suppressions=0");
    if (!program.UseShell("sleep 1; cat /proc/$pid/maps >\"$PWD/maps\"; kill -TERM $pid", "sound"))
        return std::nullopt;
    auto run = display.empty() ? program.RunOnRealClock({"wait 120"})
                               : program.RunOn("sdl", display, {"wait 120"});
    output = run.output;
    if (run.exitCode != 0 || EventsOf(run, "sound").empty()) return std::nullopt;
    std::ifstream in(program.folder() / "maps");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HostLibraries, AHeadlessProcessMapsNoDisplayOrSoundLibrary) {
    std::string output;
    auto maps = MapsAfterTheFirstSound("", output);
    ASSERT_TRUE(maps) << output;
    ASSERT_TRUE(Maps(*maps, "libwin16.so")) << "the maps are the program's:\n" << *maps;
    for (const char* library : kDisplayLibraries)
        EXPECT_FALSE(Maps(*maps, library)) << library << " is mapped:\n" << *maps;
}

TEST(HostLibraries, AProcessOnADisplayLoadsTheSdlBackendFromBesideTheLayer) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    std::string output;
    auto maps = MapsAfterTheFirstSound(server.display(), output);
    ASSERT_TRUE(maps) << output;
    EXPECT_EQ(output.find("running headless"), std::string::npos) << output;
    for (const char* library : {"libSDL2", "libX11"})
        EXPECT_TRUE(Maps(*maps, library)) << library << " is not mapped:\n" << *maps;
    EXPECT_TRUE(Maps(*maps, std::string(POSTLET_BINARY_DIR).substr(1) + "/libwin16-sdl.so"))
        << *maps;
}

} // namespace
