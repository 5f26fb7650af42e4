// The poll driver. The poll timer ticks once a second for the program's whole life; a poll falls
// due every PollInterval ticks, and a tick that finds a poll busy, a dialog open or the program
// placing its window starts nothing (the counter advances all the same). The file sources' poll
// compares the summed size of the mail files with the last sum: a growth of more than 120 bytes
// is new mail, a smaller change reads the list again quietly. Message-system polls end in
// FinishMessagePoll, which compares the message count instead.
#include "app/polldriver.h"

#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "app/pollwait.h"
#include "app/trayicon.h"
#include "app/winmain.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "net/transport.h"
#include "paths/reader.h"
#include "sources/mapi.h"
#include "sources/vim.h"

WORD HoverOutTicks = 0;

namespace {

// Pixels below the icon that its title takes, so that a pointer on the title counts as on the
// icon.
const int IconTitleHeight = 12;

// A hidden icon shows while the pointer rests on its place, and hides again once the pointer has
// been away from it for four ticks.
void WatchHiddenIcon() {
    POINT cursor;
    GetCursorPos(&cursor);
    RECT r;
    GetWindowRect(MainWindow, &r);
    r.bottom = static_cast<int16_t>(r.bottom + IconTitleHeight);
    BOOL inside =
        cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
    HWND under = WindowFromPoint(cursor);
    if (!IconHovered) {
        if (inside && under == DesktopWindow) {
            IconHovered = 1;
            ShowWindowIcon();
        }
    } else if (!inside) {
        ++HoverOutTicks;
        if (HoverOutTicks > 3) {
            IconHovered = 0;
            HideWindowIcon();
            HoverOutTicks = 0;
        }
    }
}

void StartPoll() {
    switch (Settings.MessageSource) {
    case SourceDiskFile:
    case SourcePMailNetWare: PollMailFile(); break;
    case SourcePop3:
    case SourceImap4: StartNetPoll(); break;
    case SourceMSMail:
    case SourceWindowsMessaging: PollMapi(); break;
    case SourceVim: PollVim(); break;
    default: break;
    }
}

void AdvanceCountdown() {
    int interval = Settings.PollInterval > 0 ? Settings.PollInterval : 1;
    PollCountdown = static_cast<int16_t>((PollCountdown + 1) % interval);
}

} // namespace

void CALLBACK TIMERPROC(HWND window, UINT message, UINT id, DWORD time) {
    // An icon that a tray holds has no place on the desktop where the pointer could rest; one
    // that no tray took, or that HideIcon keeps out of the tray as well, has.
    if (Settings.HideIcon && !TrayIconShown && Minimized &&
        (!MailPresent || DisplayState == MailCleared))
        WatchHiddenIcon();
    if (ReaderWatched && ReaderTaskPolled && PollCountdown % 4 == 0) CheckReaderTask();
    if (ClosePollWait()) {
        AdvanceCountdown();
        return;
    }
    // A tick on which the network transport ends a poll by a time-out starts none.
    if (CheckNetTimeouts()) {
        AdvanceCountdown();
        return;
    }
    if (PollInProgress || Placing || DialogOpen || PollBusy() ||
        (Settings.SuspendPoll && ReaderWatched)) {
        AdvanceCountdown();
        return;
    }
    PollInProgress = 1;
    if (PollCountdown == 0) StartPoll();
    AdvanceCountdown();
    PollInProgress = 0;
}

void CheckReaderTask() {
    TASKENTRY entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = TaskFirst(&entry); more; more = TaskNext(&entry))
        if (entry.hTask == ReaderTask) return;
    ReaderWatched = 0;
    if (Settings.SuspendPoll) PollCountdown = 0;
}

BOOL ClosePollWait() {
    if (PollWaitDialog == 0 || PollBusy()) return FALSE;
    HWND dialog = PollWaitDialog;
    PollWaitDialog = 0;
    DestroyWindow(dialog);
    EnableMenuItem(SystemMenu, CmdSetup, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(SystemMenu, CmdAbout, MF_BYCOMMAND | MF_ENABLED);
    switch (DeferredRequest) {
    case RequestAbout: PostMessage(MainWindow, WM_SYSCOMMAND, CmdAbout, 0); break;
    case RequestSetup: PostMessage(MainWindow, WM_SYSCOMMAND, CmdSetup, 0); break;
    case RequestReader: PostMessage(MainWindow, WM_LBUTTONDBLCLK, 0, 0); break;
    case RequestClose: PostMessage(MainWindow, WM_DESTROY, 0, 0); break;
    default: break;
    }
    DeferredRequest = RequestNone;
    return TRUE;
}

void PollMailFile() {
    DWORD s = MailFilesTotalSize();
    DWORD m = MailStamp;
    if (!MailPresent) {
        if (s > 0 && s > m + 120) {
            MailPresent = 1;
            ShowMail(TRUE, TRUE);
        } else if (s == 0) {
            if (DisplayState == MailCleared || DisplayState == MailShown) ShowNoMail(TRUE);
        }
    } else {
        if (s == 0) {
            MailPresent = 0;
            MailStamp = 0;
            ShowNoMail(TRUE);
        } else if (s > m + 120) {
            ShowMail(TRUE, TRUE);
        } else if (s < m && DisplayState == MailShown) {
            // Mail was taken out: the list is read again without a sound.
            ShowMail(FALSE, TRUE);
        } else if (Settings.UnreadOnly && s > m && DisplayState == MailShown) {
            // A small growth, such as a status line added when a message was read.
            ShowMail(FALSE, TRUE);
        }
    }
    MailStamp = s;
}

void FinishMessagePoll(int lastIndex, BOOL foundNew, WORD* busyFlag) {
    int previousTotal = HeaderList.total;
    FinishPoll(lastIndex + 1);
    if (HeaderList.total <= 0 && MailPresent) {
        MailPresent = 0;
        MailStamp = 0;
        ShowNoMail(TRUE);
    } else if (foundNew || HeaderList.total > previousTotal) {
        MailStamp = static_cast<DWORD>(HeaderList.total);
        MailPresent = 1;
        ShowMail(TRUE, FALSE);
    } else if (HeaderList.total < previousTotal) {
        MailStamp = static_cast<DWORD>(HeaderList.total);
        ShowMail(FALSE, FALSE);
    }
    if (busyFlag != nullptr) *busyFlag = 0;
    EnablePollNow(TRUE);
}
