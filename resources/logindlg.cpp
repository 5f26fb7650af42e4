// The Login dialog: the account of the messaging and network sources. "Mail &Host:" and
// "&Mailbox path:" share one place; the dialog procedure hides the one the source does not use.
// The last row, "&Security:", chooses how a network source protects its connection.
#include "resources/templates.h"

namespace {

using namespace template_styles;

constexpr DWORD Label = Child | SS_RIGHT;

const DLGITEMTEMPLATE16 LoginItems[] = {
    {"STATIC", Label, 16, 8, 34, 8, 100, "&Login:"},
    {"STATIC", Label, 11, 25, 39, 8, 100, "&Password:"},
    {"STATIC", Label, 11, 42, 39, 8, 103, "Mail &Host:"},
    {"STATIC", Label, -18, 42, 68, 8, 104, "&Mailbox path:"},
    {"STATIC", Label, 2, 59, 48, 8, 106, "&IMAP Mailbox:"},
    {"STATIC", Label, 11, 76, 39, 8, 109, "&Security:"},
    {"EDIT", Edit, 52, 6, 110, 12, 101, ""},
    {"EDIT", Edit | ES_PASSWORD, 52, 23, 110, 12, 102, ""},
    {"EDIT", Edit, 52, 40, 110, 12, 105, ""},
    {"EDIT", Edit, 52, 57, 110, 12, 107, ""},
    {"COMBOBOX", Child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 52, 74, 110, 40, 110, ""},
    {"BUTTON", Child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 15, 97, 31, 14, 1, "&OK"},
    {"BUTTON", Child | WS_TABSTOP | BS_PUSHBUTTON, 67, 97, 31, 14, 2, "&Cancel"},
    {"BUTTON", Child | WS_TABSTOP | BS_PUSHBUTTON, 119, 97, 31, 14, 108, "&Help..."},
};

} // namespace

const DLGTEMPLATE16 LoginDlgTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    45,
    40,
    166,
    119,
    "Login information",
    8,
    "Helv",
    LoginItems,
    sizeof LoginItems / sizeof LoginItems[0],
};
