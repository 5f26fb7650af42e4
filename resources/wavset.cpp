// The Add dialog of the WAVBase: the text to look for in a sender line and the sound it plays.
#include "resources/templates.h"

namespace {

using namespace template_styles;

constexpr WORD Label = 0xFFFF; // labels are never asked for by id

const DLGITEMTEMPLATE16 WavSetItems[] = {
    {"STATIC", Child | SS_RIGHT, 12, 9, 25, 8, Label, "&String"},
    {"EDIT", Edit, 40, 7, 130, 12, 101, ""},
    {"STATIC", Child | SS_RIGHT, 0, 28, 37, 8, Label, "Sound &file"},
    {"EDIT", Edit, 40, 26, 130, 12, 102, ""},
    {"BUTTON", Button, 108, 41, 34, 14, 103, "&Browse"},
    {"BUTTON", Button, 146, 41, 24, 14, 104, "&Test"},
    {"BUTTON", Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 24, 65, 35, 14, IDOK, "&OK"},
    {"BUTTON", Button, 70, 65, 35, 14, IDCANCEL, "&Cancel"},
    {"BUTTON", Button, 116, 65, 35, 14, 105, "&Help"},
};

} // namespace

const DLGTEMPLATE16 WavSetTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    23,
    18,
    176,
    82,
    "Add entry to WAVBase",
    8,
    "Helv",
    WavSetItems,
    sizeof WavSetItems / sizeof WavSetItems[0],
};
