// Fonts made from the answers kept by an earlier run draw what fonts measured afresh draw: the
// Setup dialog (several faces and sizes) is the same picture in a first run, which asks fontconfig
// and FreeType and keeps their answers, and in a second, which takes them and loads no fontconfig.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <fstream>
#include <sstream>
#include <string>

using harness_program::Program;

namespace {

struct Opened {
    std::string picture; // the PNG file's bytes
    bool fontconfig = false;
    int exitCode = -1;
    std::string output;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Opened OpenSetup(const std::filesystem::path& cache) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(1));
    program.Config({"MailFile=C:\\INBOX"});
    program.Environment("XDG_CACHE_HOME", cache.string());
    program.Environment("LD_DEBUG", "files");
    const std::string file = (program.folder() / "setup.png").string();
    auto run = program.Run(
        {"wait 0.2", "syscommand 2", "wait 0.5", "screenshot " + file, "key ESCAPE", "close"});
    Opened opened;
    opened.output = run.output;
    opened.exitCode = run.exitCode;
    opened.picture = ReadAll(file);
    opened.fontconfig = run.output.find("file=libfontconfig.so.1") != std::string::npos;
    return opened;
}

TEST(KeptFonts, TheSetupDialogIsTheSameDrawnWithKeptAnswers) {
    testing_support::TempDir cache;
    Opened first = OpenSetup(cache.path());
    ASSERT_EQ(first.exitCode, 0) << first.output.substr(0, 4000);
    ASSERT_FALSE(first.picture.empty());
    EXPECT_TRUE(first.fontconfig);
    std::string kept = ReadAll(cache.path() / "postlet/fonts");
    EXPECT_NE(kept.find("answer face "), std::string::npos) << kept;
    EXPECT_NE(kept.find("answer measures "), std::string::npos) << kept;

    Opened second = OpenSetup(cache.path());
    ASSERT_EQ(second.exitCode, 0) << second.output.substr(0, 4000);
    EXPECT_FALSE(second.fontconfig) << "the kept faces were not taken";
    EXPECT_TRUE(second.picture == first.picture) << "the text differs when drawn from kept answers";
}

} // namespace
