// The NetWare server dialog over NOVLINK.DLL's server table. The library is bound first, so that
// a machine without it hears "Unable to load NOVLINK.DLL" and the mail file stays as it was.
#include "dialogs/netwareserver.h"

#include "common/errorbox.h"
#include "common/program.h"
#include "common/settings.h"
#include "sources/netware.h"

namespace {

enum { IdServers = 101, IdHelp = 102 };

// The table holds 8 entries of 48 bytes; an empty name ends it.
constexpr int ServerEntries = 8;
constexpr int ServerEntryBytes = 48;

// Fills the list from the library's table; FALSE when there is no table.
BOOL FillServers(HWND dialog) {
    if (!LoadNetWareLibrary()) return FALSE;
    LPSTR table = lpfnGetNWServerTable();
    if (table == nullptr) {
        ErrorBox("Can't find NetWare server table");
        return FALSE;
    }
    for (int i = 0; i < ServerEntries && table[i * ServerEntryBytes] != 0; ++i) {
        char name[ServerEntryBytes];
        lstrcpyn(name, table + i * ServerEntryBytes, sizeof name);
        for (char* p = name; *p != 0; ++p)
            if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
        SendDlgItemMessage(dialog, IdServers, LB_ADDSTRING, 0, MakeFarPointer(name));
    }
    lpfnFreeNWSelector();
    return TRUE;
}

void Choose(HWND dialog) {
    LRESULT selected = SendDlgItemMessage(dialog, IdServers, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) {
        EndDialog(dialog, 0);
        return;
    }
    char name[ServerEntryBytes];
    LRESULT length =
        SendDlgItemMessage(dialog, IdServers, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length < 0 || length >= static_cast<LRESULT>(sizeof name)) {
        EndDialog(dialog, 0);
        return;
    }
    SendDlgItemMessage(dialog, IdServers, LB_GETTEXT, static_cast<WPARAM>(selected),
                       MakeFarPointer(name));
    lstrcpyn(Settings.MailFile, name, sizeof Settings.MailFile);
    EndDialog(dialog, 1);
}

void Help(HWND dialog) {
    WinHelp(dialog, HelpFile, HELP_CONTEXT, 7);
}

} // namespace

BOOL CALLBACK SERVERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (!FillServers(dialog)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        SendDlgItemMessage(dialog, IdServers, LB_SETCURSEL, 0, 0);
        HelpTarget = dialog;
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK: Choose(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IdServers:
            if (HIWORD(lParam) == LBN_DBLCLK) Choose(dialog);
            return TRUE;
        case IdHelp: Help(dialog); return TRUE;
        default: return FALSE;
        }
    case WM_USER:
        if (wParam == HELP_REQUEST) Help(dialog);
        return TRUE;
    default: return FALSE;
    }
}

int ChooseNetWareServer(HWND setupDialog) {
    return DialogBox(ProgramInstance, "ServerDlg", setupDialog, SERVERDLGPROC);
}
