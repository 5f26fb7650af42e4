// The mail reader: started on request, watched while it runs, and brought to the front instead of
// started again while it does.
#pragma once

#include <windows.h>

#include <toolhelp.h>

// The procedure instances of the two callbacks: the task-exit notification's, made at start-up,
// and the window activation's, made with the main window.
extern LPFNNOTIFYCALLBACK NotifyThunk;
extern WNDENUMPROCFN ActivateWindowThunk;

// Starts the mail reader, or brings the watched reader's windows to the front while it runs.
void StartMailReader();
// The task of the instance that WinExec answered, or 0; sets ReaderTaskPolled when the task is
// known only by its module, whose end then is looked for in the task list.
HTASK FindReaderTask(HINSTANCE instance);
// The task-exit notification: tells the main window (WM_USER, 1) that the watched reader ended.
BOOL CALLBACK NOTIFYPROC(WORD id, DWORD data);
// Restores a minimised window of the reader and raises any other; answers 1 so that the
// enumeration goes on.
BOOL CALLBACK ACTIVATEWINDOWPROC(HWND window, LPARAM data);
