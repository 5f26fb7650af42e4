// A display without a sound device: the program says so in one line of its own, not in the sound
// library's reports, and journals its sounds all the same.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"
#include "support/xvfb.h"

#include <filesystem>
#include <sstream>

using harness_program::Program;
using testing_support::EventsOf;

namespace {

TEST(NoAudio, OneLineSaysSoundsAreOnlyJournaled) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound device";
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

    Program program;
    program.File("INBOX", harness_program::Mailbox(2));
    program.Config({"MailFile=C:\\INBOX", "ShowHeaders=TRUE"});
    program.Environment("POSTLET_DISPLAY", "sdl");
    program.Environment("DISPLAY", server.display());
    // ALSA is the driver that reports loudest where there is no card.
    program.Environment("SDL_AUDIODRIVER", "alsa");
    // A sanitizer build's leak checker reports its suppressions at exit; that is not the program.
    program.Environment("LSAN_OPTIONS", "print_suppressions=0");
    auto run = program.RunOnRealClock({"until sound", "wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_EQ(EventsOf(run, "sound").size(), 1u);
    std::istringstream output(run.output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        if (!line.empty()) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{"no audio device: sounds are journaled only"})
        << run.output;
}

} // namespace
