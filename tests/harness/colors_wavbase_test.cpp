// The Colours and WAVBase dialogs as a user reaches them, through Setup in the running program:
// what they change stays while Setup is open, Setup's OK keeps it and Setup's Cancel undoes it,
// the WAVBase table included, and no backup file is left behind.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <fstream>
#include <sstream>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

void Configured(Program& program, std::vector<std::string> keys = {}) {
    program.File("MAIL.MBX", harness_program::Mailbox(1));
    program.File("BOB.WAV", "RIFF");
    program.File("ALICE.WAV", "RIFF");
    keys.insert(keys.begin(), "MailFile=C:\\MAIL.MBX");
    program.Config(keys);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool BackupLeft(const Program& program) {
    for (const auto& e : std::filesystem::directory_iterator(program.folder()))
        if (e.path().filename().string().rfind("PSTLT", 0) == 0) return true;
    return false;
}

// The no-mail colour is paged down from white on the red slider (a click on its shaft left of
// the thumb), then Setup ends by the button given.
TEST(ColorsThroughSetup, SetupsOkKeepsTheColoursAndItsCancelPutsThemBack) {
    for (const char* setupButton : {"control 1 click", "control 2 click"}) {
        SCOPED_TRACE(setupButton);
        Program program;
        Configured(program);
        auto run = program.Run({program.DumpTo("before.json"), "syscommand 2", "control 144 click",
                                "control 111 select 3", "control 200 click", "control 1 click",
                                program.DumpTo("inside.json"), setupButton,
                                program.DumpTo("after.json"), "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string before = JsonField(program.Dump("before.json"), "ColorList");
        std::string inside = JsonField(program.Dump("inside.json"), "ColorList");
        std::string after = JsonField(program.Dump("after.json"), "ColorList");
        EXPECT_EQ(before, "65535,0,16711680,16777215,65535");
        EXPECT_EQ(inside, "65535,0,16711680,16777199,65535") << "red 255 - 16";
        EXPECT_EQ(after, std::string(setupButton) == "control 1 click" ? inside : before);
    }
}

// With 16 colours the From line's red slider, reached by Tab from the list, goes to the end and
// one step back: the text stays on solid red, while the header background keeps its exact mix.
// A true-colour display keeps both mixes.
TEST(ColorsThroughSetup, ASixteenColourDisplayStoresTheNearestTextColour) {
    for (const char* colors : {"16", ""}) {
        SCOPED_TRACE(colors);
        Program program;
        Configured(program);
        if (colors[0] != 0) program.Environment("POSTLET_COLORS", colors);
        auto run = program.Run({"syscommand 2", "control 144 click", "control 111 select 1",
                                "key TAB", "key END", "key LEFT", "control 111 select 0", "key TAB",
                                "key LEFT", "control 1 click", program.DumpTo("colours.json"),
                                "control 2 click", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(JsonField(program.Dump("colours.json"), "ColorList"),
                  colors[0] != 0 ? "65534,255,16711680,16777215,65535"
                                 : "65534,254,16711680,16777215,65535");
    }
}

// Bob's entry is deleted in the WAVBase dialog, which ends with OK; Setup then ends by the
// button given, and a second Setup's Save writes the table as it is then.
TEST(WAVBaseThroughSetup, SetupsCancelBringsBackWhatTheWAVBaseDialogKept) {
    struct Case {
        const char* setupButton;
        bool bobKept;
    } cases[] = {{"control 1 click", false}, {"control 2 click", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setupButton);
        Program program;
        Configured(program,
                   {"SoundOption=2", "[WAVBase]", "bob#C:\\BOB.WAV=", "alice#C:\\ALICE.WAV="});
        auto run = program.Run({"syscommand 2", "control 145 click", "control 109 click",
                                "answer YES", "control 1 click", c.setupButton, "syscommand 2",
                                "control 101 click", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string file = ReadFile(program.folder() / "POSTLET.INI");
        EXPECT_EQ(file.find("bob#C:\\BOB.WAV") != std::string::npos, c.bobKept) << file;
        EXPECT_NE(file.find("alice#C:\\ALICE.WAV"), std::string::npos) << file;
        EXPECT_FALSE(BackupLeft(program));
        auto boxes = EventsOf(run, "messagebox");
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(JsonField(boxes[0], "text"), "Delete WAVBase entry for \"bob\"?");
    }
}

} // namespace
