// The Login dialog ("LoginDlg"): the login (the profile for Windows Messaging), the password, the
// mail host or mailbox path and the IMAP mailbox of the messaging and network sources.
#pragma once

#include <windows.h>

// 1 after OK, 0 after Cancel, which puts the four texts and their expanded forms back.
BOOL CALLBACK LOGINDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
