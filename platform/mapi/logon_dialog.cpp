// The provider's logon dialog: the profile name and its password, asked of the user when a
// program allows it (MAPI_LOGON_UI) and the login it passed is not right. The dialog is a
// template of the library's own module.
#include "mapi_internal.h"

#include <win16/resource.h>

#include <cstring>

namespace win16::mapi {
namespace {

constexpr WORD kProfileEdit = 101;
constexpr WORD kPasswordEdit = 102;
// The longest profile name and password the dialog takes.
constexpr int kFieldLimit = 64;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

const DLGITEMTEMPLATE16 kLogonItems[] = {
    {"STATIC", kChild | SS_RIGHT, 4, 10, 54, 8, 100, "&Profile name:"},
    {"EDIT", kEdit, 62, 8, 110, 12, kProfileEdit, ""},
    {"STATIC", kChild | SS_RIGHT, 4, 27, 54, 8, 100, "Pass&word:"},
    {"EDIT", kEdit | ES_PASSWORD, 62, 25, 110, 12, kPasswordEdit, ""},
    {"BUTTON", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 40, 46, 44, 14, IDOK, "OK"},
    {"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 96, 46, 44, 14, IDCANCEL, "Cancel"},
};

const DLGTEMPLATE16 kLogonTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    60,
    50,
    180,
    68,
    "Mail Sign In",
    8,
    "Helv",
    kLogonItems,
    sizeof kLogonItems / sizeof kLogonItems[0],
};

const Win16Resource kResources[] = {
    {RT_DIALOG, "MAPILOGON", &kLogonTemplate, sizeof kLogonTemplate},
    {0, nullptr, nullptr, 0},
};

struct LogonRequest {
    std::string* name;
    std::string* password;
};

BOOL CALLBACK LogonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLong(dialog, DWL_USER, lParam);
        auto* request = static_cast<LogonRequest*>(ResolveFarPointer(lParam));
        SendDlgItemMessage(dialog, kProfileEdit, EM_LIMITTEXT, kFieldLimit, 0);
        SendDlgItemMessage(dialog, kPasswordEdit, EM_LIMITTEXT, kFieldLimit, 0);
        SetDlgItemText(dialog, kProfileEdit, request->name->c_str());
        // With a profile named, the password is what is asked for.
        SetFocus(GetDlgItem(dialog, request->name->empty() ? kProfileEdit : kPasswordEdit));
        return FALSE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) {
            auto* request =
                static_cast<LogonRequest*>(ResolveFarPointer(GetWindowLong(dialog, DWL_USER)));
            char text[kFieldLimit + 1] = {};
            GetDlgItemText(dialog, kProfileEdit, text, sizeof text);
            *request->name = text;
            GetDlgItemText(dialog, kPasswordEdit, text, sizeof text);
            *request->password = text;
            std::memset(text, 0, sizeof text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

} // namespace

bool AskLogon(HWND parent, std::string& name, std::string& password) {
    HINSTANCE instance = GetModuleHandle("MAPI.DLL");
    if (instance == 0) return false;
    // Each load of the library is a module of its own, whose resources are registered once.
    if (FindModuleResource(instance, "MAPILOGON", RT_DIALOG) == nullptr)
        RegisterResources(instance, kResources);
    LogonRequest request{&name, &password};
    int answer = DialogBoxParam(instance, "MAPILOGON", parent, LogonProc, MakeFarPointer(&request));
    return answer == IDOK;
}

} // namespace win16::mapi
