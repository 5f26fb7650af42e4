// The NetWare server dialog from Setup's Browse for the PMail/NetWare source, over the servers
// of the simulated NetWare shell, and Setup's check of a typed server name.
#include <gtest/gtest.h>

#include "harness/setup_dialog.h"

using harness_program::Program;
using setup_dialog::Caption;
using setup_dialog::Configured;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

// Servers as the shell's table holds them, in the order of their connection IDs.
std::string Shell(const std::vector<std::string>& servers) {
    // With no servers, this line is the whole table; the empty rows of the tests rely on that.
    std::string text = "default = 1\n";
    // Sections and connection IDs count from 1 while the vector counts from 0: for kEight, i = 0
    // gives "[server 1]" with name ZEUS and connection 1.
    for (size_t i = 0; i < servers.size(); ++i)
        text += "[server " + std::to_string(i + 1) + "]\nname = " + servers[i] +
                "\nconnection = " + std::to_string(i + 1) + "\nobject = 1" + "\n";
    return text;
}

// Writes the table into the program's own folder and points POSTLET_NETWARE at it. The tests call
// it before Run, so the program finds the table from its start.
void UseShell(Program& program, const std::vector<std::string>& servers) {
    program.File("netware.cfg", Shell(servers));
    program.Environment("POSTLET_NETWARE", (program.folder() / "netware.cfg").string());
}

// The list box's part of a dump: its selection and its lines.
std::string ListOf(const std::string& dump) {
    std::string control = setup_dialog::Control(dump, 101);
    // The search for "lines" starts at the control's own id, so lines dumped for an earlier
    // control are not taken for this one's.
    auto at = dump.find("\"lines\":[", dump.find("{\"id\":101,"));
    if (control.empty() || at == std::string::npos) return {};
    // Keeps the key and both brackets, so an empty list gives "lines":[] and differs from the
    // empty string returned when the list is not found.
    return dump.substr(at, dump.find(']', at) - at + 1);
}

// Neither sorted nor in one case, so the order and the lower-casing both show: sorted by plain
// byte values, "ares" would come after "ZEUS", yet the list must have it second.
const std::vector<std::string> kEight = {"ZEUS", "APOLLO", "Mail-Hub", "FS1",
                                         "ares", "HERMES", "BACKUP_2", "ATHENA"};

TEST(NetWareServerDialog, ListsTheServersSortedAndLowerCased) {
    struct Row {
        const char* name;
        std::vector<std::string> servers;
        const char* lines;
        const char* selection;
    };
    // A filled list opens with its first line selected, index 0; an empty one has no selection,
    // -1.
    const Row rows[] = {
        {"eight", kEight,
         R"("lines":["apollo","ares","athena","backup_2","fs1","hermes","mail-hub","zeus"])", "0"},
        {"empty", {}, R"("lines":[])", "-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        UseShell(program, row.servers);
        Configured(program);
        // The dump is taken while the server dialog is open over Setup. The first "control 2
        // click" then cancels that dialog and the second cancels Setup.
        auto run = program.Run({"syscommand 2", "control 120 click", "control 112 click",
                                program.DumpTo("list.json"), "control 2 click", "control 2 click",
                                "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto dump = program.Dump("list.json");
        EXPECT_EQ(Caption(dump), "NetWare Server");
        EXPECT_EQ(ListOf(dump), row.lines) << dump;
        EXPECT_NE(
            setup_dialog::Control(dump, 101).find(std::string("\"selection\":") + row.selection),
            std::string::npos)
            << dump;
        EXPECT_TRUE(EventsOf(run, "messagebox").empty()) << run.output;
    }
}

TEST(NetWareServerDialog, OkAndCancel) {
    struct Row {
        const char* name;
        std::vector<std::string> servers;
        std::vector<std::string> steps;
        const char* mailFile;
    };
    // Selections count from 0 in the sorted list: apollo 0, ares 1, athena 2. Cancel, and OK with
    // nothing to select, must not put a server name into MailFile.
    const Row rows[] = {
        {"ok takes the selection", kEight, {"control 101 select 2", "control 1 click"}, "athena"},
        {"ok takes the first at once", kEight, {"control 1 click"}, "apollo"},
        {"cancel", kEight, {"control 101 select 2", "control 2 click"}, "C:\\MAIL.MBX"},
        {"ok in an empty list", {}, {"control 1 click"}, "C:\\MAIL.MBX"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        UseShell(program, row.servers);
        Configured(program);
        std::vector<std::string> script = {"syscommand 2", "control 120 click",
                                           "control 112 click"};
        // The row's steps end by closing the server dialog, so the dump after them shows Setup,
        // which the caption check confirms.
        script.insert(script.end(), row.steps.begin(), row.steps.end());
        script.insert(script.end(), {program.DumpTo("setup.json"), "control 2 click", "close"});
        auto run = program.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto dump = program.Dump("setup.json");
        EXPECT_EQ(Caption(dump), "Postlet Setup") << dump;
        EXPECT_EQ(JsonField(dump, "MailFile"), row.mailFile);
    }
}

TEST(NetWareServerDialog, HelpAsksForItsContext) {
    Program program;
    UseShell(program, kEight);
    Configured(program);
    // Help is asked for twice, by the button and by F1, before ESCAPE leaves the server dialog.
    auto run =
        program.Run({"syscommand 2", "control 120 click", "control 112 click", "control 102 click",
                     "key F1", "key ESCAPE", "control 2 click", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto helps = EventsOf(run, "help");
    ASSERT_GE(helps.size(), 1u) << run.output;
    int asked = 0;
    for (const auto& line : helps) {
        // Help events with other commands are passed over, so the count below covers the context
        // requests alone.
        if (JsonField(line, "command") != "context") continue;
        EXPECT_EQ(JsonField(line, "context"), "7") << line;
        ++asked;
    }
    EXPECT_EQ(asked, 2) << run.output;
}

TEST(NetWareServerDialog, SetupRefusesAServerNotInTheTable) {
    Program program;
    UseShell(program, kEight);
    Configured(program);
    // The refusal leaves Setup open, so a second name can be typed and accepted in the same run.
    // "answer NO" is for the question about saving the changed setup when the program closes.
    auto run = program.Run({"syscommand 2", "control 120 click", "control 111 settext nosuch",
                            "control 1 click", "until messagebox Invalid", "answer OK",
                            program.DumpTo("refused.json"), "control 111 settext Hermes",
                            "control 1 click", program.DumpTo("taken.json"), "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_FALSE(boxes.empty());
    // Only the first box is checked, as the question about saving may follow it.
    EXPECT_EQ(JsonField(boxes.front(), "text"), "Invalid NetWare server");
    EXPECT_EQ(Caption(program.Dump("refused.json")), "Postlet Setup");
    auto taken = program.Dump("taken.json");
    // The table holds "HERMES", so the name is matched without regard to case and kept as typed,
    // unlike a name picked from the list, which arrives in lower case.
    EXPECT_EQ(JsonField(taken, "MailFile"), "Hermes");
    EXPECT_EQ(JsonField(taken, "MessageSource"), "1");
}

} // namespace
