// Poll and mail state shared by the poll driver, the notification logic and the sources.
#pragma once

#include <windows.h>

// Requests deferred while a poll is busy.
enum { RequestNone = 0, RequestAbout = 1, RequestSetup = 2, RequestReader = 3, RequestClose = 4 };
// What the main window shows.
enum { NoMail = 0, MailShown = 1, MailCleared = 2 };

extern int16_t PollCountdown; // 0 makes the next tick poll
extern WORD ScanBusy;         // the disk scanner is reading
extern WORD MapiBusy;
extern WORD VimBusy;
extern WORD NetBusy;
extern WORD PollInProgress;  // a poll step runs inside the poll timer's tick
extern WORD DialogOpen;      // the Setup or About dialog is open
extern WORD DeferredRequest; // one of the Request values

// The mail reader that the program started and watches; its task, and whether the watch looks
// for the task in the task list instead of waiting for the task-exit notification.
extern WORD ReaderWatched;
extern WORD ReaderTaskPolled;
extern HTASK ReaderTask;

extern WORD MailPresent;
extern DWORD MailStamp;   // summed file size, or message total
extern WORD DisplayState; // one of NoMail, MailShown, MailCleared

// The common end of a MAPI, VIM or network poll that has filled the header list's work array, the
// poll driver's FinishMessagePoll: `lastIndex` is the number of messages found minus one,
// `foundNew` whether one of them was not seen before, and `busyFlag` the source's busy flag,
// cleared there. The sources sit below the poll driver and reach it through this pointer, which
// the program's start state sets.
extern void (*EndMessagePoll)(int lastIndex, BOOL foundNew, WORD* busyFlag);

// A poll is busy while the scanner or a MAPI, VIM or network poll runs.
BOOL PollBusy();

// The "&Poll now!" system-menu command, grayed while a scan runs.
void EnablePollNow(BOOL enable);
// Puts the display state to NoMail, turning the fourth system-menu command into a grayed Clear.
void SetNoMailCommand();
// Puts the display state, with the fourth system-menu command that belongs to it: a grayed Clear
// for NoMail, an enabled Clear for MailShown, an enabled Show for MailCleared.
void SetDisplayState(WORD state);
