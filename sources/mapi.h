// The MS Mail and Windows Messaging sources' session with Simple MAPI: MAPI.DLL is bound on first
// use and stays loaded until the main window goes; one logon is kept open between polls.
#pragma once

#include <windows.h>

typedef DWORD(FAR PASCAL* MAPILOGONPROC)(DWORD uiParam, LPSTR profile, LPSTR password, DWORD flags,
                                         DWORD reserved, DWORD FAR* session);
typedef DWORD(FAR PASCAL* MAPILOGOFFPROC)(DWORD session, DWORD uiParam, DWORD flags,
                                          DWORD reserved);
typedef DWORD(FAR PASCAL* MAPIFINDNEXTPROC)(DWORD session, DWORD uiParam, LPSTR messageType,
                                            LPSTR seed, DWORD flags, DWORD reserved, LPSTR id);
typedef DWORD(FAR PASCAL* MAPIFREEBUFFERPROC)(LPVOID buffer);
typedef DWORD(FAR PASCAL* MAPIREADMAILPROC)(DWORD session, DWORD uiParam, LPSTR id, DWORD flags,
                                            DWORD reserved, LPVOID FAR* message);

extern MAPILOGONPROC lpfnMAPILogon;
extern MAPILOGOFFPROC lpfnMAPILogoff;
extern MAPIFINDNEXTPROC lpfnMAPIFindNext;
extern MAPIFREEBUFFERPROC lpfnMAPIFreeBuffer;
extern MAPIREADMAILPROC lpfnMAPIReadMail;

struct MAPISTATE {
    HINSTANCE library; // 0 while MAPI.DLL is not loaded
    WORD bound;
    DWORD session; // 0 while not logged on
    HWND spoolerWindow;
};
extern MAPISTATE MapiState;

// Binds the library when it is not yet bound, then logs on unless a session is open.
void StartMapi();
// Logs off when a session is open.
void EndMapi();
// Unloads MAPI.DLL when it was bound (at the main window's destruction).
void FreeMapiLibrary();
