// Poll and mail state shared by the poll driver, the notification logic and the sources.
#pragma once

#include <windows.h>

// Requests deferred while a poll is busy.
enum { RequestNone = 0, RequestAbout = 1, RequestSetup = 2, RequestReader = 3, RequestClose = 4 };
// What the main window shows.
enum { NoMail = 0, MailShown = 1, MailCleared = 2 };

extern int16_t PollCountdown;  // 0 makes the next tick poll
extern WORD ScanBusy;          // the disk scanner is reading
extern WORD MapiBusy;
extern WORD VimBusy;
extern WORD NetBusy;
extern WORD PollInProgress;
extern WORD DialogOpen;
extern WORD DeferredRequest;   // one of the Request values

extern WORD MailPresent;
extern DWORD MailStamp;        // summed file size, or message total
extern WORD DisplayState;      // one of NoMail, MailShown, MailCleared

// The "&Poll now!" system-menu command, grayed while a scan runs.
void EnablePollNow(BOOL enable);
// Puts the display state to NoMail, turning the fourth system-menu command into a grayed Clear.
void SetNoMailCommand();

extern WORD PollNowEnabled; // "&Poll now!" is enabled
