// The poll and mail state that the poll driver, the notification logic and the sources share.
#include "app/pollstate.h"

int16_t PollCountdown = 0;
WORD ScanBusy = 0;
WORD MapiBusy = 0;
WORD VimBusy = 0;
WORD NetBusy = 0;
WORD PollInProgress = 0;
WORD DialogOpen = 0;
WORD DeferredRequest = RequestNone;

WORD MailPresent = 0;
DWORD MailStamp = 0;
WORD DisplayState = NoMail;

// The state of the two system-menu commands that a scan changes. The main window's system menu
// shows them once it exists; until then they are only recorded.
WORD PollNowEnabled = 1;

void EnablePollNow(BOOL enable) { PollNowEnabled = enable ? 1 : 0; }

void SetNoMailCommand() { DisplayState = NoMail; }
