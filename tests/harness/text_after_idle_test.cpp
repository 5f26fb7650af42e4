// Text drawn after the program sat idle, when FreeType has been let go, is the text it drew while
// FreeType was loaded: the Setup dialog, opened at once and opened after five idle seconds, is
// the same picture, and only the second opening loaded FreeType again (the dynamic loader's own
// log tells; whether fontconfig brought it in or FreeType was opened itself depends on whether the
// faces were found in the kept answers).
#include <gtest/gtest.h>

#include "harness/program.h"

#include <fstream>
#include <sstream>
#include <string>

using harness_program::Program;

namespace {

struct Opened {
    std::string picture; // the PNG file's bytes
    int loads = 0;       // times FreeType was mapped, by dlopen or as fontconfig's library
    int exitCode = -1;
    std::string output;
};

Opened SetupAfter(const std::string& idleSeconds) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(1));
    program.Config({"MailFile=C:\\INBOX"});
    program.Environment("LD_DEBUG", "files");
    const std::string file = (program.folder() / "setup.png").string();
    auto run = program.Run({"wait " + idleSeconds, "syscommand 2", "wait 0.5", "screenshot " + file,
                            "key ESCAPE", "close"});
    Opened opened;
    opened.output = run.output;
    opened.exitCode = run.exitCode;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    opened.picture = bytes.str();
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("file=libfreetype.so.6") != std::string::npos &&
            line.find("generating link map") != std::string::npos)
            ++opened.loads;
    return opened;
}

TEST(TextAfterIdle, TheSetupDialogIsTheSameWhenOpenedAfterFreeTypeWasLetGo) {
    Opened atOnce = SetupAfter("0.2");
    Opened afterIdle = SetupAfter("5");
    ASSERT_EQ(atOnce.exitCode, 0) << atOnce.output.substr(0, 4000);
    ASSERT_EQ(afterIdle.exitCode, 0) << afterIdle.output.substr(0, 4000);
    ASSERT_FALSE(atOnce.picture.empty());
    EXPECT_EQ(atOnce.loads, 1);
    EXPECT_GE(afterIdle.loads, 2) << "FreeType was not let go while the program sat idle";
    EXPECT_TRUE(afterIdle.picture == atOnce.picture)
        << "the dialog's text differs after the reload";
}

} // namespace
