// The VIM poll called directly against the program's own VIM.DLL and a post office the test
// makes: a close request ending the walk, the newer-date note and the WAVBase match per new
// message, a container that does not open, and the polls that do nothing.
#include "app/program_window.h"

#include "app/polldriver.h"
#include "platform/kernel/scoped_environment.h"
#include "sound/wavbase.h"
#include "sources/vim.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::JournalRecorder;

namespace {

struct Ended {
    int lastIndex;
    BOOL foundNew;
};
std::vector<Ended> Polls;

void RecordingEnd(int lastIndex, BOOL foundNew, WORD* busyFlag) {
    Polls.push_back({lastIndex, foundNew});
    FinishMessagePoll(lastIndex, foundNew, busyFlag);
}

class VimPoll : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        fs::create_directories(dir_.path() / "WINDOWS");
        auto made = testing_support::Run(
            "/bin/sh",
            {"-c", "echo secret | \"$0\" \"$1\" alice", POSTLET_VIM_USER, PostOffice().string()},
            {}, dir_.path());
        ASSERT_EQ(made.exitCode, 0) << made.output;
        Settings.MessageSource = SourceVim;
        lstrcpyn(Settings.LoginExpanded, "alice", sizeof Settings.LoginExpanded);
        lstrcpyn(Settings.Password, "secret", sizeof Settings.Password);
        lstrcpyn(Settings.MailHostExpanded, PostOffice().c_str(), sizeof Settings.MailHostExpanded);
        Polls.clear();
        EndMessagePoll = RecordingEnd;
        JournalRecorder journal;
        StartVim();
        ASSERT_NE(VimState.session, 0u) << ::testing::PrintToString(journal.MessageTexts());
    }
    void TearDown() override {
        EndVim();
        ProgramWindow::TearDown();
    }

    fs::path PostOffice() const { return dir_.path() / "PO"; }
    fs::path Maildir() const { return PostOffice() / "alice"; }
    void Deliver(int n, const std::string& from) {
        std::ofstream(Maildir() / "new" /
                      (std::to_string(1765700000 + n) + ".m" + std::to_string(n)))
            << "From: " << from << "\nSubject: message " << n << "\n\n";
    }
    // The shown record of the message with `ordinal`.
    static const HeaderEntry* Shown(int ordinal) {
        for (int i = 0; i < HeaderList.count; ++i)
            if (HeaderList.shown[i].ordinal == ordinal) return &HeaderList.shown[i];
        return nullptr;
    }

    kernel_tests::ScopedVariable path_{"POSTLET_PATH", POSTLET_BINARY_DIR};
    testing_support::TempDir dir_;
    kernel_tests::ScopedVariable windows_{"POSTLET_WINDIR", (dir_.path() / "WINDOWS").string()};
};

TEST_F(VimPoll, ACloseRequestEndsTheWalkAfterTheCurrentMessage) {
    for (int i = 1; i <= 3; ++i) Deliver(i, "Sender <s@example.org>");
    DeferredRequest = RequestClose;
    PollVim();
    ASSERT_EQ(Polls.size(), 1u);
    EXPECT_EQ(Polls[0].lastIndex, 0);
    EXPECT_EQ(HeaderList.total, 1);
    EXPECT_EQ(VimBusy, 0);
    EXPECT_FALSE(Grayed(CmdPollNow));
}

TEST_F(VimPoll, NewerDatesAndTheWAVBaseMatchOfEachNewMessage) {
    Settings.SoundOption = SoundWAVBase;
    ASSERT_TRUE(AddWAVBaseEntry("bob", "BOB.WAV"));
    Deliver(1, "Ann <ann@example.org>");
    Deliver(2, "Bob <bob@example.org>");

    PollVim();
    ASSERT_EQ(Polls.size(), 1u);
    EXPECT_TRUE(Polls[0].foundNew);
    ASSERT_NE(Shown(0), nullptr);
    ASSERT_NE(Shown(1), nullptr);
    EXPECT_EQ(Shown(0)->soundIndex, -1);
    EXPECT_EQ(Shown(1)->soundIndex, 0);

    // The same messages again: nothing newer, and no message is new to the list.
    PollVim();
    ASSERT_EQ(Polls.size(), 2u);
    EXPECT_FALSE(Polls[1].foundNew);
    EXPECT_EQ(Shown(0)->soundIndex, -2);
    EXPECT_EQ(Shown(1)->soundIndex, -2);

    // A later message from Bob is newer and matched; the two before it are not.
    Deliver(3, "Bob <bob@example.org>");
    PollVim();
    ASSERT_EQ(Polls.size(), 3u);
    EXPECT_TRUE(Polls[2].foundNew);
    ASSERT_NE(Shown(2), nullptr);
    EXPECT_EQ(Shown(2)->soundIndex, 0);
    EXPECT_EQ(Shown(1)->soundIndex, -2);
}

TEST_F(VimPoll, AContainerThatDoesNotOpenLeavesTheListAsItWas) {
    Deliver(1, "Ann <ann@example.org>");
    Deliver(2, "Bob <bob@example.org>");
    PollVim();
    ASSERT_EQ(HeaderList.total, 2);
    fs::rename(Maildir() / "cur", Maildir() / "cur.away");

    JournalRecorder journal;
    PollVim();
    EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"VIMOpenMessageContainer failed"});
    EXPECT_EQ(Polls.size(), 1u);
    EXPECT_EQ(HeaderList.total, 2);
    ASSERT_NE(Shown(1), nullptr);
    EXPECT_STREQ(Shown(1)->from, "Bob");
    EXPECT_EQ(VimBusy, 0);
    EXPECT_FALSE(Grayed(CmdPollNow));
}

TEST_F(VimPoll, NothingPollsWhileBusyOrWithoutASession) {
    Deliver(1, "Ann <ann@example.org>");
    VimBusy = 1;
    PollVim();
    VimBusy = 0;
    EndVim();
    PollVim();
    EXPECT_TRUE(Polls.empty());
    EXPECT_EQ(HeaderList.total, 0);
    // The next start opens a session again, and the poll lists the message.
    StartVim();
    PollVim();
    EXPECT_EQ(HeaderList.total, 1);
}

} // namespace
