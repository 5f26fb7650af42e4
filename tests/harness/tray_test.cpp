// The program in the desktop's tray, headless: with TrayIcon a minimised window becomes a tray
// icon that follows the mail state and the title and restores the window when clicked; with
// Notify each arrival of new mail shows one notification of the newest senders and subjects,
// whose click starts the reader.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <chrono>
#include <thread>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

std::string Journal(const testing_support::RunResult& run) {
    std::string text;
    for (const auto& line : run.journal) text += line + "\n";
    return text;
}

// The tray icon's journal lines (id 1) as "action icon tip".
std::vector<std::string> TrayLines(const testing_support::RunResult& run) {
    std::vector<std::string> lines;
    for (const auto& line : EventsOf(run, "trayicon"))
        if (JsonField(line, "id") == "1")
            lines.push_back(JsonField(line, "action") + " " + JsonField(line, "icon") + " " +
                            JsonField(line, "tip"));
    return lines;
}

// Mail arrives while the window sits in the tray, is cleared and shown again, and the mailbox is
// emptied; the program runs on the real clock, and the test writes the mailbox when the script
// has reached the point for it.
TEST(Tray, TheIconFollowsTheMailAndOneNotificationTellsOfTheNewMail) {
    Program program;
    program.File("INBOX", "");
    program.Config({"MailFile=C:\\INBOX", "PollInterval=1", "SoundOption=3", "TrayIcon=TRUE",
                    "Notify=TRUE", "Position=100,100", "NoHeaderSize=300,200",
                    "WindowCaption=%n new"});
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOnRealClock(
            {"wait 1", "syscommand SC_MINIMIZE", "wait 1", program.DumpTo("minimised.json"),
             "until notification", "wait 2", "syscommand 4", "wait 1", "syscommand 5", "wait 1",
             program.DumpTo("shown.json"), "until trayicon NOMAIL_ICON", "wait 2", "close"});
    });
    bool minimised = program.WaitForDump("minimised.json");
    // Six messages, so that the notification lists only the five newest.
    if (minimised) program.File("INBOX", harness_program::Mailbox(6));
    bool shown = minimised && program.WaitForDump("shown.json");
    if (shown) program.File("INBOX", "");
    runner.join();
    ASSERT_TRUE(minimised && shown) << run.output << Journal(run);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_EQ(TrayLines(run),
              (std::vector<std::string>{"add NOMAIL_ICON 0 new",
                                        "modify MAIL_ICON 6 new",   // the mail arrives
                                        "modify NOMAIL_ICON 6 new", // Clear
                                        "modify MAIL_ICON 6 new",   // Show
                                        "modify NOMAIL_ICON 0 new", // the mailbox emptied
                                        "delete NOMAIL_ICON 0 new"}))
        << Journal(run);
    auto notes = EventsOf(run, "notification");
    ASSERT_EQ(notes.size(), 1u) << "polls without new mail, Clear and Show tell nothing"
                                << Journal(run);
    EXPECT_EQ(JsonField(notes[0], "title"), "Postlet: 6 waiting");
    EXPECT_EQ(JsonField(notes[0], "text"),
              "Sender 6: Message 6\nSender 5: Message 5\nSender 4: Message 4\n"
              "Sender 3: Message 3\nSender 2: Message 2");
    // The desktop icon went as the window was minimised: the window is hidden, still minimised.
    EXPECT_EQ(JsonField(program.Dump("minimised.json"), "Minimized"), "true");
    // It is hidden in the same step, before anything else happens: only the tray icon's own line
    // may come between (the real clock's "t" may move on a loaded machine, so it is not compared).
    const auto& lines = run.journal;
    int minimisedLines = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (JsonField(lines[i], "event") != "window" || JsonField(lines[i], "show") != "minimized")
            continue;
        ++minimisedLines;
        size_t next = i + 1;
        while (next < lines.size() && JsonField(lines[next], "event") == "trayicon") ++next;
        ASSERT_LT(next, lines.size());
        EXPECT_EQ(JsonField(lines[next], "event"), "window") << Journal(run);
        EXPECT_EQ(JsonField(lines[next], "show"), "hidden") << Journal(run);
    }
    EXPECT_GE(minimisedLines, 1) << Journal(run);
}

