// What the Colours dialog's marks do in the running program: Defaults after a changed window
// colour, kept by the Colours dialog's OK and Setup's OK, paint the main window on the default
// colour at once; a Colours Cancel leaves the window as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/program_run.h"
#include "support/test_support.h"

#include <fstream>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

// The colour of the client area's top-left pixel half a second into a run of `steps`.
COLORREF CornerAfter(const std::vector<std::string>& steps) {
    TempDir dir;
    dir.Write("INBOX", "");
    // The window without mail on green.
    dir.Write("POSTLET.INI", "[Postlet]\r\nMailFile=C:\\INBOX\r\nPosition=100,100\r\n"
                             "NoHeaderSize=300,200\r\nColorList=65535,0,16711680,65280,65535\r\n");
    std::vector<std::string> script = steps;
    script.insert(script.end(), {"wait 1", "close"});
    auto file = dir.path() / "client.txt";
    auto run = program_run::RunProgram(
        {},
        {{"POSTLET_DRIVES", "C=" + dir.path().string()},
         {"POSTLET_SCRIPT", testing_support::WriteScript(dir, script).string()}},
        dir.path(), {program_run::Capture(500, file)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(file);
    int width = 0, height = 0;
    COLORREF corner = CLR_INVALID;
    in >> width >> height >> corner;
    return corner;
}

TEST(Recolour, DefaultsKeptBySetupRepaintTheWindowColour) {
    struct Case {
        const char* name;
        const char* colorsButton;
        COLORREF corner;
    } cases[] = {
        {"kept", "control 1 click", RGB(255, 255, 255)},
        {"cancelled", "control 2 click", RGB(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CornerAfter({"syscommand 2", "control 144 click", "control 112 click",
                               c.colorsButton, "control 1 click"}),
                  c.corner);
    }
    EXPECT_EQ(CornerAfter({}), RGB(0, 255, 0)) << "the colour as loaded";
}

} // namespace
