// The NetWare server dialog: the file servers that NOVLINK.DLL reports, in a sorted list.
#include "resources/templates.h"

namespace {

using namespace template_styles;

// The ids 1 and 2 are IDOK and IDCANCEL, so Enter and Esc arrive as those commands. LBS_SORT
// places each name by its text, so a line's index need not follow the order in which names were
// added.
const DLGITEMTEMPLATE16 ServerItems[] = {
    {"LISTBOX", Child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 13, 6, 116, 61,
     101, ""},
    {"BUTTON", Child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 10, 71, 33, 14, 1, "&OK"},
    {"BUTTON", Child | WS_TABSTOP | BS_PUSHBUTTON, 54, 71, 33, 14, 2, "&Cancel"},
    {"BUTTON", Child | WS_TABSTOP | BS_PUSHBUTTON, 98, 71, 33, 14, 102, "&Help..."},
};

} // namespace

const DLGTEMPLATE16 ServerDlgTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    18,
    18,
    142,
    92,
    "NetWare Server",
    8,
    "Helv",
    ServerItems,
    sizeof ServerItems / sizeof ServerItems[0],
};
