// The VIM session of the cc:Mail/Notes source. A Notes provider finds the user's mail database
// by itself, so an empty mailbox path is left out for it; cc:Mail needs the path text.
#include "sources/vim.h"

#include "common/bindlibrary.h"
#include "common/errorbox.h"
#include "common/msgpump.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "sound/wavbase.h"

#include <vim.h>

#include <cstring>

VIMINITIALIZEPROC lpfnVIMInitialize = nullptr;
VIMTERMINATEPROC lpfnVIMTerminate = nullptr;
VIMQUERYCAPABILITYPROC lpfnVIMQueryCapability = nullptr;
VIMOPENSESSIONPROC lpfnVIMOpenSession = nullptr;
VIMCLOSESESSIONPROC lpfnVIMCloseSession = nullptr;
VIMOPENMESSAGECONTAINERPROC lpfnVIMOpenMessageContainer = nullptr;
VIMCLOSEMESSAGECONTAINERPROC lpfnVIMCloseMessageContainer = nullptr;
VIMENUMERATEMESSAGESPROC lpfnVIMEnumerateMessages = nullptr;
VIMSTATE VimState = {0, 0, 0, {0}};

namespace {

const LIBRARYENTRY VimEntries[] = {
    LibraryEntry("VIMInitialize", &lpfnVIMInitialize),
    LibraryEntry("VIMTerminate", &lpfnVIMTerminate),
    LibraryEntry("VIMQueryCapability", &lpfnVIMQueryCapability),
    LibraryEntry("VIMOpenSession", &lpfnVIMOpenSession),
    LibraryEntry("VIMCloseSession", &lpfnVIMCloseSession),
    LibraryEntry("VIMOpenMessageContainer", &lpfnVIMOpenMessageContainer),
    LibraryEntry("VIMCloseMessageContainer", &lpfnVIMCloseMessageContainer),
    LibraryEntry("VIMEnumerateMessages", &lpfnVIMEnumerateMessages),
};

const RUNTIMELIBRARY Vim =
    RuntimeLibrary("VIM.DLL", VimEntries, &VimState.library, &VimState.bound);

// The capability that names the provider, and the session's version and character set.
constexpr long VimProviderName = 72;
constexpr long VimVersion = 100;
constexpr long VimCharSet = 16;

BOOL IsNotesProvider(char* name) {
    for (char* p = name; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return name[0] == 'N' && name[1] == 'O' && name[2] == 'T' && name[3] == 'E' && name[4] == 'S';
}

// The message attributes a poll asks for, each with its buffer.
constexpr WORD VimAttributeCount = 3;
constexpr long VimSkipOne = 1;
constexpr long VimNoFilter = 58;
constexpr DWORD VimSenderSize = 2316;
constexpr DWORD VimSenderTextAt = 264;
constexpr DWORD VimSubjectSize = 80;
constexpr DWORD VimDateSize = 12;

// Bytes compared from the lowest address as unsigned values, as lstrcmp cannot for binary data.
int CompareBytes(const BYTE* a, const BYTE* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

BOOL AllOnes(const BYTE* bytes) {
    return bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF;
}

// A date the provider marks as unknown (a group of all ones) always counts as newer.
BOOL IsNewerVimDate(const BYTE* date) {
    if (AllOnes(date + 4) || AllOnes(date + 8)) return TRUE;
    int day = CompareBytes(date + 4, VimState.newestVimDate + 4, 4);
    return day > 0 || (day == 0 && CompareBytes(date + 8, VimState.newestVimDate + 8, 4) > 0);
}

} // namespace

void StartVim() {
    if (!BindLibrary(&Vim)) return;
    if (VimState.session != 0) return;
    if (lpfnVIMInitialize() != 0) {
        VimState.session = 0;
        ErrorBox("VIMInitialize failed");
        return;
    }
    char provider[17] = "";
    if (lpfnVIMQueryCapability(VimProviderName, 16, provider) != 0) {
        VimState.session = 0;
        ErrorBox("VIMQueryCapability failed");
        return;
    }
    provider[16] = '\0';
    LPCSTR path = Settings.MailHostExpanded;
    if (IsNotesProvider(provider) && path[0] == '\0') path = nullptr;
    DWORD session = 0;
    if (lpfnVIMOpenSession(path, Settings.LoginExpanded, Settings.Password, VimVersion, VimCharSet,
                           &session) != 0) {
        VimState.session = 0;
        ErrorBox("VIMOpenSession failed");
        return;
    }
    VimState.session = session;
}

void EndVim() {
    if (VimState.library == 0) return;
    if (VimState.session != 0) {
        lpfnVIMCloseSession(VimState.session);
        VimState.session = 0;
    }
    lpfnVIMTerminate();
}

void FreeVimLibrary() {
    UnbindLibrary(&Vim);
    VimState.session = 0;
}

void PollVim() {
    if (VimBusy || VimState.session == 0) return;
    EnablePollNow(FALSE);
    VimBusy = 1;
    DWORD container = 0;
    if (lpfnVIMOpenMessageContainer(VimState.session, nullptr, &container) != 0) {
        ErrorBox("VIMOpenMessageContainer failed");
        VimBusy = 0;
        EnablePollNow(TRUE);
        return;
    }

    int lastOrdinal = -1;
    BOOL foundNew = FALSE;
    BYTE position[8] = {0};
    WORD messageCount = 1;
    WORD more = 0;
    static char sender[VimSenderSize];
    static char subject[VimSubjectSize];
    static BYTE date[VimDateSize];
    VIMATTRDESC attributes[VimAttributeCount] = {
        {VIMSEL_FROM, VimSenderSize, sender},
        {VIMSEL_SUBJECT, VimSubjectSize, subject},
        {VIMSEL_DATE, VimDateSize, date},
    };
    for (;;) {
        if (lpfnVIMEnumerateMessages(container, position, VimSkipOne, VimAttributeCount, attributes,
                                     &messageCount, VimNoFilter, 0, Settings.UnreadOnly ? 1 : 0,
                                     &more) != 0 ||
            messageCount != 1)
            break;
        ++lastOrdinal;
        HeaderEntry* entry =
            NewEntry(lastOrdinal % HEADER_CAPACITY, static_cast<int16_t>(lastOrdinal), 0);
        // The provider's texts end within their buffers; a careless one is cut at their ends.
        sender[VimSenderSize - 1] = '\0';
        subject[VimSubjectSize - 1] = '\0';
        // The interface always gives both texts; an empty one means the message has none, and
        // shows the placeholder as the other sources show it.
        SetFromText(entry, sender[VimSenderTextAt] != '\0' ? sender + VimSenderTextAt : nullptr);
        SetSubjectText(entry, subject[0] != '\0' ? subject : nullptr);
        if (IsNewerVimDate(date)) {
            std::memcpy(VimState.newestVimDate, date, VimDateSize);
            foundNew = TRUE;
        }
        if (Settings.SoundOption == SoundWAVBase)
            entry->soundIndex = lastOrdinal >= HeaderList.count
                                    ? static_cast<int16_t>(MatchSound(entry->from))
                                    : static_cast<int16_t>(-2);
        if (DeferredRequest == RequestClose) break;
        PumpMessages();
        if (more == 0) break;
    }
    lpfnVIMCloseMessageContainer(container);
    EndMessagePoll(lastOrdinal, foundNew, &VimBusy);
}
