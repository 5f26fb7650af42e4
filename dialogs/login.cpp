// The Login dialog. It shows and enables only the fields that the current message source uses,
// and keeps its own copy of the four texts and the security choice from its opening for its
// Cancel.
#include "dialogs/login.h"

#include "common/program.h"
#include "common/settings.h"
#include "paths/environment.h"

namespace {

enum {
    IdLogin = 101,
    IdPassword = 102,
    IdHostLabel = 103,
    IdPathLabel = 104,
    IdHost = 105,
    IdMailboxLabel = 106,
    IdMailbox = 107,
    IdHelp = 108,
    IdSecurityLabel = 109,
    IdSecurity = 110
};

// The lines of the security list, in the order of the setting's values.
const LPCSTR SecurityNames[] = {"None", "STARTTLS", "SSL/TLS"};

// The login data at opening (only the fields CopyLoginSettings copies are used).
SETTINGS Saved;

void Enable(HWND dialog, int id, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, id), enable);
}

void OnInitDialog(HWND dialog) {
    CopyLoginSettings(Saved, Settings);
    HWND security = GetDlgItem(dialog, IdSecurity);
    for (LPCSTR name : SecurityNames) SendMessage(security, CB_ADDSTRING, 0, MakeFarPointer(name));
    SendMessage(security, CB_SETCURSEL, Settings.Security, 0);
    SetDlgItemText(dialog, IdLogin, Settings.Login);
    SetDlgItemText(dialog, IdPassword, Settings.Password);
    SetDlgItemText(dialog, IdHost, Settings.MailHost);
    SetDlgItemText(dialog, IdMailbox, Settings.IMAPMailBox);
    BYTE source = Settings.MessageSource;
    // Only the network sources have a connection of their own to protect.
    if (source != SourcePop3 && source != SourceImap4) {
        Enable(dialog, IdSecurityLabel, FALSE);
        Enable(dialog, IdSecurity, FALSE);
    }
    if (source != SourceImap4) {
        Enable(dialog, IdMailboxLabel, FALSE);
        Enable(dialog, IdMailbox, FALSE);
    }
    if (source == SourceVim) {
        ShowWindow(GetDlgItem(dialog, IdHostLabel), SW_HIDE);
    } else {
        ShowWindow(GetDlgItem(dialog, IdPathLabel), SW_HIDE);
        if (source == SourceMSMail || source == SourceWindowsMessaging) {
            Enable(dialog, IdHostLabel, FALSE);
            Enable(dialog, IdHost, FALSE);
        }
    }
    HelpTarget = dialog;
}

// Expands the text read from edit `id` into `expanded`; on a failed expansion (its message
// shown) the focus goes to the edit.
BOOL ExpandField(HWND dialog, int id, LPCSTR text, LPSTR expanded, int expandedSize) {
    LPCSTR result = ExpandEnvironment(text);
    if (result == nullptr) {
        SetFocus(GetDlgItem(dialog, id));
        return FALSE;
    }
    lstrcpyn(expanded, result, expandedSize);
    return TRUE;
}

void OnOk(HWND dialog) {
    GetDlgItemText(dialog, IdLogin, Settings.Login, sizeof Settings.Login);
    GetDlgItemText(dialog, IdPassword, Settings.Password, 40);
    GetDlgItemText(dialog, IdHost, Settings.MailHost, sizeof Settings.MailHost);
    GetDlgItemText(dialog, IdMailbox, Settings.IMAPMailBox, sizeof Settings.IMAPMailBox);
    if (!ExpandField(dialog, IdLogin, Settings.Login, Settings.LoginExpanded,
                     sizeof Settings.LoginExpanded))
        return;
    if (!ExpandField(dialog, IdHost, Settings.MailHost, Settings.MailHostExpanded,
                     sizeof Settings.MailHostExpanded))
        return;
    if (!ExpandField(dialog, IdMailbox, Settings.IMAPMailBox, Settings.IMAPMailBoxExpanded,
                     sizeof Settings.IMAPMailBoxExpanded))
        return;
    LRESULT security = SendDlgItemMessage(dialog, IdSecurity, CB_GETCURSEL, 0, 0);
    if (security >= SecurityNone && security <= SecurityTls)
        Settings.Security = static_cast<BYTE>(security);
    EndDialog(dialog, 1);
}

void OnCancel(HWND dialog) {
    CopyLoginSettings(Settings, Saved);
    EndDialog(dialog, 0);
}

void Help(HWND dialog) {
    WinHelp(dialog, HelpFile, HELP_CONTEXT, 6);
}

} // namespace

void CopyLoginSettings(SETTINGS& to, const SETTINGS& from) {
    lstrcpy(to.Login, from.Login);
    lstrcpy(to.LoginExpanded, from.LoginExpanded);
    lstrcpy(to.Password, from.Password);
    lstrcpy(to.MailHost, from.MailHost);
    lstrcpy(to.MailHostExpanded, from.MailHostExpanded);
    lstrcpy(to.IMAPMailBox, from.IMAPMailBox);
    lstrcpy(to.IMAPMailBoxExpanded, from.IMAPMailBoxExpanded);
    to.Security = from.Security;
}

BOOL CALLBACK LOGINDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: OnCancel(dialog); return TRUE;
        case IdHelp: Help(dialog); return TRUE;
        default: return FALSE;
        }
    case WM_USER:
        if (wParam == HELP_REQUEST) Help(dialog);
        return TRUE;
    default: return FALSE;
    }
}
