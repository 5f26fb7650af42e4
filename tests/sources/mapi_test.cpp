// The program's MAPI source called directly, against the real MAPI.DLL and a Maildir the test
// writes: the session and the spooler's window, the busy flag, a close that ends the walk, the
// WAVBase match of each new message, and Win Messaging's hidden window coming back without the
// focus.
#include "sources/mapi.h"

#include "app/program_window.h"
#include "common/program.h"
#include "harness/script.h"
#include "platform/kernel/scoped_environment.h"
#include "sound/wavbase.h"
#include "support/mail_store.h"
#include "support/test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using kernel_tests::ScopedVariable;
using test_mail_store::Deliver;
using test_mail_store::Mail;

// Fixture whose SetUp stops short of StartMapi, so that a test can still change the password or
// the message source, or deliver mail, before the session opens.
class MapiPoll : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        FreeMapiLibrary();
        test_mail_store::MakeMaildir(maildir_.path());
        ASSERT_TRUE(test_mail_store::WriteMapiProfile(windows_.path(), "Mail",
                                                      maildir_.path().string(), "secret"));
        std::strcpy(Settings.LoginExpanded, "Mail");
        std::strcpy(Settings.Password, "secret");
        Settings.MessageSource = SourceMSMail;
    }
    void TearDown() override {
        // The session ends while the library is still loaded. Some tests have ended it already or
        // never got one, so EndMapi has to accept a session of 0.
        EndMapi();
        FreeMapiLibrary();
        ProgramWindow::TearDown();
    }
    HWND Spooler() const { return FindWindow(nullptr, "MS Mail Spooler (auto)"); }

    testing_support::TempDir maildir_;
    testing_support::TempDir windows_;
    // Members are built in declaration order, so windows_ must stay above this line, which reads
    // its path.
    ScopedVariable windir_{"POSTLET_WINDIR", windows_.path().string()};
    ScopedVariable path_{"POSTLET_PATH", POSTLET_BINARY_DIR};
};

TEST_F(MapiPoll, OneSessionAcrossStartsWithTheSpoolerHidden) {
    StartMapi();
    ASSERT_NE(MapiState.session, 0u);
    LHANDLE first = MapiState.session;
    ASSERT_NE(Spooler(), 0);
    EXPECT_EQ(MapiState.spoolerWindow, Spooler());
    EXPECT_FALSE(IsWindowVisible(Spooler()));
    // Made visible by hand: the spooler is hidden already, and the check after the second
    // StartMapi would otherwise prove nothing.
    ShowWindow(Spooler(), SW_SHOWNA);
    StartMapi(); // no second logon; the spooler is hidden again
    EXPECT_EQ(MapiState.session, first);
    EXPECT_FALSE(IsWindowVisible(Spooler()));
    EndMapi();
    EXPECT_EQ(MapiState.session, 0u);
    EXPECT_EQ(Spooler(), 0); // the session's end took the spooler down
    EXPECT_EQ(MapiState.spoolerWindow, 0);
    PollMapi(); // no session: nothing
    EXPECT_EQ(MapiBusy, 0);
}

TEST_F(MapiPoll, AWrongPasswordIsReportedAndPollsDoNothing) {
    std::strcpy(Settings.Password, "wrong");
    // A message waits in the Maildir, so the total of 0 at the end comes from the poll doing
    // nothing, not from an empty mailbox.
    Deliver(maildir_.path(), 1700000100, Mail("A <a@x>", "1"));
    testing_support::JournalRecorder journal;
    // Queued before StartMapi, which has to get past the dialog before it returns; ScriptFinished
    // then shows that the click was used.
    win16::harness::AddScriptLine("control 2 click"); // MAPI.DLL's logon dialog asks; cancelled
    StartMapi();
    EXPECT_TRUE(win16::harness::ScriptFinished());
    EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"MAPI Logon failed"});
    EXPECT_EQ(MapiState.session, 0u);
    EXPECT_NE(MapiState.library, 0); // bound all the same
    PollMapi();
    EXPECT_EQ(HeaderList.total, 0);
}

