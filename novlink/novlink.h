// NOVLINK.DLL's calls and the state they share: the mode found at load, the selector of the last
// server table taken in standard mode and the text of the last new-mail pattern.
#pragma once

#include <windows.h>

// Server name table: 8 entries of 48 bytes, entry i for connection ID i + 1.
#define NW_SERVERS 8
#define NW_SERVER_ENTRY 48
#define NW_TABLE_BYTES (NW_SERVERS * NW_SERVER_ENTRY)

extern BOOL enhancedMode;
extern UINT tableSelector;
extern char resultPath[80];

LPSTR FAR PASCAL GetNWServerTable(void);
int FAR PASCAL GetNWServerIndex(LPCSTR server);
LPSTR FAR PASCAL GetNWPmailFile(LPCSTR server);
void FAR PASCAL FreeNWSelector(void);

// A message box of the library: no owner, titled "Postlet", with the warning icon.
void NWMessage(LPCSTR text);

// The shell calls, each issued directly in enhanced mode and as a simulated real-mode interrupt
// in standard mode.
BYTE GetPreferredConnectionID(void);
void SetPreferredConnectionID(BYTE id);
BYTE GetConnectionNumber(void);
// The bindery object ID of the user logged in on a connection of the preferred (else default)
// server; 0 for nobody, or when standard mode finds no conventional memory for the call.
DWORD GetConnectionObjectID(BYTE connection);
// ES:SI of the file server name table call: a selector and offset in enhanced mode, a real-mode
// segment and offset in standard mode.
void GetServerTableAddress(UINT* segment, UINT* offset);
