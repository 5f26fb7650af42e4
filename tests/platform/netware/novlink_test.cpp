// NOVLINK.DLL over configurations of the NetWare shell, in enhanced and in standard mode: the
// new-mail pattern of the default and of a named server, the preferred connection ID put back,
// the warnings, the log file, the server table, and the exports by name and by ordinal.
#include "kernel/kernel_internal.h"
#include "netware/shell.h"
#include "support/test_support.h"

#include <dos.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::TempDir;

typedef LPSTR(FAR PASCAL* TABLEPROC)(void);
typedef int(FAR PASCAL* INDEXPROC)(LPCSTR);
typedef LPSTR(FAR PASCAL* PMAILPROC)(LPCSTR);
typedef void(FAR PASCAL* FREEPROC)(void);

// Two servers: FS1 (the default, user 1234A) and MAILHUB as the second entry (user 2B0),
// with a third attached without a connection and a fourth where nobody is logged in.
constexpr const char* kShell = R"(# the test workstation
default = 1
[server 1]
name = FS1
connection = 3
object = 1234A
[server 2]
name = MAILHUB
connection = 7
object = 2B0
[server 3]
name = OFFLINE
connection = 0
object = 99
[server 4]
name = NOBODY
connection = 4
object = 0
)";

// Entry points travel untyped; the cast through void(*)() says so.
template <typename T> T As(FARPROC proc) {
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(proc));
}
template <typename T> void (*Untyped(T proc))() {
    return reinterpret_cast<void (*)()>(proc);
}

// Loads NOVLINK.DLL from the build's program directory, as the program finds it beside itself.
HINSTANCE LoadNovlink() {
    auto program = win16::kernel::ProgramFile();
    win16::kernel::InitModules(std::filesystem::path(POSTLET_BINARY_DIR) / "POSTLET.EXE");
    HINSTANCE library = LoadLibrary("NOVLINK.DLL");
    win16::kernel::InitModules(program);
    return library;
}

BYTE PreferredConnectionID() {
    union REGS regs {};
    struct SREGS sregs {};
    regs.x.ax = 0xF001;
    intdosx(&regs, &regs, &sregs);
    return regs.h.al;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NovlinkTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        win16::kernel::SetStandardMode(GetParam());
        // The library finds the mode when it is loaded.
        library_ = LoadNovlink();
        ASSERT_GT(library_, 32);
        testing_support::MapDrives("C=" + dir_.path().string(), dir_.path());
        Configure(kShell);
        table_ = As<TABLEPROC>(GetProcAddress(library_, "getNWServerTable"));
        index_ = As<INDEXPROC>(GetProcAddress(library_, "getNWServerIndex"));
        pmail_ = As<PMAILPROC>(GetProcAddress(library_, "getNWPmailFile"));
        free_ = As<FREEPROC>(GetProcAddress(library_, "freeNWSelector"));
        ASSERT_TRUE(table_ && index_ && pmail_ && free_);
    }
    void TearDown() override {
        if (library_ > 32) FreeLibrary(library_);
        win16::netware::ClearShell();
        win16::kernel::SetStandardMode(false);
        testing_support::MapDrives("", std::filesystem::temp_directory_path());
    }
    void Configure(const std::string& text) {
        std::string error;
        ASSERT_TRUE(win16::netware::LoadShellConfiguration(dir_.Write("shell.cfg", text), &error))
            << error;
    }
    std::string Log() const { return ReadFile(dir_.path() / "NW-PMAIL.LOG"); }

    TempDir dir_;
    HINSTANCE library_ = 0;
    TABLEPROC table_ = nullptr;
    INDEXPROC index_ = nullptr;
    PMAILPROC pmail_ = nullptr;
    FREEPROC free_ = nullptr;
};

TEST_P(NovlinkTest, DefaultServerGivesThePatternAndTheLogLine) {
    JournalRecorder journal;
    EXPECT_STREQ(pmail_(nullptr), "SYS:MAIL\\1234A\\*.CNM");
    EXPECT_TRUE(journal.MessageTexts().empty());
    EXPECT_TRUE(std::regex_match(
        Log(), std::regex(R"(\d\d/\d\d/\d\d  \d\d:\d\d:\d\d  SYS:MAIL\\1234A\\\*\.CNM\r\n)")))
        << Log();
}

TEST_P(NovlinkTest, NamedServerIsAskedAsThePreferredConnection) {
    // The shell's preferred connection during the call is the server's: its connection number
    // and user are the ones in the answer. Afterwards the previous one (none, then 4) is back.
    EXPECT_STREQ(pmail_("MAILHUB"), "MAILHUB/SYS:MAIL\\2B0\\*.CNM");
    EXPECT_EQ(PreferredConnectionID(), 0);
    union REGS regs {};
    struct SREGS sregs {};
    regs.x.ax = 0xF000;
    regs.h.dl = 4;
    intdosx(&regs, &regs, &sregs);
    EXPECT_STREQ(pmail_("mailhub"), "mailhub/SYS:MAIL\\2B0\\*.CNM"); // case ignored
    EXPECT_EQ(PreferredConnectionID(), 4);
    EXPECT_NE(Log().find("  mailhub/SYS:MAIL\\2B0\\*.CNM\r\n"), std::string::npos);
}

