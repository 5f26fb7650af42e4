// The Setup dialog through the program's real input path: the first-run Setup of an incomplete
// configuration, the rules that enable and show its controls, the validation of OK and Save with
// where the focus lands, the stored intervals, Save and OK against the file, Cancel, the mail
// state after a change of source, and the requests that wait for a poll.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "harness/setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

using harness_program::Program;
using setup_dialog::Caption;
using setup_dialog::Check;
using setup_dialog::Configured;
using setup_dialog::Enabled;
using setup_dialog::ExpectFields;
using setup_dialog::Focused;
using setup_dialog::Visible;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SetupDialog, FirstRunOnAnEmptyConfigurationAndItsCancelEndingTheProgram) {
    Program program;
    program.Config({});
    auto run = program.Run({program.DumpTo("open.json"), "control 111 settext C:\\MAIL.MBX",
                            program.DumpTo("typed.json"), "control 111 settext",
                            program.DumpTo("emptied.json"), "control 2 click"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    std::string open = program.Dump("open.json");
    EXPECT_EQ(Caption(open), "Postlet Setup");
    EXPECT_FALSE(Enabled(open, 1));
    EXPECT_FALSE(Enabled(open, 101));
    EXPECT_TRUE(Enabled(program.Dump("typed.json"), 1));
    EXPECT_TRUE(Enabled(program.Dump("typed.json"), 101));
    EXPECT_FALSE(Enabled(program.Dump("emptied.json"), 1));
    // The program ended before its window was ever shown, and saved nothing.
    EXPECT_TRUE(EventsOf(run, "messagebox").empty());
    EXPECT_EQ(ReadFile(program.folder() / "POSTLET.INI"), "[Postlet]\r\n");
}

TEST(SetupDialog, FirstRunOkGoesOnWithTheTypedMailFile) {
    Program program;
    program.Config({});
    program.File("MAIL.MBX", harness_program::Mailbox(2));
    auto run = program.Run({"control 111 settext C:\\MAIL.MBX", "control 1 click", "wait 2",
                            program.DumpTo("after.json"), "answer NO", "close"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string dump = program.Dump("after.json");
    ExpectFields(dump, {{"MailFile", "C:\\MAIL.MBX"},
                        {"SetupChanged", "true"},
                        {"DialogOpen", "false"},
                        {"total", "2"}});
    // Exit asks whether to save the changed setup.
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(JsonField(boxes[0], "text").find("Save setup?"), std::string::npos);
}

// Which controls each message source enables and shows.
TEST(SetupDialog, MessageSourceRules) {
    struct Row {
        int source;
        bool fileLabelEnabled, fileLabelShown, serverShown, fileEdit, login, netErrors;
    };
    const Row rows[] = {
        {0, true, true, false, true, false, false},  {1, false, false, true, true, false, false},
        {2, false, true, false, false, true, false}, {3, false, true, false, false, true, false},
        {4, false, true, false, false, true, false}, {5, false, true, false, false, true, true},
        {6, false, true, false, false, true, true},
    };
    Program program;
    Configured(program);
    std::vector<std::string> script = {"syscommand 2", "control 111 settext"};
    for (const Row& row : rows) {
        script.push_back("control " + std::to_string(119 + row.source) + " click");
        script.push_back(program.DumpTo("source" + std::to_string(row.source) + ".json"));
    }
    script.push_back("control 2 click");
    script.push_back(program.DumpTo("cancelled.json"));
    script.push_back("close");
    auto run = program.Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const Row& row : rows) {
        SCOPED_TRACE("source " + std::to_string(row.source));
        std::string dump = program.Dump("source" + std::to_string(row.source) + ".json");
        EXPECT_EQ(JsonField(dump, "MessageSource"), std::to_string(row.source));
        for (int id = 119; id <= 125; ++id)
            EXPECT_EQ(Check(dump, id), id == 119 + row.source ? "1" : "0") << id;
        EXPECT_EQ(Enabled(dump, 109), row.fileLabelEnabled);
        EXPECT_EQ(Visible(dump, 109), row.fileLabelShown);
        EXPECT_EQ(Visible(dump, 110), row.serverShown);
        EXPECT_EQ(Enabled(dump, 110), row.serverShown);
        EXPECT_EQ(Enabled(dump, 111), row.fileEdit);
        EXPECT_EQ(Enabled(dump, 112), row.fileEdit);
        EXPECT_EQ(Enabled(dump, 147), row.login);
        EXPECT_EQ(Enabled(dump, 131), row.netErrors);
        // The mail file was emptied: only the disk source needs it for OK and Save.
        EXPECT_EQ(Enabled(dump, 1), row.source != 0);
        EXPECT_EQ(Enabled(dump, 101), row.source != 0);
    }
    std::string cancelled = program.Dump("cancelled.json");
    EXPECT_EQ(JsonField(cancelled, "MessageSource"), "0");
    EXPECT_EQ(JsonField(cancelled, "MailFile"), "C:\\MAIL.MBX");
}

// Which controls each sound option enables, with the alarm on and then off.
TEST(SetupDialog, SoundOptionRules) {
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        bool soundFile, test, wavbase, alarm, interval;
    };
    const Row rows[] = {
        {"beep", {"control 137 click"}, false, false, false, true, true},
        {"custom, empty file", {"control 138 click"}, true, false, false, true, true},
        {"custom, a file", {"control 116 settext C:\\DING.WAV"}, true, true, false, true, true},
        {"wavbase", {"control 139 click"}, true, true, true, true, true},
        {"wavbase, emptied", {"control 116 settext"}, true, false, true, true, true},
        {"no sound", {"control 140 click"}, false, false, false, false, false},
        {"beep again", {"control 137 click"}, false, false, false, true, true},
        {"alarm off", {"control 141 click"}, false, false, false, true, false},
        {"no sound, alarm off", {"control 140 click"}, false, false, false, false, false},
    };
    Program program;
    Configured(program, {"Alarm=TRUE"});
    std::vector<std::string> script = {"syscommand 2"};
    int n = 0;
    for (const Row& row : rows) {
        for (const auto& step : row.steps) script.push_back(step);
        script.push_back(program.DumpTo("sound" + std::to_string(n++) + ".json"));
    }
    script.push_back("control 2 click");
    script.push_back(program.DumpTo("cancelled.json"));
    script.push_back("close");
    auto run = program.Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string dump = program.Dump("sound" + std::to_string(n++) + ".json");
        for (int id : {115, 116, 117}) EXPECT_EQ(Enabled(dump, id), row.soundFile) << id;
        EXPECT_EQ(Enabled(dump, 118), row.test);
        EXPECT_EQ(Enabled(dump, 145), row.wavbase);
        EXPECT_EQ(Enabled(dump, 141), row.alarm);
        for (int id : {105, 106, 107}) EXPECT_EQ(Enabled(dump, id), row.interval) << id;
    }
    // "No sound" greyed the alarm without changing it; Cancel put back what the click changed.
    std::string cancelled = program.Dump("cancelled.json");
    ExpectFields(cancelled, {{"Alarm", "true"}, {"SoundOption", "0"}, {"SoundFile", ""}});
}

// Each check of OK, its messages, and the edit that has the focus afterwards (0: none moved).
TEST(SetupDialog, ValidationMessagesAndFocus) {
    struct Row {
        std::vector<std::string> keys;
        std::vector<std::string> steps;
        std::vector<std::string> messages; // each box's text begins with its line
        int focus;
    };
    const Row rows[] = {
        {{},
         {"control 108 settext $NOSUCHVARIABLE$"},
         {"Invalid environment variable:\nNOSUCHVARIABLE"},
         108},
        {{}, {"control 108 settext $BROKEN"}, {"Malformed environment variable"}, 108},
        {{},
         {"control 111 settext C:\\NOSUCH\\MAIL.MBX"},
         {"Invalid name or path for mail file"},
         111},
        {{}, {"control 113 settext NOSUCHREADER.EXE"}, {"Can't find mail reader in path"}, 113},
        {{},
         {"control 138 click", "control 116 settext C:\\NOSUCH\\DING.WAV"},
         {"Invalid sound file"},
         116},
        {{},
         {"control 120 click", "control 111 settext $BROKEN"},
         {"Malformed environment variable", "Invalid NetWare server"},
         111},
        {{}, {"control 121 click"}, {"Missing login"}, 0},
        {{}, {"control 122 click"}, {"Missing profile"}, 0},
        {{"Login=me", "MailHost=mail.example.org"},
         {"control 124 click"},
         {"Missing POP3/IMAP login, password, or hostname"},
         0},
        {{"Login=me"},
         {"control 125 click"},
         {"Missing POP3/IMAP login, password, or hostname"},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.messages.back());
        Program program;
        Configured(program, row.keys);
        std::vector<std::string> script = {"syscommand 2"};
        for (const auto& step : row.steps) script.push_back(step);
        script.push_back("control 1 click");
        for (const auto& message : row.messages)
            script.insert(script.end(), {"until messagebox " + message, "answer OK"});
        script.insert(script.end(), {program.DumpTo("after.json"), "control 2 click", "close"});
        auto run = program.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto boxes = EventsOf(run, "messagebox");
        ASSERT_EQ(boxes.size(), row.messages.size()) << run.output;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(JsonField(boxes[i], "text"), row.messages[i]);
        std::string dump = program.Dump("after.json");
        EXPECT_EQ(Caption(dump), "Postlet Setup");
        EXPECT_EQ(JsonField(dump, "DialogOpen"), "true");
        // The field checks move the focus to their edit; the login checks leave it on OK.
        int focus = row.focus != 0 ? row.focus : 1;
        EXPECT_TRUE(Focused(dump, focus)) << setup_dialog::Control(dump, focus);
    }
}

TEST(SetupDialog, IntervalsAsStored) {
    struct Row {
        const char *poll, *alarm;
        const char *storedPoll, *storedAlarm;
    };
    const Row rows[] = {
        {"3", "0", "5", "1"},     {"0", "2", "5", "2"},           {"-7", "-3", "5", "1"},
        {"x", "y", "5", "1"},     {"6", "1", "6", "1"},           {"9999", "9999", "9999", "9999"},
        {" 12", "+4", "12", "4"}, {"123456", "7x", "32767", "7"},
    };
    Program program;
    Configured(program);
    std::vector<std::string> script;
    int n = 0;
    for (const Row& row : rows) {
        script.insert(script.end(),
                      {"syscommand 2", std::string("control 102 settext ") + row.poll,
                       std::string("control 106 settext ") + row.alarm, "control 1 click",
                       program.DumpTo("interval" + std::to_string(n++) + ".json")});
    }
    script.insert(script.end(), {"answer NO", "close"});
    auto run = program.Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.poll) + " / " + row.alarm);
        std::string dump = program.Dump("interval" + std::to_string(n++) + ".json");
        EXPECT_EQ(JsonField(dump, "PollInterval"), row.storedPoll);
        EXPECT_EQ(JsonField(dump, "AlarmInterval"), row.storedAlarm);
    }
}

