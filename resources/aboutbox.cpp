// The About dialog: the product name and version, a short notice, and a black frame in which the
// dialog procedure draws the program's current icon on the current window colour.
#include "resources/templates.h"

namespace {

constexpr DWORD Centred = WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX;

const DLGITEMTEMPLATE16 AboutItems[] = {
    {"STATIC", Centred, 42, 7, 78, 12, 100, "Postlet 3.5"},
    {"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 39, 105, 53, 17, 1, "&OK"},
    {"STATIC", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 12, 12, 24, 24, 101, ""},
    {"STATIC", Centred, 42, 19, 78, 10, 100, "Mail arrival notifier"},
    {"STATIC", Centred, 8, 44, 116, 10, 100, "Watches one mailbox and tells"},
    {"STATIC", Centred, 8, 54, 116, 10, 100, "you when new mail arrives."},
    {"STATIC", Centred, 8, 70, 116, 10, 100, "Disk files, PMail, MAPI, VIM,"},
    {"STATIC", Centred, 8, 80, 116, 10, 100, "POP3 and IMAP4 mailboxes."},
    {"STATIC", Centred, 8, 92, 116, 10, 100, "Free software for everyone."},
};

} // namespace

const DLGTEMPLATE16 AboutBoxTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    37,
    46,
    132,
    127,
    "About Postlet ",
    8,
    "Helv",
    AboutItems,
    sizeof AboutItems / sizeof AboutItems[0],
};
