// Choosing the NetWare server of the PMail/NetWare source, from Setup's mail-file Browse.
#pragma once

#include <windows.h>

// Runs the server list over NOVLINK.DLL's server table: 1 when a server was chosen and stored in
// Settings.MailFile, 0 otherwise (also after "Unable to load NOVLINK.DLL").
int ChooseNetWareServer(HWND setupDialog);
