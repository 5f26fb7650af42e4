// The PMail/NetWare binding where no NOVLINK.DLL can be found (the message, the retry on the
// next use, and the scan path that stays as it was), and over the library and the simulated
// NetWare shell (the pattern of the server the settings name).
#include "sources/netware.h"

#include "app/programstate.h"
#include "common/settings.h"
#include "kernel/kernel_internal.h"
#include "netware/shell.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;

class NetWareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program's directory is searched first: a program in a folder of its own finds no
        // library there.
        program_ = win16::kernel::ProgramFile();
        win16::kernel::InitModules(dir_.path() / "POSTLET.EXE");
        ResetProgramState();
        FreeNetWareLibrary();
    }
    void TearDown() override {
        FreeNetWareLibrary();
        win16::kernel::InitModules(program_);
    }

    testing_support::TempDir dir_;
    std::filesystem::path program_;
};

TEST_F(NetWareTest, MissingLibraryIsReportedOnEveryTry) {
    JournalRecorder journal;
    EXPECT_FALSE(LoadNetWareLibrary());
    EXPECT_FALSE(LoadNetWareLibrary()); // not marked bound: the next use tries again
    EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{"Unable to load NOVLINK.DLL",
                                                                "Unable to load NOVLINK.DLL"}));
    EXPECT_EQ(lpfnGetNWPmailFile, nullptr);
    EXPECT_EQ(NovlinkLibrary, 0);
    const std::string& line = journal.lines().back();
    EXPECT_EQ(testing_support::JsonField(line, "title"), "Postlet");
    EXPECT_EQ(testing_support::JsonField(line, "icon"), "exclamation");
}

TEST_F(NetWareTest, ScanPathFollowsTheSource) {
    std::strcpy(Settings.MailFile, "$BOX$");
    std::strcpy(Settings.MailFileExpanded, "C:\\MAIL\\BOX");
    Settings.MessageSource = SourceDiskFile;
    ResolveMailPath();
    EXPECT_EQ(ScanPath, Settings.MailFileExpanded);

    // Without the library the PMail source leaves the scan path as it was.
    Settings.MessageSource = SourcePMailNetWare;
    JournalRecorder journal;
    ResolveMailPath();
    EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"Unable to load NOVLINK.DLL"});
    EXPECT_EQ(ScanPath, Settings.MailFileExpanded);

    Settings.MessageSource = SourcePop3;
    ResolveMailPath();
    EXPECT_EQ(ScanPath, Settings.MailFileExpanded);
}

// The program beside the built NOVLINK.DLL, over a shell with a default server FS1 and MAILHUB.
class NetWareLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = win16::kernel::ProgramFile();
        win16::kernel::InitModules(std::filesystem::path(POSTLET_BINARY_DIR) / "POSTLET.EXE");
        ResetProgramState();
        FreeNetWareLibrary();
        std::string error;
        ASSERT_TRUE(win16::netware::LoadShellConfiguration(
            dir_.Write("shell.cfg", "default = 1\n[server 1]\nname = FS1\nconnection = 3\n"
                                    "object = 1234A\n[server 2]\nname = MAILHUB\n"
                                    "connection = 7\nobject = 2B0\n"),
            &error))
            << error;
        testing_support::MapDrives("C=" + dir_.path().string(), dir_.path());
    }
    void TearDown() override {
        FreeNetWareLibrary();
        win16::netware::ClearShell();
        win16::kernel::InitModules(program_);
        testing_support::MapDrives("", std::filesystem::temp_directory_path());
    }

    testing_support::TempDir dir_;
    std::filesystem::path program_;
};

TEST_F(NetWareLibraryTest, TheStoredServerDecidesAndItsExpansionIsAsked) {
    struct Case {
        const char* stored;
        const char* expanded;
        const char* pattern;
    };
    const Case cases[] = {
        {"", "", "SYS:MAIL\\1234A\\*.CNM"},
        // Only the stored form says whether a server is named.
        {"", "MAILHUB", "SYS:MAIL\\1234A\\*.CNM"},
        {"$HUB$", "MAILHUB", "MAILHUB/SYS:MAIL\\2B0\\*.CNM"},
        {"fs1", "fs1", "fs1/SYS:MAIL\\1234A\\*.CNM"},
    };
    Settings.MessageSource = SourcePMailNetWare;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::strcpy(Settings.MailFile, c.stored);
        std::strcpy(Settings.MailFileExpanded, c.expanded);
        JournalRecorder journal;
        ResolveMailPath();
        EXPECT_STREQ(ScanPath, c.pattern);
        EXPECT_TRUE(journal.MessageTexts().empty());
    }
    // Another source takes the mail file again; the library stays bound.
    Settings.MessageSource = SourceDiskFile;
    ResolveMailPath();
    EXPECT_EQ(ScanPath, Settings.MailFileExpanded);
    EXPECT_NE(NovlinkLibrary, 0);
}

TEST_F(NetWareLibraryTest, AnUnknownServerLeavesAnEmptyScanPath) {
    Settings.MessageSource = SourcePMailNetWare;
    std::strcpy(Settings.MailFile, "nosuch");
    std::strcpy(Settings.MailFileExpanded, "nosuch");
    JournalRecorder journal;
    ResolveMailPath();
    EXPECT_STREQ(ScanPath, "");
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Warning:  No NetWare connection\nor invalid server"});
}

} // namespace
