// NOVLINK.DLL: the file servers the workstation is attached to, and the pattern of the current
// user's new-mail files on one of them, found through the NetWare shell.
#include "novlink.h"

#include <dos.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <win16dll.h>

BOOL enhancedMode = (GetWinFlags() & WF_ENHANCED) != 0;
UINT tableSelector = 0;
char resultPath[80] = "";

namespace {

int FAR PASCAL WEP(int) {
    return 1;
}

// Compares a table entry with a name over at most one entry, ignoring ASCII letter case.
BOOL SameServer(const char FAR* entry, LPCSTR name) {
    for (int i = 0; i < NW_SERVER_ENTRY; ++i) {
        char a = entry[i], b = name[i];
        if (a >= 'a' && a <= 'z') a = (char)(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = (char)(b - 'a' + 'A');
        if (a != b) return FALSE;
        if (a == 0) return TRUE;
    }
    return TRUE;
}

// One line with the local date and time and the pattern, in a file made afresh each time.
void WriteLog(void) {
    DOSFILE* log = _fsopen("NW-PMAIL.LOG", "wt", SH_DENYNO);
    if (log == NULL) return;
    time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    char line[128];
    snprintf(line, sizeof line, "%02d/%02d/%02d  %02d:%02d:%02d  %s\n", local.tm_mon + 1,
             local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec,
             resultPath);
    _fputs(line, log);
    _fclose(log);
}

LPSTR EmptyResult(LPCSTR warning) {
    NWMessage(warning);
    resultPath[0] = 0;
    return resultPath;
}

} // namespace

void NWMessage(LPCSTR text) {
    MessageBox(0, text, "Postlet", MB_OK | MB_ICONEXCLAMATION);
}

LPSTR FAR PASCAL GetNWServerTable(void) {
    UINT segment = 0, offset = 0;
    GetServerTableAddress(&segment, &offset);
    if (enhancedMode) return (LPSTR)MK_FP(segment, offset);
    // The shell answered a real-mode address; a selector of our own reaches it from here.
    DWORD linear = (DWORD)segment * 16 + offset;
    UINT selector = AllocSelector(FP_SEG(resultPath));
    if (selector == 0) {
        NWMessage("Protected mode selector error");
        return NULL;
    }
    if (SetSelectorBase(selector, linear) == 0) {
        FreeSelector(selector);
        NWMessage("Protected mode selector error");
        return NULL;
    }
    SetSelectorLimit(selector, NW_TABLE_BYTES);
    tableSelector = selector;
    return (LPSTR)MK_FP(selector, 0);
}

void FAR PASCAL FreeNWSelector(void) {
    if (enhancedMode || tableSelector == 0) return;
    FreeSelector(tableSelector);
    tableSelector = 0;
}

int FAR PASCAL GetNWServerIndex(LPCSTR server) {
    LPSTR table = GetNWServerTable();
    if (table == NULL) return -1;
    int found = -1;
    for (int i = 0; i < NW_SERVERS && found == -1; ++i)
        if (SameServer(table + i * NW_SERVER_ENTRY, server)) found = i;
    FreeNWSelector();
    return found;
}

LPSTR FAR PASCAL GetNWPmailFile(LPCSTR server) {
    BOOL changed = FALSE;
    BYTE preferred = 0;
    BYTE connection = 0;
    if (server != NULL) {
        int position = GetNWServerIndex(server);
        if (position != -1) {
            preferred = GetPreferredConnectionID();
            SetPreferredConnectionID((BYTE)(position + 1));
            changed = TRUE;
            connection = GetConnectionNumber();
        }
    } else {
        connection = GetConnectionNumber();
    }
    if (connection == 0) {
        if (changed) SetPreferredConnectionID(preferred);
        return EmptyResult("Warning:  No NetWare connection\nor invalid server");
    }
    DWORD object = GetConnectionObjectID(connection);
    if (changed) SetPreferredConnectionID(preferred);
    if (object == 0) return EmptyResult("Warning:  No NetWare user logged in");
    if (server == NULL)
        snprintf(resultPath, sizeof resultPath, "SYS:MAIL\\%lX\\*.CNM", (unsigned long)object);
    else
        snprintf(resultPath, sizeof resultPath, "%s/SYS:MAIL\\%lX\\*.CNM", server,
                 (unsigned long)object);
    WriteLog();
    return resultPath;
}

WIN16_EXPORTS = {
    WIN16_EXPORT("WEP", 1, WEP),
    WIN16_EXPORT("GETNWSERVERTABLE", 2, GetNWServerTable),
    WIN16_EXPORT("GETNWSERVERINDEX", 3, GetNWServerIndex),
    WIN16_EXPORT("GETNWPMAILFILE", 4, GetNWPmailFile),
    WIN16_EXPORT("FREENWSELECTOR", 5, FreeNWSelector),
    WIN16_EXPORTS_END,
};
