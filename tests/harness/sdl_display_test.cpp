// The program on a real display: Postlet runs with the SDL backend on an X server of the test's
// own, and the X screen shows its window at its configured place in the configured colours — the
// window colour without mail, then the mail colour once the mailbox holds mail.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"
#include "support/x_desktop.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <thread>

using testing_support::ShareOf;

namespace {

using namespace std::chrono_literals;

constexpr unsigned long kNoMailColor = 0x80FF80; // RGB(128, 255, 128): ColorList entry 3
constexpr unsigned long kMailColor = 0xFF8040;   // RGB(255, 128, 64): ColorList entry 4

// Looks at the window's place until the colour covers most of its client area, or time is up.
bool Shows(Display* x, unsigned long color) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The client area of a 300×240 window at (100, 100): inside its frame and caption.
        if (ShareOf(x, 110, 130, 280, 200, color) > 0.4) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST(SdlDisplay, TheWindowShowsItsColoursOnTheXScreen) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);

    harness_program::Program program;
    // Colours in COLORREF form (0x00BBGGRR): entry 3 without mail, entry 4 with mail.
    program.Config({"MailFile=C:\\INBOX", "PollInterval=5", "Position=100,100",
                    "NoHeaderSize=300,240", "SoundOption=3",
                    "ColorList=65535,0,16711680,8454016,4227327"});
    program.File("INBOX", "");

    // The program runs on the real clock while the test watches the X screen; mail arrives when
    // the test writes the mailbox, and the script ends the program after 20 seconds.
    std::atomic<bool> done{false};
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", server.display(), {"wait 20", "close"});
        done = true;
    });
    bool noMail = Shows(x, kNoMailColor);
    program.File("INBOX", harness_program::Mailbox(3));
    bool mail = Shows(x, kMailColor);
    runner.join();
    XCloseDisplay(x);

    EXPECT_TRUE(noMail) << "the window colour without mail never showed\n" << run.output;
    EXPECT_TRUE(mail) << "the mail colour never showed\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

} // namespace
