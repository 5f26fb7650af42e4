// The NetWare server dialog ("ServerDlg"), from Setup's mail-file Browse for the PMail/NetWare
// source: the servers of NOVLINK.DLL's table, lower-cased and sorted.
#pragma once

#include <windows.h>

// 1 when a server was chosen and stored in Settings.MailFile; 0 after Cancel, OK without a
// selection, "Unable to load NOVLINK.DLL" or "Can't find NetWare server table" (the dialog
// then closes before it is shown).
BOOL CALLBACK SERVERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog modally over Setup: its result.
int ChooseNetWareServer(HWND setupDialog);
