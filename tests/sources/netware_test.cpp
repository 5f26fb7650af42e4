// The PMail/NetWare binding where no NOVLINK.DLL can be found: the message, the retry on the next
// use, and the scan path that stays as it was.
#include "sources/netware.h"

#include "app/programstate.h"
#include "common/settings.h"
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
        // The program's directory is searched first; the real library built there would be found.
        if (std::filesystem::exists(std::filesystem::path(POSTLET_BINARY_DIR) / "NOVLINK.DLL"))
            GTEST_SKIP() << "NOVLINK.DLL is present in the program's directory";
        ResetProgramState();
        FreeNetWareLibrary();
    }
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

} // namespace
