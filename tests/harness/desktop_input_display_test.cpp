// The program's windows among other programs on a real desktop: an X server and window manager
// of the test's own (Xvfb and openbox), the pointer and keys driven by xdotool through the X
// server's input path. A drag or a size released over the desktop ends there and the outline
// follows the pointer out of Postlet's windows; another program taking the focus turns the
// caption inactive, a click brings it back, and of two instances only one is active; the system
// menu leaves the caption active, closes at a click on the desktop and leaves the keys (End,
// Alt+Space) with the window once it closes; a scroll-bar thumb released over the desktop ends
// there.
//
// Each test ends its program by dragging the window to a place that the program's script waits
// for in the journal, so the script closes the program only once the test has seen what it
// looks for.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"
#include "support/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <future>
#include <string>
#include <vector>

using testing_support::EventsOf;
using testing_support::JsonField;
using testing_support::ShareOf;
using testing_support::XDesktop;
using testing_support::x::Within;

namespace {

using namespace std::chrono_literals;

struct Point {
    int x = 0, y = 0;
};
struct Extent {
    int cx = 0, cy = 0;
};

// The place of a host window on the screen, or (-1, -1) for none.
Point Where(Display* x, Window w) {
    Point at{-1, -1};
    if (w == 0) return at;
    int rx = 0, ry = 0;
    Window child;
    if (XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child)) at = {rx, ry};
    return at;
}

Extent SizeOf(Display* x, Window w) {
    XWindowAttributes a{};
    if (w == 0 || !XGetWindowAttributes(x, w, &a)) return {};
    return {a.width, a.height};
}

// The managed window whose title holds `text` and that stands at `place`, or 0.
Window TitledWindowAt(Display* x, const std::string& text, Point place) {
    for (unsigned long w :
         testing_support::x::Longs(x, DefaultRootWindow(x), "_NET_CLIENT_LIST", XA_WINDOW)) {
        Point at = Where(x, w);
        if (testing_support::x::Name(x, w).find(text) != std::string::npos && at.x == place.x &&
            at.y == place.y)
            return w;
    }
    return 0;
}

// Whether the caption bar of a window at `at`, `width` wide, is drawn active (navy,
// COLOR_ACTIVECAPTION) or inactive (white, COLOR_INACTIVECAPTION): the strip between the
// system-menu box and the minimize and maximize boxes, above the title's letters.
bool CaptionActive(Display* x, Point at, int width) {
    return ShareOf(x, at.x + 24, at.y + 4, width - 72, 3, 0x000080) > 0.6;
}
bool CaptionInactive(Display* x, Point at, int width) {
    return ShareOf(x, at.x + 24, at.y + 4, width - 72, 3, 0xFFFFFF) > 0.6;
}

// Whether a pop-up menu shows: a window that is not the window manager's, at least 100 pixels
// each way (the outline's strips are thin).
bool MenuShown(Display* x) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(x, children[i], &a) && a.override_redirect &&
            a.map_state == IsViewable && a.width >= 100 && a.height >= 100)
            shown = true;
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// Runs xdotool with the arguments; answers whether it did them.
bool XDo(const XDesktop& desktop, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return testing_support::RunOnDisplay(desktop.display(), arguments) == 0;
}

// A press at `from`, the pointer moved in steps to `to` and released there.
bool Drag(const XDesktop& desktop, Point from, Point to, bool release = true) {
    std::vector<std::string> steps = {
        "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "sleep",
        "0.2"};
    for (int i = 1; i <= 10; ++i) {
        steps.insert(steps.end(),
                     {"mousemove", std::to_string(from.x + (to.x - from.x) * i / 10),
                      std::to_string(from.y + (to.y - from.y) * i / 10), "sleep", "0.05"});
    }
    if (release) steps.insert(steps.end(), {"sleep", "0.2", "mouseup", "1"});
    return XDo(desktop, steps);
}

class DesktopInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // openbox keeps Alt+Space for its own menu unless told otherwise.
        desktop_.emplace(true, std::vector<std::string>{"xdotool"},
                         std::string(POSTLET_FIXTURES) + "/openbox/keys-to-programs.xml");
        if (!desktop_->skip.empty()) GTEST_SKIP() << desktop_->skip;
        ASSERT_TRUE(desktop_->error.empty()) << desktop_->error;
        x_ = desktop_->x;
    }

    // Starts the program at (left, top), 300 × 240, on the desktop with the script.
    std::future<testing_support::RunResult> Start(harness_program::Program& program, int left,
                                                  int top, std::vector<std::string> keys,
                                                  const std::vector<std::string>& script) {
        keys.insert(keys.end(), {"MailFile=C:\\INBOX", "SoundOption=3",
                                 "Position=" + std::to_string(left) + "," + std::to_string(top),
                                 "NoHeaderSize=300,240", "HeaderSize=300,240"});
        program.Config(keys);
        std::string display = desktop_->display();
        return std::async(std::launch::async, [&program, display, script] {
            return program.RunOn("sdl", display, script);
        });
    }

    // The program's window once it shows at (left, top); 0 when it never does, with what the
    // window manager managed instead and what the program did (once it has ended: its script
    // waits for the test to the end) added to the test's output.
    Window Shown(const std::string& title, int left, int top,
                 std::future<testing_support::RunResult>& running) {
        Window w = 0;
        if (Within([&] { return (w = TitledWindowAt(x_, title, {left, top})) != 0; })) return w;
        std::string managed;
        for (unsigned long c :
             testing_support::x::Longs(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW)) {
            Point at = Where(x_, c);
            managed += " \"" + testing_support::x::Name(x_, c) + "\" at " + std::to_string(at.x) +
                       "," + std::to_string(at.y) + ";";
        }
        auto run = running.get();
        std::string journal;
        for (const auto& line : run.journal) journal += line + "\n";
        ADD_FAILURE() << "no \"" << title << "\" at " << left << "," << top
                      << "; the managed windows:" << managed << "\nexit code " << run.exitCode
                      << "\n"
                      << run.output << journal;
        return 0;
    }

    std::optional<XDesktop> desktop_;
    Display* x_ = nullptr;
};

TEST_F(DesktopInput, ADragReleasedOverTheDesktopMovesTheWindowThere) {
    harness_program::Program program;
    program.File("INBOX", "");
    auto running = Start(program, 100, 100, {}, {"until window 500,490,", "wait 1", "close"});
    Window w = Shown("INBOX", 100, 100, running);
    ASSERT_NE(w, 0u) << "the window never showed at its place";
    Extent size = SizeOf(x_, w);

    // The caption is pressed and the pointer leaves every window of Postlet's for the desktop:
    // the outline follows it there (its top edge is the grey checker of black and white).
    ASSERT_TRUE(Drag(*desktop_, {200, 110}, {600, 500}, false));
    auto outlineAt = [&](int y) {
        double white = ShareOf(x_, 510, y, 280, 1, 0xFFFFFF);
        return white > 0.4 && white + ShareOf(x_, 510, y, 280, 1, 0x000000) > 0.95;
    };
    EXPECT_TRUE(Within([&] { return outlineAt(491); }))
        << "the outline did not follow the pointer over the desktop";
    EXPECT_TRUE(CaptionActive(x_, Where(x_, w), size.cx))
        << "the outline took the activation from the window";
    testing_support::x::KeepScreenshot(x_, "move-outline-over-desktop.png");

    ASSERT_TRUE(XDo(*desktop_, {"mouseup", "1"}));
    EXPECT_TRUE(Within([&] {
        Point at = Where(x_, w);
        return at.x == 500 && at.y == 490;
    })) << "the window did not move to where the button was released";
    // No outline is left over the window's frame.
    EXPECT_TRUE(Within([&] { return !outlineAt(491); }));

    auto run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto windows = EventsOf(run, "window");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(JsonField(windows.back(), "rect").substr(0, 8), "500,490,");
}