TEST_F(MapiPoll, ACloseRequestEndsTheWalkAfterTheCurrentMessage) {
    for (int i = 0; i < 5; ++i)
        Deliver(maildir_.path(), 1700000100 + i, Mail("A <a@x>", std::to_string(i)));
    StartMapi();
    // The request stands before the poll begins, yet one message is listed: the walk heeds it
    // after a message, not before the first.
    DeferredRequest = RequestClose;
    PollMapi();
    EXPECT_EQ(HeaderList.total, 1);
    EXPECT_EQ(MapiBusy, 0);
    DeferredRequest = RequestNone;
    // The total becomes 5 and not 6, so the message listed by the cut-short poll is not counted
    // twice.
    PollMapi();
    EXPECT_EQ(HeaderList.total, 5);
}

// A new message's soundIndex is the index of its WAVBase entry, or -1 without a match; a message
// listed by an earlier poll gets -2. "alice" is entry 0, so the first poll gives 0 and -1, the
// second -2, -2 and 0.
TEST_F(MapiPoll, OnlyNewMessagesGetTheirWAVBaseSound) {
    Settings.SoundOption = SoundWAVBase;
    ASSERT_TRUE(AddWAVBaseEntry("alice", "C:\\ALICE.WAV"));
    Deliver(maildir_.path(), 1700000100, Mail("Alice <alice@x>", "1"));
    Deliver(maildir_.path(), 1700000200, Mail("Bob <bob@x>", "2"));
    StartMapi();
    PollMapi();
    ASSERT_EQ(HeaderList.count, 2);
    std::vector<int> first;
    for (int i = 0; i < 2; ++i) first.push_back(HeaderList.shown[i].soundIndex);
    EXPECT_EQ(first, (std::vector<int>{0, -1}));
    Deliver(maildir_.path(), 1700000300, Mail("Alice <alice@x>", "3"));
    PollMapi();
    ASSERT_EQ(HeaderList.count, 3);
    std::vector<int> second;
    for (int i = 0; i < 3; ++i) second.push_back(HeaderList.shown[i].soundIndex);
    EXPECT_EQ(second, (std::vector<int>{-2, -2, 0})); // the first two were there before
}

TEST_F(MapiPoll, WinMessagingShowsTheWindowAgainWithoutTakingTheFocus) {
    Settings.MessageSource = SourceWindowsMessaging;
    Deliver(maildir_.path(), 1700000100, Mail("A <a@x>", "1"));
    ShowWindow(MainWindow, SW_SHOWNORMAL);
    // A second window is made active so that the poll has a focus it could take.
    HWND other = CreateWindow("PostletTestMain", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400,
                              300, 200, 100, 0, 0, ProgramInstance, nullptr);
    ASSERT_NE(other, 0);
    SetActiveWindow(other);
    RECT before;
    GetWindowRect(MainWindow, &before);
    StartMapi();
    // Recording starts after StartMapi, so that just the poll's own window events are compared.
    testing_support::JournalRecorder journal;
    PollMapi();
    EXPECT_EQ(HeaderList.total, 1);
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    EXPECT_EQ(GetActiveWindow(), other);
    RECT after;
    GetWindowRect(MainWindow, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    std::vector<std::string> shown;
    // The window's final state would look the same had it never been hidden; its two events prove
    // that it went and came back.
    for (const auto& line : journal.lines())
        if (testing_support::JsonField(line, "event") == "window" &&
            testing_support::JsonField(line, "window") == std::to_string(MainWindow))
            shown.push_back(testing_support::JsonField(line, "show"));
    EXPECT_EQ(shown, (std::vector<std::string>{"hidden", "normal"}));
    DestroyWindow(other);
}

} // namespace
