// The program's side of the PMail/NetWare source: NOVLINK.DLL is bound on first use and stays
// loaded until the main window goes; its answer for the configured server is the pattern of the
// new-mail files that the file scanner searches.
#include "sources/netware.h"

#include "common/bindlibrary.h"
#include "common/settings.h"

#include <cstring>

GETNWSERVERTABLEPROC lpfnGetNWServerTable = nullptr;
GETNWSERVERINDEXPROC lpfnGetNWServerIndex = nullptr;
GETNWPMAILFILEPROC lpfnGetNWPmailFile = nullptr;
FREENWSELECTORPROC lpfnFreeNWSelector = nullptr;
HINSTANCE NovlinkLibrary = 0;

namespace {

WORD NovlinkBound = 0;
// The pattern the library answered, at most 79 characters.
char PMailPattern[80] = "";

// The four exports, resolved in this order.
const LIBRARYENTRY NovlinkEntries[] = {
    LibraryEntry("getNWServerTable", &lpfnGetNWServerTable),
    LibraryEntry("getNWServerIndex", &lpfnGetNWServerIndex),
    LibraryEntry("getNWPmailFile", &lpfnGetNWPmailFile),
    LibraryEntry("freeNWSelector", &lpfnFreeNWSelector),
};

const RUNTIMELIBRARY Novlink =
    RuntimeLibrary("NOVLINK.DLL", NovlinkEntries, &NovlinkLibrary, &NovlinkBound);

} // namespace

LPSTR ScanPath = Settings.MailFileExpanded;

BOOL LoadNetWareLibrary() {
    return BindLibrary(&Novlink);
}

void ResolveMailPath() {
    if (Settings.MessageSource != SourcePMailNetWare) {
        ScanPath = Settings.MailFileExpanded;
        return;
    }
    // The stored setting decides whether a server is named; the expanded one names it.
    LPCSTR server = Settings.MailFile[0] != 0 ? Settings.MailFileExpanded : nullptr;
    if (!LoadNetWareLibrary()) return;
    LPCSTR pattern = lpfnGetNWPmailFile(server);
    lstrcpyn(PMailPattern, pattern != nullptr ? pattern : "", sizeof PMailPattern);
    ScanPath = PMailPattern;
}

void FreeNetWareLibrary() {
    UnbindLibrary(&Novlink);
}
