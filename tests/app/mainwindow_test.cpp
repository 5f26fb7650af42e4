// The main window's title, the geometry it records, and the F1 hook of its dialogs.
#include "app/program_window.h"

#include "common/geometry.h"

#include <cstring>

namespace {

// The tests put the program's global settings and state in place, call its title, window and hook
// procedures directly, and check the text, the globals or the posted message that results. The
// fixture adds nothing to ProgramWindow and only gives these tests their own suite name.
class MainWindowProcedure : public ProgramWindow {};

TEST_F(MainWindowProcedure, TitleComesFromTheCaptionTheFileOrTheSource) {
    struct Case {
        const char* caption;
        BYTE source;
        const char* mailFile;
        int16_t total;
        const char* title;
    };
    // A caption wins over the source: each %n becomes the total, while a lone % stays. Without a
    // caption a disk file gives its name after the last backslash or colon, and other sources give
    // a fixed name even if MailFile is set, as with SERVER. In the last row twelve copies of 12345
    // make 60 characters, cut to nine copies.
    const Case cases[] = {
        {"%n new", SourceDiskFile, "C:\\MAIL\\INBOX", 3, "3 new"},
        {"%n of %n, 100%", SourcePop3, "", 12, "12 of 12, 100%"},
        {"", SourceDiskFile, "C:\\MAIL\\INBOX.MBX", 3, "INBOX.MBX"},
        {"", SourceDiskFile, "D:INBOX", 0, "INBOX"},
        {"", SourceDiskFile, "INBOX", 0, "INBOX"},
        {"", SourcePMailNetWare, "SERVER", 0, "PMail"},
        {"", SourceMSMail, "", 0, "MS Mail"},
        {"", SourceWindowsMessaging, "", 0, "MS Exchange"},
        {"", SourceVim, "", 0, "Lotus Mail"},
        {"", SourcePop3, "", 0, "POP3"},
        {"", SourceImap4, "", 0, "IMAP4"},
        {"", 9, "", 0, ""},
        // The title holds 45 characters.
        {"%n%n%n%n%n%n%n%n%n%n%n%n", SourceDiskFile, "", 12345,
         "123451234512345123451234512345123451234512345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        lstrcpy(Settings.WindowCaptionExpanded, c.caption);
        Settings.MessageSource = c.source;
        lstrcpy(Settings.MailFile, c.mailFile);
        HeaderList.total = c.total;
        EXPECT_STREQ(TitleText(), c.title);
    }

    // This caption has no %n, so the total of 12345 left by the last row can't show in the title.
    lstrcpy(Settings.WindowCaptionExpanded, "Inbox");
    char title[64];
    SetShortTitle();
    GetWindowText(MainWindow, title, sizeof title);
    EXPECT_STREQ(title, "Inbox");
    SetLongTitle();
    GetWindowText(MainWindow, title, sizeof title);
    EXPECT_STREQ(title, "Postlet - Inbox");
}

TEST_F(MainWindowProcedure, MovesAreRecordedForTheViewInUseOnly) {
    struct Case {
        const char* name;
        bool headers; // the header view is active
        int16_t placing;
        WORD minimized;
        bool recorded;
    };
    // A move counts only while both Placing and Minimized are zero; the last two rows set one of
    // them each.
    const Case cases[] = {
        {"picture", false, 0, 0, true},
        {"header view", true, 0, 0, true},
        {"placed by the program", false, 1, 0, false},
        {"minimized before", false, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT untouched = {1, 2, 3, 4};
        // Both rectangles start from values the move can't produce, so a write to either one
        // shows.
        HeaderRect = NoHeaderRect = untouched;
        Settings.Position = {0, 0};
        Settings.ShowHeaders = c.headers;
        MailPresent = c.headers;
        DisplayState = c.headers ? MailShown : NoMail;
        Placing = c.placing;
        Minimized = c.minimized;
        // The window really moves first, because the expected rectangle is read back from it after
        // WM_MOVE.
        MoveWindow(MainWindow, 150, 120, 320, 210, TRUE);
        WNDPROC(MainWindow, WM_MOVE, 0, MAKELPARAM(150, 120));
        RECT window;
        GetWindowRect(MainWindow, &window);
        const RECT& changed = c.headers ? HeaderRect : NoHeaderRect;
        const RECT& other = c.headers ? NoHeaderRect : HeaderRect;
        EXPECT_EQ(std::memcmp(&changed, c.recorded ? &window : &untouched, sizeof(RECT)), 0);
        EXPECT_EQ(std::memcmp(&other, &untouched, sizeof(RECT)), 0);
        EXPECT_EQ(Settings.Position.x, c.recorded ? 150 : 0);
        EXPECT_EQ(Settings.Position.y, c.recorded ? 120 : 0);
        if (c.recorded) {
            // The sizes are checked only after a recorded move: they are not reset between rows,
            // so the later rows still find 321 by 211 from the first.
            const SIZE16& size = c.headers ? Settings.HeaderSize : Settings.NoHeaderSize;
            // As the rectangle reports it: one more than the outer size.
            EXPECT_EQ(size.cx, 321);
            EXPECT_EQ(size.cy, 211);
        }
    }
}

TEST_F(MainWindowProcedure, F1InADialogBecomesAHelpRequest) {
    HelpTarget = MainWindow;
    struct Case {
        int code;
        UINT message;
        WPARAM key;
        LRESULT answer;
    };
    // Each row after the first changes exactly one of key, message and hook code, so each
    // condition is shown to matter alone.
    const Case cases[] = {
        {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, 1},
        {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F2, 0},
        {MSGF_DIALOGBOX, WM_KEYUP, VK_F1, 0},
        {MSGF_MENU, WM_KEYDOWN, VK_F1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.key;
        // An answer of 1 keeps the dialog from handling the key itself; 0 lets the message
        // through.
        EXPECT_EQ(DIALOGFILTERPROC(c.code, 0, POINTER_LPARAM(&msg)), c.answer);
        // The queue is read in every row, so an unexpected post fails here and doesn't reach the
        // next row.
        MSG posted = TakePosted();
        if (c.answer == 1) {
            EXPECT_EQ(posted.message, WM_USER);
            EXPECT_EQ(posted.wParam, HELP_REQUEST);
            EXPECT_EQ(posted.lParam, 0);
        } else {
            EXPECT_EQ(posted.message, WM_NULL);
        }
    }
    // HelpTarget is a global and outlasts the test body.
    HelpTarget = 0;
}

} // namespace
