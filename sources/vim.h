// The cc:Mail/Notes source's session with VIM: VIM.DLL is bound on first use and stays loaded
// until the main window goes; one session is kept open between polls.
#pragma once

#include <windows.h>

typedef long(FAR PASCAL* VIMINITIALIZEPROC)(void);
typedef long(FAR PASCAL* VIMTERMINATEPROC)(void);
typedef long(FAR PASCAL* VIMQUERYCAPABILITYPROC)(long item, WORD size, LPVOID buffer);
typedef long(FAR PASCAL* VIMOPENSESSIONPROC)(LPCSTR path, LPCSTR name, LPCSTR password,
                                             long version, long charset, DWORD FAR* session);
typedef long(FAR PASCAL* VIMCLOSESESSIONPROC)(DWORD session);
typedef long(FAR PASCAL* VIMOPENMESSAGECONTAINERPROC)(DWORD session, LPCSTR name,
                                                      DWORD FAR* container);
typedef long(FAR PASCAL* VIMCLOSEMESSAGECONTAINERPROC)(DWORD container);
typedef long(FAR PASCAL* VIMENUMERATEMESSAGESPROC)(DWORD container, LPVOID position, long skip,
                                                   WORD count, LPVOID descriptors, WORD FAR* found,
                                                   long filter, long value, long unread,
                                                   WORD FAR* more);

extern VIMINITIALIZEPROC lpfnVIMInitialize;
extern VIMTERMINATEPROC lpfnVIMTerminate;
extern VIMQUERYCAPABILITYPROC lpfnVIMQueryCapability;
extern VIMOPENSESSIONPROC lpfnVIMOpenSession;
extern VIMCLOSESESSIONPROC lpfnVIMCloseSession;
extern VIMOPENMESSAGECONTAINERPROC lpfnVIMOpenMessageContainer;
extern VIMCLOSEMESSAGECONTAINERPROC lpfnVIMCloseMessageContainer;
extern VIMENUMERATEMESSAGESPROC lpfnVIMEnumerateMessages;

struct VIMSTATE {
    HINSTANCE library; // 0 while VIM.DLL is not loaded
    WORD bound;
    DWORD session; // 0 while no session is open
    // The date attribute of the newest message seen by any poll, zero at program start.
    BYTE newestVimDate[12];
};
extern VIMSTATE VimState;

// Binds the library when it is not yet bound, then opens a session unless one is open.
void StartVim();
// Closes the session and terminates the interface, when the library is loaded.
void EndVim();
// One poll: walks the default container, fills the header list and ends in the poll driver's
// FinishMessagePoll. Nothing while a VIM poll runs or no session is open.
void PollVim();
// Unloads VIM.DLL when it was bound (at the main window's destruction).
void FreeVimLibrary();