TEST(SetupDialog, SaveWritesTheFileAndOkOnlyMarksTheChange) {
    Program program;
    Configured(program);
    auto run = program.Run({"syscommand 2", "control 1 click", program.DumpTo("unchanged.json"),
                            "syscommand 2", "control 108 settext Mail %n", "control 133 click",
                            "control 148 click", "control 149 click", "control 101 click",
                            program.DumpTo("saved.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(JsonField(program.Dump("unchanged.json"), "SetupChanged"), "false");
    EXPECT_EQ(JsonField(program.Dump("saved.json"), "SetupChanged"), "false");
    std::string file = ReadFile(program.folder() / "POSTLET.INI");
    EXPECT_NE(file.find("WindowCaption=Mail %n"), std::string::npos) << file;
    EXPECT_NE(file.find("HideIcon=TRUE"), std::string::npos) << file;
    EXPECT_NE(file.find("TrayIcon=TRUE"), std::string::npos) << file;
    EXPECT_NE(file.find("Notify=TRUE"), std::string::npos) << file;
    // Nothing was left to ask about at exit.
    EXPECT_TRUE(EventsOf(run, "messagebox").empty()) << run.output;
    // The title follows the new caption at once.
    bool retitled = false;
    for (const auto& line : EventsOf(run, "title"))
        if (JsonField(line, "text") == "Postlet - Mail 1" || JsonField(line, "text") == "Mail 1")
            retitled = true;
    EXPECT_TRUE(retitled) << run.output;
}

TEST(SetupDialog, CancelPutsEveryValueBack) {
    Program program;
    Configured(program, {"ShowHeaders=TRUE", "Alarm=TRUE", "SoundOption=1"});
    auto run = program.Run(
        {program.DumpTo("before.json"), "syscommand 2", "control 102 settext 77",
         "control 108 settext Changed", "control 113 settext C:\\MAIL.MBX", "control 122 click",
         "control 135 click", "control 140 click", "control 126 click", "control 127 click",
         "control 128 click", "control 130 click", "control 131 click", "control 132 click",
         "control 133 click", "control 142 click", "control 143 click", "control 148 click",
         "control 149 click",
         // A failed OK has already read the text fields into the settings.
         "control 1 click", "answer OK", "control 2 click", program.DumpTo("after.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string before = program.Dump("before.json");
    std::string after = program.Dump("after.json");
    for (const char* field :
         {"MessageSource", "AlarmInterval", "PollInterval", "WindowCaption",  "MailFile",
          "MailReader",    "SoundOption",   "SoundFile",    "WindowAction",   "ShowHeaders",
          "ReverseSort",   "UnreadOnly",    "NetErrors",    "ActivateWindow", "HideIcon",
          "LaunchReader",  "LaunchOnMail",  "SuspendPoll",  "Alarm",          "LastIconPosition",
          "ColorList",     "Login",         "MailHost",     "IMAPMailBox",    "SetupChanged",
          "DialogOpen",    "TrayIcon",      "Notify"})
        EXPECT_EQ(JsonField(after, field), JsonField(before, field)) << field;
    // The check marks really changed before the Cancel: the failed OK said why.
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(JsonField(boxes[0], "text"), "Missing profile");
}

TEST(SetupDialog, ChangingTheSourceEmptiesTheMailState) {
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        // Of the source's start: VIM.DLL is given no post office, MAPI.DLL has no profile "me"
        // and asks for one in its logon dialog, which is cancelled.
        const char* message;
        std::vector<std::string> started;
    };
    const Row rows[] = {
        {"cc:Mail", {"control 123 click"}, "VIMOpenSession failed", {}},
        {"MS Mail", {"control 121 click"}, "MAPI Logon failed", {"control 2 click"}},
        {"unread only", {"control 130 click"}, nullptr, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        // A Windows directory of the test's own, so that no MAPI.INI of the user's counts.
        program.Environment("POSTLET_WINDIR", (program.folder() / "WINDOWS").string());
        Configured(program, {"Login=me", "ShowHeaders=TRUE"});
        std::vector<std::string> script = {program.DumpTo("before.json"), "syscommand 2"};
        for (const auto& step : row.steps) script.push_back(step);
        script.push_back("control 1 click");
        for (const auto& step : row.started) script.push_back(step);
        if (row.message != nullptr) script.push_back("answer OK");
        script.insert(script.end(), {program.DumpTo("after.json"), "answer NO", "close"});
        auto run = program.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string before = program.Dump("before.json");
        EXPECT_EQ(JsonField(before, "DisplayState"), "MailShown");
        EXPECT_EQ(JsonField(before, "count"), "1");
        std::string after = program.Dump("after.json");
        ExpectFields(after, {{"DisplayState", "NoMail"},
                             {"MailPresent", "false"},
                             {"count", "0"},
                             {"PollCountdown", "0"}});
        auto boxes = EventsOf(run, "messagebox");
        if (row.message != nullptr) {
            ASSERT_GE(boxes.size(), 1u);
            EXPECT_EQ(JsonField(boxes[0], "text"), row.message);
        }
    }
}

// F1 and the Help buttons ask for each dialog's help context; About has none.
TEST(SetupDialog, HelpContexts) {
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        long context; // -1: no help asked
    };
    const Row rows[] = {
        {"Setup F1", {"syscommand 2", "key F1", "control 2 click"}, 1},
        {"Setup Help", {"syscommand 2", "control 146 click", "control 2 click"}, 1},
        {"Login F1",
         {"syscommand 2", "control 124 click", "control 147 click", "key F1", "control 2 click",
          "control 2 click"},
         6},
        {"Login Help",
         {"syscommand 2", "control 124 click", "control 147 click", "control 108 click",
          "control 2 click", "control 2 click"},
         6},
        {"About F1", {"syscommand 3", "key F1", "control 1 click"}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        Configured(program);
        std::vector<std::string> script = row.steps;
        script.push_back("close");
        auto run = program.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::vector<long> contexts;
        for (const auto& line : EventsOf(run, "help"))
            if (JsonField(line, "command") == "context")
                contexts.push_back(std::stol(JsonField(line, "context")));
        if (row.context < 0)
            EXPECT_TRUE(contexts.empty());
        else
            EXPECT_EQ(contexts, std::vector<long>{row.context});
    }
}

TEST(SetupDialog, F1InTheFirstRunSetupAsksForNoHelp) {
    Program program;
    program.Config({});
    auto run = program.Run({"key F1", "control 2 click"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const auto& line : EventsOf(run, "help"))
        EXPECT_NE(JsonField(line, "command"), "context") << line;
}

} // namespace

namespace {

// Without NOVLINK.DLL the PMail/NetWare source says so: its Browse leaves the server field as it
// was, and OK takes the server name unchecked (the scan path asks the library once more).
TEST(SetupDialog, PMailWithoutTheNetWareLibrary) {
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        int boxes;
        bool closed;
    };
    const Row rows[] = {
        {"browse", {"control 120 click", "control 112 click"}, 1, false},
        {"ok", {"control 120 click", "control 111 settext fs1", "control 1 click"}, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        ASSERT_TRUE(program.WithoutWinsockLibrary());
        Configured(program);
        std::vector<std::string> script = {"syscommand 2"};
        script.insert(script.end(), row.steps.begin(), row.steps.end());
        for (int i = 0; i < row.boxes; ++i)
            script.insert(script.end(), {"until messagebox NOVLINK", "answer OK"});
        script.insert(script.end(), {program.DumpTo("after.json"), "answer NO", "close"});
        auto run = program.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto boxes = EventsOf(run, "messagebox");
        ASSERT_GE(boxes.size(), static_cast<size_t>(row.boxes)) << run.output;
        for (int i = 0; i < row.boxes; ++i)
            EXPECT_EQ(JsonField(boxes[i], "text"), "Unable to load NOVLINK.DLL");
        std::string dump = program.Dump("after.json");
        EXPECT_EQ(JsonField(dump, "MessageSource"), "1");
        EXPECT_EQ(JsonField(dump, "DialogOpen"), row.closed ? "false" : "true");
        EXPECT_EQ(JsonField(dump, "MailFile"), row.closed ? "fs1" : "C:\\MAIL.MBX");
    }
}

} // namespace

namespace {

// OK brings the header view in line at once: a new sort order re-sorts the listed messages, and
// switching the headers off shows the picture in the window's picture size.
TEST(SetupDialog, HeaderOptionsApplyAtOnce) {
    Program program;
    program.File("MAIL.MBX", harness_program::Mailbox(3));
    program.Config({"MailFile=C:\\MAIL.MBX", "ShowHeaders=TRUE", "NoHeaderSize=141,124",
                    "HeaderSize=377,200"});
    auto run = program.Run({program.DumpTo("before.json"), "syscommand 2", "control 129 click",
                            "control 1 click", program.DumpTo("reversed.json"), "syscommand 2",
                            "control 128 click", "control 1 click", program.DumpTo("picture.json"),
                            "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto before = harness_program::Entries(program.Dump("before.json"));
    auto reversed = harness_program::Entries(program.Dump("reversed.json"));
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_EQ(reversed[0], before[2]);
    EXPECT_EQ(reversed[2], before[0]);
    std::string picture = program.Dump("picture.json");
    EXPECT_EQ(JsonField(picture, "HeaderViewActive"), "false");
    EXPECT_EQ(JsonField(picture, "ShowHeaders"), "false");
    // The last placement of the main window has the picture's size again.
    std::string main = JsonField(picture, "MainWindow");
    std::string rect;
    bool headerSized = false;
    for (const auto& line : EventsOf(run, "window")) {
        if (JsonField(line, "window") != main) continue;
        rect = JsonField(line, "rect");
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(rect.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r - l == 376)
            headerSized = true;
    }
    EXPECT_TRUE(headerSized) << "the header view never had its own size";
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(rect.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << rect;
    EXPECT_EQ(r - l, 140);
    EXPECT_EQ(b - t, 123);
}

} // namespace

namespace {

// A loaded value that cannot be used opens Setup at start, as an empty configuration does; its
// OK changes the source without emptying the mail state first.
TEST(SetupDialog, AnUnusableSettingOpensSetupAtStart) {
    Program program;
    program.File("MAIL.MBX", harness_program::Mailbox(1));
    program.Config({"MailFile=C:\\NOSUCH\\MAIL.MBX"});
    auto run =
        program.Run({"until messagebox Invalid name", "answer OK", program.DumpTo("open.json"),
                     "control 111 settext C:\\MAIL.MBX", "control 1 click", "wait 2",
                     program.DumpTo("after.json"), "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string open = program.Dump("open.json");
    EXPECT_EQ(Caption(open), "Postlet Setup");
    EXPECT_EQ(JsonField(open, "SetupRequired"), "true");
    std::string after = program.Dump("after.json");
    ExpectFields(after, {{"SetupRequired", "false"}, {"MailFile", "C:\\MAIL.MBX"}, {"total", "1"}});
}

// Escape is Cancel, from the keyboard as from the button.
TEST(SetupDialog, EscapeCancels) {
    Program program;
    Configured(program);
    auto run = program.Run(
        {"syscommand 2", "control 121 click", "key ESCAPE", program.DumpTo("after.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string after = program.Dump("after.json");
    EXPECT_EQ(Caption(after), "");
    EXPECT_EQ(JsonField(after, "DialogOpen"), "false");
    EXPECT_EQ(JsonField(after, "MessageSource"), "0");
}

// Test plays what the sound field holds, before OK has stored it.
TEST(SetupDialog, TestPlaysTheSoundFieldAsTyped) {
    Program program;
    Configured(program, {"SoundOption=1"});
    program.File("DING.WAV", "not really a sound");
    auto run = program.Run({"syscommand 2", "control 116 settext C:\\DING.WAV", "control 118 click",
                            program.DumpTo("after.json"), "control 2 click", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto sounds = EventsOf(run, "sound");
    ASSERT_EQ(sounds.size(), 1u) << run.output;
    EXPECT_NE(JsonField(sounds[0], "file").find("DING.WAV"), std::string::npos) << sounds[0];
    EXPECT_EQ(JsonField(program.Dump("after.json"), "SoundFile"), "C:\\DING.WAV");
}

} // namespace

namespace {

// The three Browse buttons open the file dialog on their field and bring the choice back in
// lower case, into the field and the setting; the mail file may be one that does not exist yet.
TEST(SetupDialog, BrowseFillsItsField) {
    struct Row {
        int button, edit;
        const char *typed, *caption, *chosen, *setting;
    };
    const Row rows[] = {
        {112, 111, "NEW.MBX", "Mail file", "c:\\new.mbx", "MailFile"},
        {114, 113, "READER.EXE", "Mail reader", "c:\\reader.exe", "MailReader"},
        {117, 116, "DING.WAV", "Sound file", "c:\\ding.wav", "SoundFile"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        Program program;
        Configured(program, {"SoundOption=1"});
        program.File("READER.EXE", "not really a program");
        program.File("DING.WAV", "not really a sound");
        auto run = program.Run({"syscommand 2", "control " + std::to_string(row.button) + " click",
                                program.DumpTo("browsing.json"),
                                std::string("control 1152 settext ") + row.typed, "control 1 click",
                                program.DumpTo("chosen.json"), "control 2 click", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Caption(program.Dump("browsing.json")), row.caption);
        std::string chosen = program.Dump("chosen.json");
        EXPECT_EQ(Caption(chosen), "Postlet Setup");
        EXPECT_EQ(setup_dialog::Field(chosen, row.edit, "text"), row.chosen);
        EXPECT_EQ(JsonField(chosen, row.setting), row.chosen);
        if (row.button == 117) {
            EXPECT_TRUE(Enabled(chosen, 118));
        }
    }
}

} // namespace

namespace {

// While the window is an icon and no mail is shown, "Hide icon" takes effect at OK: the icon goes
// (its title blanked), and comes back with its title when the option is switched off again.
TEST(SetupDialog, HideIconAppliesToTheIconAtOnce) {
    Program program;
    program.File("INBOX", "");
    program.Config({"MailFile=C:\\INBOX"});
    auto run =
        program.Run({"syscommand 61472", "syscommand 2", "control 133 click", "control 1 click",
                     program.DumpTo("hidden.json"), "syscommand 2", "control 133 click",
                     "control 1 click", program.DumpTo("shown.json"), "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectFields(program.Dump("hidden.json"), {{"Minimized", "true"}, {"HideIcon", "true"}});
    ExpectFields(program.Dump("shown.json"), {{"Minimized", "true"}, {"HideIcon", "false"}});
    std::string main = JsonField(program.Dump("hidden.json"), "MainWindow");
    std::vector<std::string> titles, shows;
    for (const auto& line : EventsOf(run, "title"))
        if (JsonField(line, "window") == main) titles.push_back(JsonField(line, "text"));
    for (const auto& line : EventsOf(run, "window"))
        if (JsonField(line, "window") == main) shows.push_back(JsonField(line, "show"));
    // Blanked while hidden, then the file's name again.
    auto blank = std::find(titles.begin(), titles.end(), " ");
    ASSERT_NE(blank, titles.end()) << run.output;
    EXPECT_NE(std::find(blank, titles.end(), "INBOX"), titles.end());
    // The icon went after the window was minimized, and came back as an icon.
    auto minimized = std::find(shows.begin(), shows.end(), "minimized");
    ASSERT_NE(minimized, shows.end()) << run.output;
    auto hidden = std::find(minimized, shows.end(), "hidden");
    ASSERT_NE(hidden, shows.end()) << run.output;
    EXPECT_NE(std::find(hidden, shows.end(), "minimized"), shows.end()) << run.output;
}

} // namespace

namespace {

// While Setup or About is open no poll starts: a POP3 source that connects every five seconds
// makes no connection for the twenty seconds the dialog stays open, and polls again after it.
TEST(SetupDialog, NoPollWhileADialogIsOpen) {
    for (const char* command : {"syscommand 2", "syscommand 3"}) {
        SCOPED_TRACE(command);
        Program program;
        // Port 1 on the loopback refuses at once; the network errors are kept quiet.
        program.Environment("POSTLET_WINSOCK_PORTS", "110=1");
        program.Config({"MessageSource=5", "MailHost=127.0.0.1", "Login=me", "PollInterval=5",
                        "NetErrors=FALSE"});
        auto run = program.Run({"wait 1", command, "wait 20", "key ESCAPE", "wait 11", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::vector<long> connects;
        for (const auto& line : EventsOf(run, "socket"))
            if (JsonField(line, "action") == "connect")
                connects.push_back(harness_program::Time(line));
        ASSERT_FALSE(connects.empty()) << run.output;
        for (long t : connects) EXPECT_FALSE(t > 1000 && t < 21000) << t;
        EXPECT_GT(connects.back(), 21000) << run.output;
    }
}

} // namespace
