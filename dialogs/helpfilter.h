// F1 in a dialog: a message-filter hook that turns the key into the help request of the dialog
// that answers F1 (HelpTarget), since a dialog's own procedure never sees the keys that the
// dialog manager takes.
#pragma once

#include <windows.h>

// WH_MSGFILTER: for a key-down of F1 in a dialog box, posts WM_USER with HELP_REQUEST to
// HelpTarget and answers 1, so that the key goes no further; 0 for everything else.
LRESULT CALLBACK DIALOGFILTERPROC(int code, WPARAM wParam, LPARAM lParam);

// Runs a modal dialog of the program with DIALOGFILTERPROC as this task's message filter while
// it is open, and answers its result.
int DialogBoxWithHelpKey(LPCSTR templateName, HWND owner, DLGPROCFN proc);
