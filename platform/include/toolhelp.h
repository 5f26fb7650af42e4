// TOOLHELP: the task list and the system's notifications, as Windows 3.1's TOOLHELP.DLL gives
// them to a program.
#pragma once

#include <windows.h>

#define MAX_MODULE_NAME 8

// One task of the task list. dwSize must be set to the structure's size (40) before TaskFirst.
typedef struct tagTASKENTRY {
    DWORD dwSize;
    HTASK hTask;
    HTASK hTaskParent;
    HINSTANCE hInst;
    HMODULE hModule;
    WORD wSS;
    WORD wSP;
    WORD wStackTop;
    WORD wStackMinimum;
    WORD wStackBottom;
    WORD wcEvents;
    HGLOBAL hQueue;
    char szModule[MAX_MODULE_NAME + 1];
    WORD wPSPOffset;
    HANDLE hNext;
} TASKENTRY;

// The first task of the list, and the one after the entry given; FALSE at the end, or when
// dwSize is not the structure's size.
BOOL WINAPI TaskFirst(TASKENTRY* entry);
BOOL WINAPI TaskNext(TASKENTRY* entry);

// Notifications: the callback gets the notification's id and its data, and answers whether it
// handled it (0 lets the other callbacks see it too).
typedef BOOL(CALLBACK* LPFNNOTIFYCALLBACK)(WORD id, DWORD data);

#define NF_NORMAL 0
#define NF_TASKSWITCH 1
#define NF_RIP 2

#define NFY_UNKNOWN 0
#define NFY_LOADSEG 1
#define NFY_FREESEG 2
#define NFY_STARTDLL 3
#define NFY_STARTTASK 4
#define NFY_EXITTASK 5 // the current task is the one ending; the data's low byte its exit code
#define NFY_DELMODULE 6
#define NFY_RIP 7
#define NFY_TASKIN 8
#define NFY_TASKOUT 9
#define NFY_INCHAR 10
#define NFY_OUTSTR 11
#define NFY_LOGERROR 12
#define NFY_LOGPARAMERROR 13

// Registers the callback of a task (0: the current task); FALSE when the task already has one,
// the task is no task or the callback is null.
BOOL WINAPI NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD flags);
// Removes a task's callback (0: the current task); FALSE when it has none.
BOOL WINAPI NotifyUnRegister(HTASK task);

// The procedure instance of a notification callback (see MakeProcInstance).
LPFNNOTIFYCALLBACK WINAPI MakeProcInstance(LPFNNOTIFYCALLBACK proc, HINSTANCE instance);
void WINAPI FreeProcInstance(LPFNNOTIFYCALLBACK proc);
