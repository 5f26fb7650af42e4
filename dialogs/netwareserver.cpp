// The NetWare server choice. The library is bound first, so that a machine without it hears
// "Unable to load NOVLINK.DLL" and the mail file stays as it was.
#include "dialogs/netwareserver.h"

#include "sources/netware.h"

int ChooseNetWareServer(HWND setupDialog) {
    if (!LoadNetWareLibrary()) return 0;
    // FIXME: the server list dialog ("ServerDlg", SERVERDLGPROC) runs here over the library's
    // server table, with the NetWare server dialog.
    return 0;
}