// A click on the tray icon restores the window; its right-click opens the system menu, whose
// Restore does the same; HideIcon keeps the tray icon away while no mail is shown.
TEST(Tray, ClicksRestoreTheWindowAndHideIconKeepsItsMeaning) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> actions; // after the minimise
        std::vector<std::string> tray;
    };
    const Case cases[] = {
        {"click", {}, {"trayicon click"}, {"add MAIL_ICON INBOX", "delete MAIL_ICON INBOX"}},
        {"system menu",
         {},
         // The menu opens at the pointer; Restore is its first line.
         {"move 300 300", "trayicon rclick", "click 330 309"},
         {"add MAIL_ICON INBOX", "delete MAIL_ICON INBOX"}},
        // With no mail shown the hidden icon means no tray icon; Show brings both back.
        {"hide icon",
         {"HideIcon=TRUE"},
         {"syscommand 4", "wait 1", "syscommand 5", "wait 1", "trayicon dblclick"},
         {"add MAIL_ICON INBOX", "delete MAIL_ICON INBOX", "add MAIL_ICON INBOX",
          "delete MAIL_ICON INBOX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.File("INBOX", harness_program::Mailbox(2));
        std::vector<std::string> keys = {"MailFile=C:\\INBOX", "SoundOption=3", "TrayIcon=TRUE",
                                         "Position=100,100", "NoHeaderSize=300,200"};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        program.Config(keys);
        std::vector<std::string> script = {"wait 1", "syscommand SC_MINIMIZE", "wait 1"};
        script.insert(script.end(), c.actions.begin(), c.actions.end());
        script.insert(script.end(), {"wait 1", program.DumpTo("after.json"), "close"});
        auto run = program.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(TrayLines(run), c.tray) << Journal(run);
        EXPECT_EQ(JsonField(program.Dump("after.json"), "Minimized"), "false");
        EXPECT_TRUE(EventsOf(run, "notification").empty()) << "Notify is off";
    }
}

// Setup's "Tray icon" takes a minimised window from the desktop into the tray at OK, and back.
TEST(Tray, SetupMovesTheMinimisedWindowIntoTheTrayAndBack) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(2));
    program.Config(
        {"MailFile=C:\\INBOX", "SoundOption=3", "Position=100,100", "NoHeaderSize=300,200"});
    auto run = program.Run({"wait 1", "syscommand SC_MINIMIZE", "wait 1", "syscommand 2",
                            "control 148 click", "control 1 click", "wait 1", "syscommand 2",
                            "control 148 click", "control 1 click", "wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TrayLines(run),
              (std::vector<std::string>{"add MAIL_ICON INBOX", "delete MAIL_ICON INBOX"}))
        << Journal(run);
    auto icons = EventsOf(run, "icon");
    ASSERT_FALSE(icons.empty());
    std::string main = JsonField(icons[0], "window");
    std::vector<std::string> shows;
    for (const auto& line : EventsOf(run, "window"))
        if (JsonField(line, "window") == main && JsonField(line, "t") != "0")
            shows.push_back(JsonField(line, "show"));
    // Minimised onto the desktop, hidden into the tray, back on the desktop, and the end.
    EXPECT_EQ(shows, (std::vector<std::string>{"minimized", "hidden", "minimized", "hidden"}))
        << Journal(run);
}

// The notification's click does what a double-click on the window does: it starts the reader.
TEST(Tray, ClickingTheNotificationStartsTheReader) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(1));
    program.File("reader", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program.folder() / "reader", std::filesystem::perms::owner_all);
    program.Config({"MailFile=C:\\INBOX", "SoundOption=3", "Notify=TRUE", "MailReader=C:\\reader"});
    auto run = program.Run(
        {"until notification", "wait 1", "notification click", "until exec", "wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto notes = EventsOf(run, "notification");
    ASSERT_EQ(notes.size(), 1u) << Journal(run);
    EXPECT_EQ(JsonField(notes[0], "title"), "Postlet: 1 waiting");
    EXPECT_EQ(JsonField(notes[0], "text"), "Sender 1: Message 1");
    auto execs = EventsOf(run, "exec");
    ASSERT_EQ(execs.size(), 1u) << Journal(run);
    EXPECT_EQ(JsonField(execs[0], "command"), "C:\\reader");
    // Notify alone puts nothing into the tray.
    for (const auto& line : EventsOf(run, "trayicon")) EXPECT_EQ(JsonField(line, "hidden"), "true");
}

} // namespace
