// The tray on an X display without a StatusNotifierWatcher: the minimised window's icon goes into
// the display's XEmbed system tray (trayer, on an X server of the test's own), shows the mail
// icon there, and a click on it restores the window. With POSTLET_TEST_SCREENSHOTS set, the tray
// is kept as xembed-tray.png. A display whose tray starts only later, and ends, keeps the window
// on the desktop whenever no tray holds its icon.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"
#include "support/x_client.h"
#include "support/xvfb.h"

#include <X11/extensions/XTest.h>

#include <map>
#include <optional>
#include <thread>

using harness_program::Program;
using namespace testing_support::x;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

// The tray's place on the screen: a row along the top edge.
constexpr Placement kTray{0, 0, 200, 32};

// The pixels of the tray that differ from its commonest colour (its background), as a
// rectangle; empty when the tray shows nothing but its background.
Placement Drawn(Display* x) {
    win16::gdi::Surface screen = ScreenPicture(x);
    std::map<uint32_t, int> counts;
    for (int py = kTray.y; py < kTray.y + kTray.height; ++py)
        for (int px = kTray.x; px < kTray.x + kTray.width; ++px) ++counts[screen.At(px, py)];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [color, count] : counts)
        if (count > most) most = count, background = color;
    int left = kTray.width, top = kTray.height, right = -1, bottom = -1, drawn = 0;
    for (int py = kTray.y; py < kTray.y + kTray.height; ++py)
        for (int px = kTray.x; px < kTray.x + kTray.width; ++px)
            if (screen.At(px, py) != background) {
                ++drawn;
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
    // The icon's frame and picture, not a stray pixel or two.
    if (drawn < 40) return {};
    return Placement{left, top, right - left + 1, bottom - top + 1};
}

// trayer as a row of 200 by 32 pixels at the top left.
std::vector<std::string> Trayer() {
    return {"trayer", "--edge",        "top",   "--align",       "left",  "--widthtype",
            "pixel",  "--width",       "200",   "--heighttype",  "pixel", "--height",
            "32",     "--SetDockType", "false", "--transparent", "false"};
}

// An X server of the test's own, a connection to it that the test may close early (to end a
// script that waits for what never came), and the program with mail and TrayIcon, without a bus.
class TrayXEmbed : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* program : {"Xvfb", "trayer"})
            if (!testing_support::OnPath(program))
                GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        x = XOpenDisplay(server.display().c_str());
        ASSERT_NE(x, nullptr);
        TolerateVanishingWindows();
        program.File("INBOX", harness_program::Mailbox(1));
        program.Config({"MailFile=C:\\INBOX", "SoundOption=3", "TrayIcon=TRUE", "Position=300,300",
                        "NoHeaderSize=300,200"});
        // No session bus: the display's tray is the only one.
        program.Environment("DBUS_SESSION_BUS_ADDRESS", "");
    }
    void TearDown() override {
        if (x != nullptr) XCloseDisplay(x);
    }
    testing_support::Xvfb server;
    Display* x = nullptr;
    Program program; // with mail, TrayIcon on
};

TEST_F(TrayXEmbed, TheIconShowsInTheDisplaysTrayAndItsClickRestoresTheWindow) {
    DisplayProgram tray(server.display(), Trayer());
    Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(Within([&] { return XGetSelectionOwner(x, selection) != None; }))
        << "trayer did not start";
    ASSERT_TRUE(Within([&] { return Drawn(x).width == 0; })) << "the tray is not empty at first";

    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", server.display(),
                            {"wait 1", "syscommand SC_MINIMIZE", "until trayicon delete",
                             program.DumpTo("restored.json"), "wait 1", "close"});
    });
    Placement icon;
    bool shown = Within([&] {
        icon = Drawn(x);
        return icon.width >= 10 && icon.height >= 10;
    });
    if (shown) {
        KeepScreenshot(x, "xembed-tray.png", kTray);
        XTestFakeMotionEvent(x, -1, icon.x + icon.width / 2, icon.y + icon.height / 2, 0);
        XTestFakeButtonEvent(x, 1, True, 20);
        XTestFakeButtonEvent(x, 1, False, 20);
        XFlush(x);
    }
    bool emptied = shown && Within([&] { return Drawn(x).width == 0; });
    if (!shown) {
        // The script waits for the click: end it from outside.
        XCloseDisplay(x);
        x = nullptr;
    }
    runner.join();
    std::string journal;
    for (const auto& line : run.journal) journal += line + "\n";
    ASSERT_TRUE(shown) << "the tray never showed the icon\n" << run.output << journal;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(emptied) << "the icon stayed in the tray after the window came back";
    EXPECT_EQ(JsonField(program.Dump("restored.json"), "Minimized"), "false");
    auto tray_lines = EventsOf(run, "trayicon");
    ASSERT_FALSE(tray_lines.empty());
    EXPECT_EQ(JsonField(tray_lines[0], "icon"), "MAIL_ICON");
}

