// The MAPI session of the MS Mail and Windows Messaging sources. MAPI's spooler shows a window of
// its own while a session is open; it is hidden after the logon and around the logoff, so that
// nothing but the notifier appears on the desktop.
#include "sources/mapi.h"

#include "common/bindlibrary.h"
#include "common/errorbox.h"
#include "common/program.h"
#include "common/settings.h"

MAPILOGONPROC lpfnMAPILogon = nullptr;
MAPILOGOFFPROC lpfnMAPILogoff = nullptr;
MAPIFINDNEXTPROC lpfnMAPIFindNext = nullptr;
MAPIFREEBUFFERPROC lpfnMAPIFreeBuffer = nullptr;
MAPIREADMAILPROC lpfnMAPIReadMail = nullptr;
MAPISTATE MapiState = {0, 0, 0, 0};

namespace {

const LIBRARYENTRY MapiEntries[] = {
    LibraryEntry("MAPILogon", &lpfnMAPILogon),
    LibraryEntry("MAPILogoff", &lpfnMAPILogoff),
    LibraryEntry("MAPIFindNext", &lpfnMAPIFindNext),
    LibraryEntry("MAPIFreeBuffer", &lpfnMAPIFreeBuffer),
    LibraryEntry("MAPIReadMail", &lpfnMAPIReadMail),
};

const RUNTIMELIBRARY Mapi =
    RuntimeLibrary("MAPI.DLL", MapiEntries, &MapiState.library, &MapiState.bound);

// MAPI logon flag: the library may ask the user for the profile.
constexpr DWORD MapiLogonUI = 1;

void HideSpooler() {
    MapiState.spoolerWindow = FindWindow(nullptr, "MS Mail Spooler (auto)");
    if (MapiState.spoolerWindow != 0) ShowWindow(MapiState.spoolerWindow, SW_HIDE);
}

} // namespace

void StartMapi() {
    if (!BindLibrary(&Mapi)) {
        MapiState.session = 0;
        return;
    }
    if (MapiState.session == 0) {
        DWORD session = 0;
        if (lpfnMAPILogon(static_cast<DWORD>(MainWindow), Settings.LoginExpanded, Settings.Password,
                          MapiLogonUI, 0, &session) != 0) {
            MapiState.session = 0;
            ErrorBox("MAPI Logon failed");
        } else {
            MapiState.session = session;
        }
    }
    HideSpooler();
}

void EndMapi() {
    if (MapiState.session == 0) return;
    HideSpooler();
    lpfnMAPILogoff(MapiState.session, static_cast<DWORD>(MainWindow), 0, 0);
    MapiState.session = 0;
    HideSpooler();
}

void FreeMapiLibrary() {
    UnbindLibrary(&Mapi);
    MapiState.session = 0;
}
