// The mail reader on a real display: an X server and window manager of the test's own (Xvfb and
// openbox), and xterm as the reader. While the reader runs, a double-click on Postlet restores the
// reader's minimised window, and brings it back to the top when another window covers it; the
// journal tells each activation.
#include <gtest/gtest.h>

#include "gdi/surface.h"
#include "harness/program.h"
#include "support/test_support.h"
#include "support/x_client.h"
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testing_support::EventsOf;
using testing_support::JsonField;
using namespace testing_support::x;

namespace {

using namespace std::chrono_literals;

// The managed window of that title, or 0.
Window ManagedWindow(Display* x, const std::string& title) {
    for (unsigned long w : Longs(x, DefaultRootWindow(x), "_NET_CLIENT_LIST", XA_WINDOW))
        if (Name(x, w) == title) return w;
    return 0;
}

bool Iconic(Display* x, Window w) {
    Atom wmState = XInternAtom(x, "WM_STATE", False);
    auto state = Longs(x, w, "WM_STATE", wmState);
    return !state.empty() && state[0] == IconicState;
}

Window Active(Display* x) {
    auto active = Longs(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}

// Of the two windows, the one higher in the manager's stacking order.
Window Higher(Display* x, Window a, Window b) {
    Window higher = 0;
    for (unsigned long w : Longs(x, DefaultRootWindow(x), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        if (w == a || w == b) higher = w;
    return higher;
}

void DoubleClick(Display* x, int px, int py) {
    XTestFakeMotionEvent(x, -1, px, py, 0);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(x, 1, True, 20);
        XTestFakeButtonEvent(x, 1, False, 20);
    }
    XFlush(x);
}

TEST(ReaderDisplay, ADoubleClickRestoresTheReaderAndBringsItBackToTheTop) {
    for (const char* program : {"Xvfb", "openbox", "xterm"})
        if (!testing_support::OnPath(program))
            GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    DisplayProgram manager(server.display(), {"openbox", "--sm-disable"});
    ASSERT_TRUE(Within([&] {
        return !Longs(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    })) << "openbox did not start";

    harness_program::Program program;
    // The reader is a script that starts xterm, so the reader's window belongs to a descendant.
    program.File("reader", "#!/bin/sh\nxterm -geometry 60x10+0+0 -title 'Reader of Postlet' "
                           "-e sh -c 'while [ ! -e \"$0.go\" ]; do sleep 0.1; done' \"$0\"\n");
    std::filesystem::permissions(program.folder() / "reader", std::filesystem::perms::owner_all);
    program.File("INBOX", "");
    program.Config({"MailFile=C:\\INBOX", "LaunchReader=TRUE", "MailReader=C:\\reader",
                    "SoundOption=3", "Position=600,400", "NoHeaderSize=300,200"});
    auto running = std::async(std::launch::async, [&] {
        return program.RunOn(
            "sdl", server.display(),
            {"until exec", "until activate restore", "until activate raise", "wait 1", "close"});
    });

    Window reader = 0;
    ASSERT_TRUE(Within([&] { return (reader = ManagedWindow(x, "Reader of Postlet")) != 0; }));
    // Minimised, the reader comes back with a double-click on Postlet.
    XIconifyWindow(x, reader, DefaultScreen(x));
    XFlush(x);
    ASSERT_TRUE(Within([&] { return Iconic(x, reader); }));
    DoubleClick(x, 750, 500);
    EXPECT_TRUE(Within([&] { return !Iconic(x, reader) && Active(x) == reader; }))
        << "the reader's window was restored";

    // Another window covers it; the next double-click brings the reader back to the top.
    DisplayProgram other(server.display(), {"xterm", "-geometry", "60x10+0+0", "-title", "Other"});
    Window covering = 0;
    ASSERT_TRUE(Within(
        [&] { return (covering = ManagedWindow(x, "Other")) != 0 && Active(x) == covering; }));
    ASSERT_EQ(Higher(x, reader, covering), covering);
    DoubleClick(x, 750, 500);
    EXPECT_TRUE(Within([&] {
        return Active(x) == reader && Higher(x, reader, covering) == reader;
    })) << "the reader's window is on top again";

    // With POSTLET_TEST_SCREENSHOTS set to a folder, the screen is kept there as it stands now.
    KeepScreenshot(x, "reader-brought-to-top.png");

    auto run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto activations = EventsOf(run, "activate");
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(JsonField(activations[0], "title"), "Reader of Postlet");
    EXPECT_EQ(JsonField(activations[0], "action"), "restore");
    EXPECT_EQ(JsonField(activations[1], "action"), "raise");
    EXPECT_EQ(EventsOf(run, "exec").size(), 1u) << "nothing more was started";
    program.File("reader.go", "");
    XCloseDisplay(x);
}

} // namespace
