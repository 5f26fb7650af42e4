// The Colours dialog: the list of the five coloured areas, three sliders for red, green and blue,
// and three live samples. The samples are owner-drawn buttons that the dialog paints itself
// through their window procedures; the black frames around them sit one unit outside.
#include "resources/templates.h"

namespace {

using namespace template_styles;

constexpr WORD Unused = 100; // the labels and frames share one id: nothing asks for them

const DLGITEMTEMPLATE16 ColorBoxItems[] = {
    {"STATIC", Child | SS_LEFT, 9, 4, 22, 8, Unused, "&Area:"},
    {"LISTBOX", Child | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 9, 16, 72, 44, 111, ""},
    {"STATIC", Child | SS_LEFT, 144, 75, 14, 8, Unused, "&Red"},
    {"SCROLLBAR", Child | SBS_HORZ | WS_TABSTOP, 8, 74, 132, 9, 200, ""},
    {"STATIC", Child | SS_LEFT, 144, 96, 21, 10, Unused, "&Green"},
    {"SCROLLBAR", Child | SBS_HORZ | WS_TABSTOP, 8, 95, 132, 9, 201, ""},
    {"STATIC", Child | SS_LEFT, 144, 117, 16, 8, Unused, "&Blue"},
    {"SCROLLBAR", Child | SBS_HORZ | WS_TABSTOP, 8, 116, 132, 9, 202, ""},
    {"BUTTON", Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 135, 37, 14, IDOK, "&OK"},
    {"BUTTON", Child | BS_PUSHBUTTON | WS_TABSTOP, 46, 135, 37, 14, IDCANCEL, "&Cancel"},
    {"BUTTON", Child | BS_PUSHBUTTON | WS_TABSTOP, 87, 135, 37, 14, 112, "&Defaults"},
    {"BUTTON", Child | BS_PUSHBUTTON | WS_TABSTOP, 128, 135, 37, 14, 116, "&Help..."},
    {"STATIC", Child | SS_BLACKFRAME, 94, 5, 69, 30, Unused, ""},
    {"BUTTON", Child | BS_OWNERDRAW, 95, 6, 67, 28, 113, ""},
    {"STATIC", Child | SS_BLACKFRAME, 94, 37, 33, 30, Unused, ""},
    {"BUTTON", Child | BS_OWNERDRAW, 95, 38, 31, 28, 114, ""},
    {"STATIC", Child | SS_BLACKFRAME, 130, 37, 33, 30, Unused, ""},
    {"BUTTON", Child | BS_OWNERDRAW, 131, 38, 31, 28, 115, ""},
};

} // namespace

const DLGTEMPLATE16 ColorBoxTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    28,
    23,
    170,
    153,
    "Postlet Colors",
    8,
    "Helv",
    ColorBoxItems,
    sizeof ColorBoxItems / sizeof ColorBoxItems[0],
};
