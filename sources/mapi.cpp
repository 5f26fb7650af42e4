// The MS Mail and Windows Messaging sources. MAPI's spooler shows a window of its own while a
// session is open; it is hidden after the logon and around the logoff, so that nothing but the
// notifier appears on the desktop. Win Messaging polls with the main window hidden.
#include "sources/mapi.h"

#include "common/bindlibrary.h"
#include "common/errorbox.h"
#include "common/msgpump.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "sound/wavbase.h"

LPMAPILOGON lpfnMAPILogon = nullptr;
LPMAPILOGOFF lpfnMAPILogoff = nullptr;
LPMAPIFINDNEXT lpfnMAPIFindNext = nullptr;
LPMAPIFREEBUFFER lpfnMAPIFreeBuffer = nullptr;
LPMAPIREADMAIL lpfnMAPIReadMail = nullptr;
MAPISTATE MapiState = {};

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

const char SpoolerTitle[] = "MS Mail Spooler (auto)";

void HideSpooler() {
    MapiState.spoolerWindow = FindWindow(nullptr, SpoolerTitle);
    if (MapiState.spoolerWindow != 0) ShowWindow(MapiState.spoolerWindow, SW_HIDE);
}

} // namespace

void StartMapi() {
    if (!BindLibrary(&Mapi)) {
        MapiState.session = 0;
        return;
    }
    if (MapiState.session == 0) {
        LHANDLE session = 0;
        if (lpfnMAPILogon(MainWindow, Settings.LoginExpanded, Settings.Password, MAPI_LOGON_UI, 0,
                          &session) != SUCCESS_SUCCESS) {
            MapiState.session = 0;
            ErrorBox("MAPI Logon failed");
        } else {
            MapiState.session = session;
        }
    }
    HideSpooler();
}

void EndMapi() {
    if (MapiState.library == 0) return;
    if (MapiState.session != 0) {
        // A window that still has its class icon still exists; it is shown for the logoff as
        // the spooler expects to find it.
        if (MapiState.spoolerWindow != 0 && GetClassWord(MapiState.spoolerWindow, GCW_HICON) != 0)
            ShowWindow(MapiState.spoolerWindow, SW_SHOWNA);
        lpfnMAPILogoff(MapiState.session, MainWindow, 0, 0);
        HideSpooler();
    }
    MapiState.session = 0;
}

void PollMapi() {
    if (MapiBusy || MapiState.session == 0) return;
    EnablePollNow(FALSE);
    MapiBusy = 1;
    int last = -1;
    LPSTR seed = MapiState.messageId[0];
    LPSTR result = MapiState.messageId[1];
    seed[0] = '\0';
    BOOL newer = FALSE;
    BOOL hideWindow = Settings.MessageSource == SourceWindowsMessaging;
    if (hideWindow) ShowWindow(MainWindow, SW_HIDE);
    FLAGS findFlags = MAPI_GUARANTEE_FIFO | (Settings.UnreadOnly ? MAPI_UNREAD_ONLY : 0);
    // The ordinal stays within the header list's 16-bit counters.
    while (last < 32766) {
        if (lpfnMAPIFindNext(MapiState.session, MainWindow, nullptr, seed, findFlags, 0, result) !=
            SUCCESS_SUCCESS)
            break;
        PumpMessages();
        lpMapiMessage message = nullptr;
        if (lpfnMAPIReadMail(MapiState.session, MainWindow, result, MAPI_ENVELOPE_ONLY | MAPI_PEEK,
                             0, &message) != SUCCESS_SUCCESS ||
            message == nullptr)
            break;
        ++last;
        HeaderEntry* entry = NewEntry(last % HEADER_CAPACITY, static_cast<int16_t>(last), 0);
        SetFromText(entry,
                    message->lpOriginator != nullptr ? message->lpOriginator->lpszName : nullptr);
        SetSubjectText(entry, message->lpszSubject);
        if (message->lpszDateReceived != nullptr &&
            lstrcmp(message->lpszDateReceived, MapiState.newestMapiDate) > 0) {
            lstrcpyn(MapiState.newestMapiDate, message->lpszDateReceived,
                     sizeof MapiState.newestMapiDate);
            newer = TRUE;
        }
        lpfnMAPIFreeBuffer(message);
        if (Settings.SoundOption == SoundWAVBase)
            entry->soundIndex =
                static_cast<int16_t>(last >= HeaderList.count ? MatchSound(entry->from) : -2);
        LPSTR read = result;
        result = seed;
        seed = read;
        if (DeferredRequest == RequestClose) break;
        PumpMessages();
    }
    if (hideWindow) {
        // Back where it was, without the focus and without a change of size or place in the Z
        // order.
        SetWindowPos(MainWindow, 0, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOMOVE);
    }
    EndMessagePoll(last, newer, &MapiBusy);
}

void FreeMapiLibrary() {
    UnbindLibrary(&Mapi);
    MapiState.session = 0;
}
