// The tray on a desktop: the program on an X display of the test's own, with a session bus of the
// test's own on which a StatusNotifierWatcher and a notification server (tests/peers) log what
// they see. The minimised window registers its tray icon with icon and tooltip and updates it
// when mail comes; each arrival shows a notification with texts and icon that replaces the one
// before; a forged click is not believed, the server's click starts the reader, and activating
// the item restores the window, which takes the item away.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "peers/desktop_bus.h"
#include "support/test_support.h"
#include "support/xvfb.h"

#include <algorithm>
#include <chrono>
#include <thread>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Waits, at most 30 seconds, until the desktop has logged a line of `event` that holds `text`:
// it reads an item a moment after it is told of it, on a loaded machine a long moment.
bool AwaitRecord(const test_peers::DesktopBus& desktop, const std::string& event,
                 const std::string& text = "") {
    for (int i = 0; i < 600; ++i) {
        for (const auto& line : desktop.Records(event))
            if (line.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The first pixmap of a logged icon: "[32,32,4096,\"hash\"]".
std::string FirstPixmap(const std::string& line, const char* field) {
    auto at = line.find(std::string("\"") + field + "\":[[");
    if (at == std::string::npos) return "";
    auto start = line.find("[[", at) + 1;
    return line.substr(start, line.find(']', start) - start + 1);
}

TEST(TrayBus, TheDesktopShowsTheIconAndTheNotificationsAndItsClicksReachTheProgram) {
    if (!testing_support::OnPath("Xvfb") || !testing_support::OnPath("dbus-daemon"))
        GTEST_SKIP() << "Xvfb or dbus-daemon is not installed (scripts/setup.sh installs them)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    test_peers::DesktopBus desktop({"forge-first", "click-second", "activate-second"});
    ASSERT_FALSE(desktop.address().empty()) << "the session bus or its desktop did not start\n"
                                            << desktop.Output();

    Program program;
    program.File("INBOX", "");
    program.File("reader", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program.folder() / "reader", std::filesystem::perms::owner_all);
    program.Config({"MailFile=C:\\INBOX", "PollInterval=1", "SoundOption=3", "TrayIcon=TRUE",
                    "Notify=TRUE", "MailReader=C:\\reader", "WindowCaption=%n new",
                    "Position=100,100", "NoHeaderSize=300,200"});
    program.Environment("DBUS_SESSION_BUS_ADDRESS", desktop.address());
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", server.display(),
                            {"wait 1", "syscommand SC_MINIMIZE", "wait 2",
                             program.DumpTo("minimised.json"), "until notification", "wait 2",
                             program.DumpTo("first.json"), "until notification", "until exec",
                             "until trayicon delete", "wait 1", "close"});
    });
    // Each mailbox comes once the desktop has read the item as the one before left it.
    bool minimised = program.WaitForDump("minimised.json") &&
                     AwaitRecord(desktop, "item", "\"tooltip\":\"0 new\"");
    if (minimised) program.File("INBOX", harness_program::Mailbox(2));
    bool first = minimised && program.WaitForDump("first.json") &&
                 AwaitRecord(desktop, "item", "\"tooltip\":\"2 new\"");
    if (first) program.File("INBOX", harness_program::Mailbox(3));
    runner.join();
    auto records = desktop.Records();
    ASSERT_TRUE(first) << run.output << Lines(run.journal) << Lines(records);
    ASSERT_EQ(run.exitCode, 0) << run.output << Lines(records);

    // The item: registered under a name of its own, read with the no-mail icon and the title as
    // tooltip, and read again with the mail icon once the mail came.
    auto registered = desktop.Records("register");
    ASSERT_EQ(registered.size(), 1u) << Lines(records);
    std::string service = JsonField(registered[0], "service");
    EXPECT_EQ(service.rfind("org.kde.StatusNotifierItem-", 0), 0u) << service;
    auto items = desktop.Records("item");
    ASSERT_FALSE(items.empty()) << Lines(records);
    EXPECT_EQ(JsonField(items[0], "why"), "registered");
    EXPECT_EQ(JsonField(items[0], "title"), "Postlet");
    EXPECT_EQ(JsonField(items[0], "status"), "Active");
    EXPECT_EQ(JsonField(items[0], "tooltip"), "0 new");
    std::string noMailIcon = FirstPixmap(items[0], "icon");
    EXPECT_EQ(noMailIcon.rfind("[32,32,4096,", 0), 0u) << items[0];
    EXPECT_EQ(FirstPixmap(items[0], "tooltip_icon"), noMailIcon);
    bool mailShown = false;
    for (const auto& item : items)
        if (JsonField(item, "tooltip") == "2 new") {
            mailShown = true;
            std::string mailIcon = FirstPixmap(item, "icon");
            EXPECT_EQ(mailIcon.rfind("[32,32,4096,", 0), 0u) << item;
            EXPECT_NE(mailIcon, noMailIcon) << "the icon follows the mail";
        }
    EXPECT_TRUE(mailShown) << Lines(items);

    // Two notifications, the second in the place of the first.
    auto notes = desktop.Records("notify");
    ASSERT_EQ(notes.size(), 2u) << Lines(records);
    EXPECT_EQ(JsonField(notes[0], "app"), "Postlet");
    EXPECT_EQ(JsonField(notes[0], "replaces"), "0");
    EXPECT_EQ(JsonField(notes[0], "summary"), "Postlet: 2 waiting");
    EXPECT_EQ(JsonField(notes[0], "body"), "Sender 2: Message 2\nSender 1: Message 1");
    EXPECT_NE(notes[0].find("\"actions\":[\"default\",\"Open\"]"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("\"image\":[32,32,128,true,8,4,4096]"), std::string::npos) << notes[0];
    EXPECT_EQ(JsonField(notes[1], "replaces"), JsonField(notes[0], "id"));
    EXPECT_EQ(JsonField(notes[1], "summary"), "Postlet: 3 waiting");

    // Only the server's click counted: the reader started once, after the second notification.
    ASSERT_EQ(desktop.Records("forged").size(), 1u) << Lines(records);
    ASSERT_EQ(desktop.Records("clicked").size(), 1u) << Lines(records);
    auto execs = EventsOf(run, "exec");
    ASSERT_EQ(execs.size(), 1u) << Lines(run.journal);
    auto shown = EventsOf(run, "notification");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE(harness_program::Time(execs[0]), harness_program::Time(shown[1]));

    // Activating the item restored the window; the item went from the bus with the tray icon.
    EXPECT_EQ(desktop.Records("activated").size(), 1u) << Lines(records);
    EXPECT_TRUE(AwaitRecord(desktop, "gone")) << Lines(desktop.Records());
}

// A desktop whose tray comes late and goes again: while nothing shows the icon it is refused and
// the window stays minimised on the desktop; the tray that comes takes the icon and the window
// leaves the desktop; when the tray goes the icon is lost, and the window is back on the desktop,
// minimised, where the program goes on and ends as usual. A watcher with no host to draw its
// items is no tray, however readily it takes them.
TEST(TrayBus, TheWindowStaysOnTheDesktopWhileNoTrayHoldsItsIcon) {
    if (!testing_support::OnPath("Xvfb") || !testing_support::OnPath("dbus-daemon"))
        GTEST_SKIP() << "Xvfb or dbus-daemon is not installed (scripts/setup.sh installs them)";
    struct Case {
        const char* name;
        const char* option;
        void (*comes)(test_peers::DesktopBus&);
        void (*goes)(test_peers::DesktopBus&);
    };
    const Case cases[] = {
        {"no watcher, then the bus goes", "no-watcher",
         [](test_peers::DesktopBus& d) { d.StartWatcher(); },
         [](test_peers::DesktopBus& d) { d.StopBus(); }},
        {"a watcher without a host, then the host goes", "no-host",
         [](test_peers::DesktopBus& d) { d.SwitchHost(); },
         [](test_peers::DesktopBus& d) { d.SwitchHost(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::Xvfb server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        test_peers::DesktopBus desktop({c.option});
        ASSERT_FALSE(desktop.address().empty()) << desktop.Output();
        Program program;
        program.File("INBOX", harness_program::Mailbox(1));
        program.Config({"MailFile=C:\\INBOX", "SoundOption=3", "TrayIcon=TRUE", "Notify=TRUE"});
        program.Environment("DBUS_SESSION_BUS_ADDRESS", desktop.address());
        testing_support::RunResult run;
        std::thread runner([&] {
            run = program.RunOn("sdl", server.display(),
                                {"wait 1", "syscommand SC_MINIMIZE", "until trayicon refused",
                                 program.DumpTo("refused.json"), "until trayicon add", "wait 2",
                                 program.DumpTo("registered.json"), "until trayicon lost",
                                 "until trayicon refused", "wait 1", "syscommand SC_RESTORE",
                                 "wait 1", "syscommand SC_MINIMIZE", "wait 1", "close"});
        });
        bool refused = program.WaitForDump("refused.json");
        if (refused) c.comes(desktop);
        bool registered =
            refused && program.WaitForDump("registered.json") && AwaitRecord(desktop, "register");
        c.goes(desktop);
        runner.join();
        ASSERT_TRUE(refused) << run.output << Lines(run.journal);
        ASSERT_TRUE(registered) << Lines(desktop.Records()) << run.output << Lines(run.journal);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::string window = JsonField(program.Dump("refused.json"), "MainWindow");
        std::vector<std::string> steps; // the tray icon's actions and the window's show states
        for (const auto& line : run.journal) {
            std::string event = JsonField(line, "event");
            if (event == "trayicon" && JsonField(line, "id") == "1")
                steps.push_back(JsonField(line, "action"));
            else if (event == "window" && JsonField(line, "window") == window)
                steps.push_back(JsonField(line, "show"));
        }
        // The last minimising asks again and is refused again, with no tray to take the icon.
        std::vector<std::string> expected = {"refused", "minimized", "add",       "hidden",
                                             "lost",    "refused",   "minimized", "normal",
                                             "refused", "minimized", "hidden"};
        auto first = std::find(steps.begin(), steps.end(), "refused");
        EXPECT_EQ(std::vector<std::string>(first, steps.end()), expected) << Lines(run.journal);
    }
}

} // namespace
