// The help window on a real display: Postlet runs with the SDL backend on an X server of the
// test's own, its Help command opens POSTLET.HLP's contents, and the X screen shows the help
// window readable: its active caption, the menu bar and the button bar in the system's colours,
// and the topic's black text and green jumps on white. The picture is kept in the build's
// screenshots folder (docs/help-window.png is one of them, looked at).
#include <gtest/gtest.h>

#include "gdi/surface.h"
#include "harness/program.h"
#include "support/test_support.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Where the help window opens on the default 1024×768 screen: 520×440 at the right, 24 from the
// top; the picture takes a margin of the desktop around it.
constexpr int kMargin = 8;
constexpr int kLeft = 480 - kMargin, kTop = 24 - kMargin;
constexpr int kWidth = 520 + 2 * kMargin, kHeight = 440 + 2 * kMargin;

win16::gdi::Surface Capture(Display* x) {
    win16::gdi::Surface picture(kWidth, kHeight);
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), kLeft, kTop, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    for (int y = 0; y < kHeight; ++y)
        for (int px = 0; px < kWidth; ++px) picture.At(px, y) = XGetPixel(image, px, y) & 0xFFFFFF;
    XDestroyImage(image);
    return picture;
}

// How many pixels of each colour lie in a band of rows.
std::map<uint32_t, int> Colours(const win16::gdi::Surface& picture, int top, int bottom) {
    std::map<uint32_t, int> count;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width; ++x) ++count[picture.At(x, y)];
    return count;
}

bool Readable(const win16::gdi::Surface& picture) {
    auto caption = Colours(picture, kMargin, kMargin + 20);
    auto text = Colours(picture, kMargin + 100, kHeight - kMargin - 10);
    return caption[0x000080] > 2000 && text[0xFFFFFF] > 50000 && text[0x000000] > 500 &&
           text[0x008000] > 200;
}

TEST(HelpDisplay, TheHelpWindowIsReadableOnTheXScreen) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);

    harness_program::Program program;
    program.Config({"MailFile=C:\\INBOX", "PollInterval=60", "Position=100,100",
                    "NoHeaderSize=300,240", "SoundOption=3"});
    program.File("INBOX", "");
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", server.display(), {"syscommand 6", "wait 10", "close"});
    });
    win16::gdi::Surface picture;
    bool readable = false;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!readable && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        picture = Capture(x);
        readable = Readable(picture);
    }
    runner.join();
    XCloseDisplay(x);

    std::filesystem::create_directories(POSTLET_SCREENSHOTS);
    std::filesystem::path file = std::filesystem::path(POSTLET_SCREENSHOTS) / "help-window.png";
    EXPECT_TRUE(win16::gdi::WritePng(picture, file));
    EXPECT_TRUE(readable) << "the help window never showed its text; see " << file << "\n"
                          << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

} // namespace
