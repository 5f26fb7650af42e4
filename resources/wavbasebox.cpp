// The WAVBase dialog: the default sound above, the associations below, each line of the list a
// match text whose sound file the edit beside it shows and changes.
#include "resources/templates.h"

namespace {

using namespace template_styles;

constexpr WORD Label = 0xFFFF; // labels are never asked for by id

const DLGITEMTEMPLATE16 WavBaseItems[] = {
    {"STATIC", Child | SS_LEFT, 12, 6, 27, 8, Label, "Defaul&t"},
    {"EDIT", Edit, 41, 4, 156, 12, 101, ""},
    {"BUTTON", Button, 138, 19, 32, 14, 102, "Browse"},
    {"BUTTON", Button, 173, 19, 24, 14, 103, "Test"},
    {"BUTTON", Child | BS_GROUPBOX, 5, 35, 199, 128, 100, "Associations"},
    {"STATIC", Child | SS_LEFT, 12, 48, 27, 8, Label, "&String:"},
    {"LISTBOX", Child | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 12, 59, 74, 99, 104, ""},
    {"STATIC", Child | SS_LEFT, 91, 48, 41, 8, Label, "Sound &file:"},
    {"EDIT", Edit, 91, 59, 106, 12, 105, ""},
    {"BUTTON", Button, 138, 74, 32, 14, 106, "Browse"},
    {"BUTTON", Button, 173, 74, 24, 14, 107, "Test"},
    {"BUTTON", Button, 100, 109, 39, 14, 108, "&Add..."},
    {"BUTTON", Button, 150, 109, 39, 14, 109, "&Delete..."},
    {"BUTTON", Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 41, 171, 34, 14, IDOK, "&OK"},
    {"BUTTON", Button, 88, 171, 34, 14, IDCANCEL, "&Cancel"},
    {"BUTTON", Button, 135, 171, 34, 14, 110, "&Help"},
};

} // namespace

const DLGTEMPLATE16 WavBaseTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    8,
    23,
    210,
    191,
    "Postlet WAVBase",
    8,
    "Helv",
    WavBaseItems,
    sizeof WavBaseItems / sizeof WavBaseItems[0],
};
