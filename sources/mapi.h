// The MS Mail and Windows Messaging sources over Simple MAPI: MAPI.DLL is bound on first use and
// stays loaded until the main window goes; one logon is kept open between polls, and each poll
// walks the inbox and reads every message's envelope without marking it read.
#pragma once

#include <mapi.h>
#include <windows.h>

extern LPMAPILOGON lpfnMAPILogon;
extern LPMAPILOGOFF lpfnMAPILogoff;
extern LPMAPIFINDNEXT lpfnMAPIFindNext;
extern LPMAPIFREEBUFFER lpfnMAPIFreeBuffer;
extern LPMAPIREADMAIL lpfnMAPIReadMail;

struct MAPISTATE {
    HINSTANCE library; // 0 while MAPI.DLL is not loaded
    WORD bound;
    LHANDLE session; // 0 while not logged on
    HWND spoolerWindow;
    // The IDs of the last message found and of the one before it, seed and result in turn.
    char messageId[2][MAPI_MESSAGE_ID_SIZE];
    // The greatest date received seen so far ("YYYY/MM/DD HH:MM"); never reset.
    char newestMapiDate[17];
};
extern MAPISTATE MapiState;

// Binds the library when it is not yet bound, then logs on unless a session is open; hides the
// spooler's window either way.
void StartMapi();
// Logs off when a session is open.
void EndMapi();
// One poll: walks the inbox into the header list and ends in EndMessagePoll.
void PollMapi();
// Unloads MAPI.DLL when it was bound (at the main window's destruction).
void FreeMapiLibrary();
