// Choosing the configuration file from the command line: the names that are taken, the names that
// are refused, and the message each refusal shows.
#include "app/configfile.h"

#include "support/test_support.h"

#include <dos.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::MapDrives;
using testing_support::TempDir;

// Two drives are mapped onto one temporary tree: C: is its root and D: its OTHER folder, so D:\SUB
// can also be reached as C:\OTHER\SUB. The current drive is C:, in WORK, while D: keeps a current
// directory of its own for names such as "d:mail" that give a drive but no path.
class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.path() / "WORK");
        std::filesystem::create_directories(root_.path() / "OTHER" / "SUB");
        MapDrives("C=" + root_.path().string() + ";D=" + (root_.path() / "OTHER").string(),
                  root_.path() / "WORK");
        // This sets the current directory of D: alone; the current drive stays C:, so the
        // GetCurrentDir that follows still takes C:\WORK. The drives must be mapped before it.
        ASSERT_EQ(_chdir("D:\\SUB"), 0);
        GetCurrentDir();
    }
    // Runs before root_ is destroyed, so by then neither the drives nor the current directory
    // point into the tree.
    void TearDown() override { MapDrives("", std::filesystem::temp_directory_path()); }

    TempDir root_;
};

TEST_F(ConfigFileTest, CurrentDirectoryIsTakenAtStart) {
    EXPECT_STREQ(CurrentDir, "C:\\WORK");
    MapDrives("C=" + root_.path().string(), root_.path());
    GetCurrentDir();
    EXPECT_STREQ(CurrentDir, "C:"); // a root is held without its backslash
    // The name is joined to the held directory with a backslash, so "C:" gives C:\POSTLET.INI; a
    // root held as "C:\" would double it.
    ASSERT_TRUE(ResolveConfigFile(""));
    EXPECT_STREQ(ConfigFile, "C:\\POSTLET.INI");
}

TEST_F(ConfigFileTest, CommandLineTable) {
    root_.Write("WORK/MAIL.INI", "[Postlet]\n");
    const std::string invalid = "Invalid configuration filename:\n\n";
    const std::string wildcard = "Wildcard not allowed in configuration filename:\n\n";
    const std::string directory = "Invalid drive or directory for configuration file:\n\n";
    // An empty message marks a row whose name is taken; otherwise the name must be refused with
    // exactly that text.
    struct Case {
        std::string commandLine;
        std::string configFile; // when taken
        std::string message;    // when refused
    };
    // Names come back in upper case, and a missing extension or a bare final dot becomes .INI.
    // Eight characters before the dot pass (VERYLONG) and nine do not (VERYLONGN). Of the 130
    // letters only the first 127 reach the message. The wildcard message shows the name without
    // quotes, unlike the other two.
    const std::vector<Case> cases = {
        {"", "C:\\WORK\\POSTLET.INI", ""},
        {"mail", "C:\\WORK\\MAIL.INI", ""},
        {"mail.ini", "C:\\WORK\\MAIL.INI", ""},
        {"MAIL.", "C:\\WORK\\MAIL.INI", ""},
        {"mail.ini extra words", "C:\\WORK\\MAIL.INI", ""},
        {"verylong.ini", "C:\\WORK\\VERYLONG.INI", ""},
        {"new", "C:\\WORK\\NEW.INI", ""}, // the file need not exist
        {"mail.cfg", "", invalid + "\"MAIL.CFG\""},
        {"verylongname", "", invalid + "\"VERYLONGNAME\""},
        {"verylongn.ini", "", invalid + "\"VERYLONGN.INI\""},
        {"mail.x.ini", "", invalid + "\"MAIL.X.INI\""},
        {".ini", "", invalid + "\".INI\""},
        {"c:\\work\\", "", invalid + "\"C:\\WORK\\\""},
        {std::string(130, 'a'), "", invalid + "\"" + std::string(127, 'A') + "\""},
        {"*.ini", "", wildcard + "*.INI"},
        {"mail?.ini", "", wildcard + "MAIL?.INI"},
        {"c:\\work\\ma*l.ini", "", wildcard + "C:\\WORK\\MA*L.INI"},
        {"mail.ini *", "C:\\WORK\\MAIL.INI", ""}, // after the blank nothing counts
        {"d:mail", "D:\\SUB\\MAIL.INI", ""},
        {"d:\\mail.ini", "D:\\MAIL.INI", ""},
        {"\\other\\sub\\mail", "C:\\OTHER\\SUB\\MAIL.INI", ""},
        {"c:\\mail", "C:\\MAIL.INI", ""},
        {"c:\\nope\\mail.ini", "", directory + "\"C:\\NOPE\""},
        {"q:mail", "", directory + "\"Q:\\\""},
        {"c:\\work\\\\mail.ini", "", directory + "\"C:\\WORK\\\""},
        {"nope\\mail", "", directory + "\"C:\\WORK\\NOPE\""},
    };
    for (const auto& c : cases) {
        JournalRecorder journal;
        // Several rows in succession expect the same path, so without this marker a call that
        // wrote nothing would pass on the result of the row before.
        std::strcpy(ConfigFile, "unchanged");
        BOOL taken = ResolveConfigFile(c.commandLine.c_str());
        if (c.message.empty()) {
            EXPECT_TRUE(taken) << c.commandLine;
            EXPECT_STREQ(ConfigFile, c.configFile.c_str()) << c.commandLine;
            EXPECT_TRUE(journal.MessageTexts().empty()) << c.commandLine;
        } else {
            EXPECT_FALSE(taken) << c.commandLine;
            EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{c.message}) << c.commandLine;
        }
    }
}

TEST_F(ConfigFileTest, PathTooLongForTheFileNameIsRefused) {
    // 8 + 3 characters of name on a directory that leaves no room for ".INI".
    std::string deep(110, 'D');
    // The directory really exists, so the refusal can come only from the length: "C:\WORK\" is 8
    // characters, the directory 110, the backslash 1 and the name 8, which makes 127 before ".INI"
    // is added.
    std::filesystem::create_directories(root_.path() / "WORK" / deep);
    JournalRecorder journal;
    std::string name = deep + "\\ABCDEFGH";
    EXPECT_FALSE(ResolveConfigFile(name.c_str()));
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Invalid configuration filename:\n\n\"" + name + "\""});
}

} // namespace
