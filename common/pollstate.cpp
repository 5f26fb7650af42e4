// The poll and mail state that the poll driver, the notification logic and the sources share, and
// the two system-menu commands that follow it: "&Poll now!" and the fourth command, Clear or
// Show. Before the system menu has its commands only DisplayState is recorded.
#include "common/pollstate.h"

#include "common/program.h"

int16_t PollCountdown = 0;
WORD ScanBusy = 0;
WORD MapiBusy = 0;
WORD VimBusy = 0;
WORD NetBusy = 0;
WORD PollInProgress = 0;
WORD DialogOpen = 0;
WORD DeferredRequest = RequestNone;

WORD ReaderWatched = 0;
WORD ReaderTaskPolled = 0;
HTASK ReaderTask = 0;

void (*EndMessagePoll)(int, BOOL, WORD*) = nullptr;

WORD MailPresent = 0;
DWORD MailStamp = 0;
WORD DisplayState = NoMail;

BOOL PollBusy() {
    return ScanBusy || MapiBusy || VimBusy || NetBusy;
}

void EnablePollNow(BOOL enable) {
    if (SystemMenu != 0)
        EnableMenuItem(SystemMenu, CmdPollNow, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void SetDisplayState(WORD state) {
    // The command is found by the id it has now: Show only in the cleared state.
    UINT current = DisplayState == MailCleared ? CmdShow : CmdClear;
    DisplayState = state;
    if (SystemMenu == 0) return;
    if (state == MailCleared)
        ModifyMenu(SystemMenu, current, MF_BYCOMMAND | MF_STRING | MF_ENABLED, CmdShow, "Sh&ow");
    else
        ModifyMenu(SystemMenu, current,
                   MF_BYCOMMAND | MF_STRING | (state == NoMail ? MF_GRAYED : MF_ENABLED), CmdClear,
                   "C&lear");
}

void SetNoMailCommand() {
    SetDisplayState(NoMail);
}
