// The VIM session of the cc:Mail/Notes source. A Notes provider finds the user's mail database
// by itself, so an empty mailbox path is left out for it; cc:Mail needs the path text.
#include "sources/vim.h"

#include "common/bindlibrary.h"
#include "common/errorbox.h"
#include "common/settings.h"

VIMINITIALIZEPROC lpfnVIMInitialize = nullptr;
VIMTERMINATEPROC lpfnVIMTerminate = nullptr;
VIMQUERYCAPABILITYPROC lpfnVIMQueryCapability = nullptr;
VIMOPENSESSIONPROC lpfnVIMOpenSession = nullptr;
VIMCLOSESESSIONPROC lpfnVIMCloseSession = nullptr;
VIMOPENMESSAGECONTAINERPROC lpfnVIMOpenMessageContainer = nullptr;
VIMCLOSEMESSAGECONTAINERPROC lpfnVIMCloseMessageContainer = nullptr;
VIMENUMERATEMESSAGESPROC lpfnVIMEnumerateMessages = nullptr;
VIMSTATE VimState = {0, 0, 0};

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
