// The poll driver's tick, the end of a message-system poll, and requests deferred while a poll is
// busy, called directly on a stand-in main window.
#include "app/program_window.h"

#include "app/polldriver.h"
#include "mail/scanner.h"
#include "sources/netware.h"
#include "support/test_support.h"

#include <string>

using testing_support::JsonField;

namespace {

class PollDriver : public ProgramWindow {
  protected:
    // The tests' folders go with them: the process is not left in a deleted one.
    void TearDown() override {
        ProgramWindow::TearDown();
        testing_support::MapDrives("", std::filesystem::temp_directory_path());
    }
};

TEST_F(PollDriver, TickPollsOnlyWhenDueAndNothingIsBusy) {
    testing_support::TempDir dir;
    std::string mail = "From: Someone <someone@example.org>\nSubject: Test\n\n";
    dir.Write("INBOX", mail + std::string(300 - mail.size(), 'x'));
    testing_support::MapDrives("C=" + dir.path().string(), dir.path());
    char path[] = "C:\\INBOX";
    ScanPath = path;

    struct Case {
        const char* name;
        void (*set)(WORD on); // what is busy or open during the tick, or null
        int16_t countdown;    // before the tick
        bool polls;
        int16_t next; // the countdown after the tick
    };
    const Case cases[] = {
        {"due", nullptr, 0, true, 1},
        {"not due", nullptr, 3, false, 4},
        {"last second of the interval", nullptr, 4, false, 0},
        {"scanner busy", [](WORD on) { ScanBusy = on; }, 0, false, 1},
        {"network busy", [](WORD on) { NetBusy = on; }, 0, false, 1},
        {"inside a poll step", [](WORD on) { PollInProgress = on; }, 0, false, 1},
        {"dialog open", [](WORD on) { DialogOpen = on; }, 0, false, 1},
        {"window being placed", [](WORD on) { Placing = static_cast<int16_t>(on); }, 0, false, 1},
        {"reader watched with SuspendPoll",
         [](WORD on) { ReaderWatched = Settings.SuspendPoll = on; }, 0, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailStamp = 0;
        MailPresent = 0;
        PollCountdown = c.countdown;
        if (c.set != nullptr) c.set(1);
        TIMERPROC(MainWindow, WM_TIMER, PollTimer, 0);
        if (c.set != nullptr) c.set(0);
        // A poll of the file source records the mailbox's size.
        EXPECT_EQ(MailStamp, c.polls ? 300u : 0u);
        EXPECT_EQ(PollCountdown, c.next);
        EXPECT_EQ(PollInProgress, 0);
    }
    ScanPath = Settings.MailFileExpanded;
}

TEST_F(PollDriver, PollNowMakesTheNextTickPoll) {
    PollCountdown = 3;
    WNDPROC(MainWindow, WM_SYSCOMMAND, CmdPollNow, 0);
    EXPECT_EQ(PollCountdown, 0);
}

TEST_F(PollDriver, FinishMessagePollComparesTheMessageCount) {
    struct Case {
        const char* name;
        int previous, found; // messages before and now
        BOOL foundNew;
        WORD present; // MailPresent after
        DWORD stamp;  // MailStamp after
        WORD state;   // DisplayState after
        bool beep;
    };
    const Case cases[] = {
        {"same messages", 2, 2, FALSE, 1, 2, MailShown, false},
        {"one fewer", 2, 1, FALSE, 1, 1, MailShown, false},
        {"one more", 2, 3, FALSE, 1, 3, MailShown, true},
        {"a new one among as many", 2, 2, TRUE, 1, 2, MailShown, true},
        {"none left", 2, 0, FALSE, 0, 0, NoMail, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderList.total = HeaderList.count = static_cast<int16_t>(c.previous);
        MailPresent = 1;
        MailStamp = static_cast<DWORD>(c.previous);
        DisplayState = MailShown;
        MapiBusy = 1;
        EnablePollNow(FALSE);
        testing_support::JournalRecorder journal;
        FinishMessagePoll(c.found - 1, c.foundNew, &MapiBusy);
        EXPECT_EQ(MailPresent, c.present);
        EXPECT_EQ(MailStamp, c.stamp);
        EXPECT_EQ(DisplayState, c.state);
        EXPECT_EQ(HeaderList.total, c.found);
        int beeps = 0;
        for (const auto& line : journal.lines())
            beeps += JsonField(line, "event") == "sound" && JsonField(line, "file") == "beep";
        EXPECT_EQ(beeps, c.beep ? 1 : 0);
        EXPECT_EQ(MapiBusy, 0);
        EXPECT_FALSE(Grayed(CmdPollNow));
    }
}

TEST_F(PollDriver, RequestsDuringAPollWaitBehindOneDialog) {
    EXPECT_FALSE(DeferRequest(RequestSetup));
    EXPECT_EQ(PollWaitDialog, 0);

    ScanBusy = 1;
    EXPECT_TRUE(DeferRequest(RequestSetup));
    HWND dialog = PollWaitDialog;
    ASSERT_NE(dialog, 0);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(Grayed(CmdSetup));
    EXPECT_TRUE(Grayed(CmdAbout));
    // A second request keeps the first and the dialog.
    EXPECT_TRUE(DeferRequest(RequestAbout));
    EXPECT_EQ(PollWaitDialog, dialog);
    EXPECT_EQ(DeferredRequest, RequestSetup);
    // Closing overrides it; the window stays.
    EXPECT_EQ(WNDPROC(MainWindow, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(MainWindow));
    EXPECT_EQ(DeferredRequest, RequestClose);
    EXPECT_EQ(PollWaitDialog, dialog);

    // The dialog stays while the poll is busy, and goes on the first tick after it.
    EXPECT_FALSE(ClosePollWait());
    ScanBusy = 0;
    EXPECT_TRUE(ClosePollWait());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(PollWaitDialog, 0);
    EXPECT_FALSE(Grayed(CmdSetup));
    EXPECT_FALSE(Grayed(CmdAbout));
    EXPECT_EQ(DeferredRequest, RequestNone);
    EXPECT_EQ(TakePosted().message, WM_DESTROY);
    EXPECT_FALSE(ClosePollWait());
}

TEST_F(PollDriver, ClosingTheDialogCarriesTheRequestOut) {
    struct Case {
        WORD request;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{RequestAbout, WM_SYSCOMMAND, CmdAbout},
                          {RequestSetup, WM_SYSCOMMAND, CmdSetup},
                          {RequestReader, WM_LBUTTONDBLCLK, 0},
                          {RequestClose, WM_DESTROY, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        VimBusy = 1;
        DeferRequest(c.request);
        DeferredRequest = c.request;
        VimBusy = 0;
        // The tick that closes the dialog starts no poll, though one is due: a poll would find
        // no mail file and end the mail state.
        PollCountdown = 0;
        MailPresent = 1;
        MailStamp = 500;
        TIMERPROC(MainWindow, WM_TIMER, PollTimer, 0);
        EXPECT_EQ(MailPresent, 1);
        EXPECT_EQ(PollWaitDialog, 0);
        EXPECT_EQ(PollCountdown, 1);
        MSG posted = TakePosted();
        EXPECT_EQ(posted.message, c.message);
        EXPECT_EQ(posted.wParam, c.wParam);
    }
}

} // namespace