// The main window's show state ("minimized", "hidden", ...) as the journal last gave it before
// its line `before`.
std::string ShowBefore(const testing_support::RunResult& run, size_t before,
                       const std::string& window) {
    std::string show;
    for (size_t i = 0; i < before && i < run.journal.size(); ++i)
        if (JsonField(run.journal[i], "event") == "window" &&
            JsonField(run.journal[i], "window") == window)
            show = JsonField(run.journal[i], "show");
    return show;
}

// The first show state the journal gives for the window after its line `after`.
std::string ShowAfter(const testing_support::RunResult& run, size_t after,
                      const std::string& window) {
    for (size_t i = after + 1; i < run.journal.size(); ++i)
        if (JsonField(run.journal[i], "event") == "window" &&
            JsonField(run.journal[i], "window") == window)
            return JsonField(run.journal[i], "show");
    return "";
}

// No tray at first: the icon is refused and the window stays minimised on the desktop. The tray
// starts, and the icon goes into it with the window off the desktop; the tray ends, and the
// window comes back to the desktop, still minimised, as the tray refuses again.
TEST_F(TrayXEmbed, WithoutATrayTheWindowStaysOnTheDesktopAndFollowsATrayThatComesAndGoes) {
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", server.display(),
                            {"wait 1", "syscommand SC_MINIMIZE", "until trayicon refused", "wait 1",
                             program.DumpTo("refused.json"), "until trayicon add", "wait 1",
                             program.DumpTo("docked.json"), "until trayicon lost",
                             "until trayicon refused", "wait 1", "close"});
    });
    std::optional<DisplayProgram> tray;
    bool refused = program.WaitForDump("refused.json");
    Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
    if (refused) tray.emplace(server.display(), Trayer());
    bool started = refused && Within([&] { return XGetSelectionOwner(x, selection) != None; });
    bool shown = started && Within([&] { return Drawn(x).width >= 10; });
    bool docked = shown && program.WaitForDump("docked.json");
    // trayer ends as a desktop's panel does when it is closed.
    tray.reset();
    if (!docked) {
        // The script waits for the tray: end it from outside.
        XCloseDisplay(x);
        x = nullptr;
    }
    runner.join();
    std::string journal;
    for (const auto& line : run.journal) journal += line + "\n";
    ASSERT_TRUE(refused) << run.output << journal;
    ASSERT_TRUE(started) << "trayer did not start";
    ASSERT_TRUE(shown) << "the tray that came never showed the icon\n" << run.output << journal;
    EXPECT_EQ(run.exitCode, 0) << run.output << journal;

    std::string window = JsonField(program.Dump("refused.json"), "MainWindow");
    std::vector<std::string> actions;
    std::vector<size_t> lines;
    for (size_t i = 0; i < run.journal.size(); ++i)
        if (JsonField(run.journal[i], "event") == "trayicon" &&
            JsonField(run.journal[i], "id") == "1") {
            actions.push_back(JsonField(run.journal[i], "action"));
            lines.push_back(i);
        }
    ASSERT_EQ(actions, (std::vector<std::string>{"refused", "add", "lost", "refused"})) << journal;
    // On the desktop until the tray took the icon, off it while the tray held it, and back once
    // the tray went.
    EXPECT_EQ(ShowBefore(run, lines[1], window), "minimized") << journal;
    EXPECT_EQ(ShowBefore(run, lines[2], window), "hidden") << journal;
    EXPECT_EQ(ShowAfter(run, lines[3], window), "minimized") << journal;
    EXPECT_EQ(JsonField(program.Dump("docked.json"), "Minimized"), "true");
}

} // namespace