TEST_P(NovlinkTest, WarningsGiveAnEmptyText) {
    struct Case {
        const char* server;
        const char* warning;
    };
    const Case cases[] = {
        {"NOSUCH", "Warning:  No NetWare connection\nor invalid server"},
        {"OFFLINE", "Warning:  No NetWare connection\nor invalid server"},
        {"NOBODY", "Warning:  No NetWare user logged in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        JournalRecorder journal;
        EXPECT_STREQ(pmail_(c.server), "");
        EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{c.warning});
        ASSERT_FALSE(journal.lines().empty());
        EXPECT_EQ(testing_support::JsonField(journal.lines().back(), "title"), "Postlet");
        EXPECT_EQ(testing_support::JsonField(journal.lines().back(), "icon"), "exclamation");
        EXPECT_EQ(PreferredConnectionID(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NW-PMAIL.LOG"));

    // A workstation without connections: the default server's call has no connection either.
    win16::netware::ClearShell();
    JournalRecorder journal;
    EXPECT_STREQ(pmail_(nullptr), "");
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Warning:  No NetWare connection\nor invalid server"});
    EXPECT_EQ(index_("FS1"), -1);
}

TEST_P(NovlinkTest, TwoCallsLeaveOneLogLine) {
    pmail_(nullptr);
    pmail_("MAILHUB");
    std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("MAILHUB/SYS:MAIL\\2B0\\*.CNM"), std::string::npos);
}

TEST_P(NovlinkTest, ServerTableAndIndex) {
    LPSTR table = table_();
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table, "FS1");
    EXPECT_STREQ(table + 48, "MAILHUB");
    EXPECT_STREQ(table + 3 * 48, "NOBODY");
    EXPECT_EQ(table[4 * 48], 0);
    free_();
    EXPECT_EQ(index_("fs1"), 0);
    EXPECT_EQ(index_("MailHub"), 1);
    EXPECT_EQ(index_("NOBODY"), 3);
    EXPECT_EQ(index_("FS"), -1);
    EXPECT_EQ(index_("FS1X"), -1);
}

TEST_P(NovlinkTest, ExportsByOrdinal) {
    EXPECT_EQ(Untyped(GetProcAddress(library_, MAKEINTRESOURCE(2))), Untyped(table_));
    EXPECT_EQ(Untyped(GetProcAddress(library_, MAKEINTRESOURCE(3))), Untyped(index_));
    EXPECT_EQ(Untyped(GetProcAddress(library_, MAKEINTRESOURCE(4))), Untyped(pmail_));
    EXPECT_EQ(Untyped(GetProcAddress(library_, MAKEINTRESOURCE(5))), Untyped(free_));
    EXPECT_NE(GetProcAddress(library_, "WEP"), nullptr);
    EXPECT_EQ(GetProcAddress(library_, MAKEINTRESOURCE(1)), GetProcAddress(library_, "WEP"));
}

INSTANTIATE_TEST_SUITE_P(Modes, NovlinkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Standard" : "Enhanced"; });

// Conventional memory used up: standard mode cannot ask for the connection information, while
// enhanced mode, which passes its own buffers, is not touched by it.
TEST_P(NovlinkTest, ExhaustedConventionalMemory) {
    std::vector<DWORD> blocks;
    for (DWORD block; (block = GlobalDosAlloc(0x10000)) != 0;) blocks.push_back(block);
    for (DWORD block; (block = GlobalDosAlloc(16)) != 0;) blocks.push_back(block);
    ASSERT_FALSE(blocks.empty());

    JournalRecorder journal;
    if (GetParam()) {
        EXPECT_STREQ(pmail_("MAILHUB"), "");
        EXPECT_EQ(journal.MessageTexts(),
                  (std::vector<std::string>{"Error:  Real memory allocation failure",
                                            "Warning:  No NetWare user logged in"}));
    } else {
        EXPECT_STREQ(pmail_("MAILHUB"), "MAILHUB/SYS:MAIL\\2B0\\*.CNM");
        EXPECT_TRUE(journal.MessageTexts().empty());
    }
    EXPECT_EQ(PreferredConnectionID(), 0);

    for (DWORD block : blocks) EXPECT_EQ(GlobalDosFree(LOWORD(block)), 0);
    EXPECT_STREQ(pmail_(nullptr), "SYS:MAIL\\1234A\\*.CNM");
}

} // namespace
