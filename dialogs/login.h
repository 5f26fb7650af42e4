// The Login dialog ("LoginDlg"): the login (the profile for Windows Messaging), the password, the
// mail host or mailbox path and the IMAP mailbox of the messaging and network sources.
#pragma once

#include <windows.h>

#include "common/settings.h"

// 1 after OK, 0 after Cancel, which puts the four texts and their expanded forms back.
BOOL CALLBACK LOGINDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Copies what the Login dialog edits (the four texts, their expanded forms and the security
// choice) from one settings record to another: the dialog's own Cancel and Setup's both put
// these back together.
void CopyLoginSettings(SETTINGS& to, const SETTINGS& from);
