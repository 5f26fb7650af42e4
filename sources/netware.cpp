// The program's side of the PMail/NetWare source: NOVLINK.DLL is bound on first use and stays
// loaded until the main window goes; its answer for the configured server is the pattern of the
// new-mail files that the file scanner searches.
#include "sources/netware.h"

#include "common/errorbox.h"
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

// An entry point by name, in the type the program calls it with (the generic FARPROC is passed
// through the plain function type that converts to any other).
template <typename Proc> Proc Bind(HINSTANCE library, LPCSTR name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

} // namespace

LPSTR ScanPath = Settings.MailFileExpanded;

BOOL LoadNetWareLibrary() {
    if (NovlinkBound) return TRUE;
    SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HINSTANCE library = LoadLibrary("NOVLINK.DLL");
    if (library <= 32) {
        ErrorBox("Unable to load NOVLINK.DLL");
        return FALSE;
    }
    auto table = Bind<GETNWSERVERTABLEPROC>(library, "getNWServerTable");
    auto index = Bind<GETNWSERVERINDEXPROC>(library, "getNWServerIndex");
    auto pmail = Bind<GETNWPMAILFILEPROC>(library, "getNWPmailFile");
    auto release = Bind<FREENWSELECTORPROC>(library, "freeNWSelector");
    if (table == nullptr || index == nullptr || pmail == nullptr || release == nullptr) {
        // The next call tries again from the start, so this load is given back.
        FreeLibrary(library);
        ErrorBox("Unable to load NOVLINK.DLL");
        return FALSE;
    }
    NovlinkLibrary = library;
    lpfnGetNWServerTable = table;
    lpfnGetNWServerIndex = index;
    lpfnGetNWPmailFile = pmail;
    lpfnFreeNWSelector = release;
    NovlinkBound = 1;
    return TRUE;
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
    if (!NovlinkBound) return;
    FreeLibrary(NovlinkLibrary);
    NovlinkLibrary = 0;
    lpfnGetNWServerTable = nullptr;
    lpfnGetNWServerIndex = nullptr;
    lpfnGetNWPmailFile = nullptr;
    lpfnFreeNWSelector = nullptr;
    NovlinkBound = 0;
}
