// The program's side of the PMail/NetWare source: binding NOVLINK.DLL at run time and choosing the
// scan path of the file scanner for the current source.
#pragma once

#include <windows.h>

// The exports of NOVLINK.DLL, bound by name.
typedef LPSTR(FAR PASCAL* GETNWSERVERTABLEPROC)(void);
typedef int(FAR PASCAL* GETNWSERVERINDEXPROC)(LPCSTR server);
typedef LPSTR(FAR PASCAL* GETNWPMAILFILEPROC)(LPCSTR server);
typedef void(FAR PASCAL* FREENWSELECTORPROC)(void);

extern GETNWSERVERTABLEPROC lpfnGetNWServerTable;
extern GETNWSERVERINDEXPROC lpfnGetNWServerIndex;
extern GETNWPMAILFILEPROC lpfnGetNWPmailFile;
extern FREENWSELECTORPROC lpfnFreeNWSelector;
extern HINSTANCE NovlinkLibrary;

// The path or pattern that the file scanner searches: Settings.MailFileExpanded, or the PMail
// pattern for the PMail/NetWare source. Empty at start.
extern LPSTR ScanPath;

BOOL LoadNetWareLibrary();
void ResolveMailPath();
// Unloads NOVLINK.DLL when it was bound (at the main window's destruction).
void FreeNetWareLibrary();