TEST_F(DesktopInput, ASizeReleasedOutsideEndsThere) {
    harness_program::Program program;
    program.File("INBOX", "");
    // The script waits for the window's new size, then for the test's last move.
    auto running = Start(program, 100, 100, {},
                         {"until window 100,100,70", "until window 50,50,", "wait 2", "close"});
    Window w = Shown("INBOX", 100, 100, running);
    ASSERT_NE(w, 0u);
    Extent before = SizeOf(x_, w);

    // The bottom-right corner of the frame is dragged out over the desktop and released there.
    Point corner{100 + before.cx - 2, 100 + before.cy - 2};
    ASSERT_TRUE(Drag(*desktop_, corner, {700, 650}, false));
    EXPECT_TRUE(Within([&] { return ShareOf(x_, 698, 400, 4, 100, 0xFFFFFF) > 0.3; }))
        << "the outline's right edge did not follow the pointer over the desktop";
    testing_support::x::KeepScreenshot(x_, "size-outline-over-desktop.png");
    ASSERT_TRUE(XDo(*desktop_, {"mouseup", "1"}));
    EXPECT_TRUE(Within([&] {
        Extent now = SizeOf(x_, w);
        return now.cx == before.cx + (700 - corner.x) && now.cy == before.cy + (650 - corner.y);
    })) << "the size did not end at the release";

    // The size is over: a drag of the caption moves the window, and moves only it.
    ASSERT_TRUE(Drag(*desktop_, {200, 110}, {150, 60}));
    EXPECT_TRUE(Within([&] {
        Point at = Where(x_, w);
        return at.x == 50 && at.y == 50;
    }));
    auto run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(DesktopInput, AnotherProgramsFocusTurnsTheCaptionInactiveAndAClickBringsItBack) {
    harness_program::Program first;
    first.File("INBOX", "");
    auto running = Start(first, 100, 100, {}, {"until window 100,400,", "close"});
    Window w = Shown("INBOX", 100, 100, running);
    ASSERT_NE(w, 0u);
    const int width = SizeOf(x_, w).cx;
    ASSERT_TRUE(Within([&] {
        return CaptionActive(x_, {100, 100}, width);
    })) << "the window did not start active";

    // Another client's window takes the focus through the window manager.
    Window other =
        XCreateSimpleWindow(x_, DefaultRootWindow(x_), 600, 100, 200, 150, 0, 0, 0x808080);
    XStoreName(x_, other, "Other client");
    XMapWindow(x_, other);
    XFlush(x_);
    ASSERT_TRUE(Within([&] { return testing_support::ManagedWindow(x_, "Other client") != 0; }));
    ASSERT_TRUE(XDo(*desktop_, {"windowactivate", "--sync", std::to_string(other)}));
    EXPECT_TRUE(Within([&] {
        return CaptionInactive(x_, {100, 100}, width);
    })) << "the caption stayed active while another program had the focus";
    testing_support::x::KeepScreenshot(x_, "caption-inactive-beside-another-program.png");

    // A click in the window makes it the active one again.
    ASSERT_TRUE(XDo(*desktop_, {"mousemove", "250", "250", "click", "1"}));
    EXPECT_TRUE(Within([&] {
        return CaptionActive(x_, {100, 100}, width);
    })) << "the click did not activate the window again";
    EXPECT_EQ(testing_support::ActiveManagedWindow(x_), w);

    // A second instance that starts takes the activation; the first one's caption goes inactive.
    harness_program::Program second;
    second.File("INBOX", "");
    auto secondRunning = Start(second, 500, 400, {}, {"until window 550,450,", "close"});
    Window w2 = Shown("INBOX", 500, 400, secondRunning);
    ASSERT_NE(w2, 0u);
    EXPECT_TRUE(Within([&] {
        return CaptionActive(x_, {500, 400}, width) && CaptionInactive(x_, {100, 100}, width);
    })) << "both instances look active, or neither";
    // A click on the first hands the activation back the other way.
    ASSERT_TRUE(XDo(*desktop_, {"mousemove", "250", "250", "click", "1"}));
    EXPECT_TRUE(Within([&] {
        return CaptionActive(x_, {100, 100}, width) && CaptionInactive(x_, {500, 400}, width);
    })) << "both instances look active, or neither";
    testing_support::x::KeepScreenshot(x_, "two-instances-one-active.png");

    ASSERT_TRUE(Drag(*desktop_, {600, 410}, {650, 460}));
    ASSERT_TRUE(Drag(*desktop_, {200, 110}, {200, 410}));
    auto run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto secondRun = secondRunning.get();
    EXPECT_EQ(secondRun.exitCode, 0) << secondRun.output;
    XDestroyWindow(x_, other);
}

TEST_F(DesktopInput, TheSystemMenuLeavesTheCaptionActiveAndEndScrollsOnceItCloses) {
    harness_program::Program program;
    program.File("INBOX", harness_program::Mailbox(40));
    auto running = Start(program, 100, 100, {"ShowHeaders=TRUE"},
                         {"until window 300,300,", program.DumpTo("state.json"), "close"});
    Window w = Shown("INBOX", 100, 100, running);
    ASSERT_NE(w, 0u);
    const Extent size = SizeOf(x_, w);
    ASSERT_TRUE(Within([&] { return CaptionActive(x_, {100, 100}, size.cx); }));

    // A click on the system-menu box opens the menu below it; the caption stays active.
    ASSERT_TRUE(XDo(*desktop_, {"mousemove", "108", "110", "click", "1"}));
    ASSERT_TRUE(Within([&] { return MenuShown(x_); })) << "the system menu did not open";
    EXPECT_TRUE(CaptionActive(x_, {100, 100}, size.cx))
        << "opening the system menu deactivated the caption";

    // A click on the desktop closes it, as a click anywhere outside a menu does, and the next
    // click on the box opens it again.
    ASSERT_TRUE(XDo(*desktop_, {"mousemove", "700", "600", "click", "1"}));
    EXPECT_TRUE(Within([&] { return !MenuShown(x_); }))
        << "a click on the desktop left the system menu open";
    ASSERT_TRUE(XDo(*desktop_, {"mousemove", "108", "110", "click", "1"}));
    ASSERT_TRUE(Within([&] { return MenuShown(x_); })) << "the system menu did not open again";

    // Escape closes it, and End at once goes to the end of the header list, which the vertical
    // scroll bar's thumb shows at the bar's bottom.
    auto scrollBar = [&] {
        win16::gdi::Surface screen = testing_support::x::ScreenPicture(x_);
        std::vector<uint32_t> column;
        for (int y = 100; y < 100 + size.cy; ++y) column.push_back(screen.At(100 + size.cx - 8, y));
        return column;
    };
    ASSERT_TRUE(XDo(*desktop_, {"key", "Escape"}));
    ASSERT_TRUE(Within([&] { return !MenuShown(x_); })) << "the system menu did not close";
    std::vector<uint32_t> top = scrollBar();
    ASSERT_TRUE(XDo(*desktop_, {"key", "End"}));
    EXPECT_TRUE(Within([&] { return scrollBar() != top; })) << "End did not scroll the list";
    testing_support::x::KeepScreenshot(x_, "end-after-system-menu.png");
    // Alt+Space opens the system menu from the keyboard as well, and Escape closes it again.
    ASSERT_TRUE(XDo(*desktop_, {"key", "alt+space"}));
    EXPECT_TRUE(Within([&] { return MenuShown(x_); })) << "Alt+Space did not open the system menu";
    ASSERT_TRUE(XDo(*desktop_, {"key", "Escape"}));
    EXPECT_TRUE(Within([&] { return !MenuShown(x_); }));

    ASSERT_TRUE(Drag(*desktop_, {200, 110}, {400, 310}));
    auto run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string dump = program.Dump("state.json");
    ASSERT_FALSE(dump.empty()) << run.output;
    EXPECT_NE(JsonField(dump, "ScrollLine"), "0") << dump;
    EXPECT_EQ(JsonField(dump, "ScrollLine"), JsonField(dump, "ScrollLineMax")) << dump;
}

// The header list's thumb is pressed and dragged down out of the window over the desktop, still
// near enough the bar to count, and released there: the list stands at its end, and the next
// drag of the caption moves the window, so the thumb's loop ended at that release.
TEST_F(DesktopInput, AThumbReleasedOverTheDesktopEndsThere) {
    harness_program::Program program;
    program.File("INBOX", harness_program::Mailbox(40));
    auto running = Start(program, 100, 100, {"ShowHeaders=TRUE"},
                         {"until window 300,300,", program.DumpTo("state.json"), "close"});
    Window w = Shown("INBOX", 100, 100, running);
    ASSERT_NE(w, 0u);
    const Extent size = SizeOf(x_, w);
    // The vertical bar runs down the client area's right edge, its thumb below the top arrow.
    const Point thumb{100 + size.cx - 12, 100 + 46};
    ASSERT_TRUE(Drag(*desktop_, thumb, {100 + size.cx + 20, 100 + size.cy + 20}));
    // The script writes its dump only once the window has moved there.
    ASSERT_TRUE(Drag(*desktop_, {200, 110}, {400, 310}));
    auto run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string dump = program.Dump("state.json");
    ASSERT_FALSE(dump.empty()) << "the caption's drag did not move the window: the thumb's loop "
                                  "went on\n"
                               << run.output;
    EXPECT_NE(JsonField(dump, "ScrollLine"), "0") << dump;
    EXPECT_EQ(JsonField(dump, "ScrollLine"), JsonField(dump, "ScrollLineMax")) << dump;
}

} // namespace
