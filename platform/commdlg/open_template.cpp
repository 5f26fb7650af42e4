// The open dialog's template, "FILEOPENORD", laid out as Windows 3.1 lays it out: the file name
// with the files below it on the left, the current directory with its folders on the right, the
// two drop-down lists under them, and the buttons down the right edge. COMMDLG is a module of
// its own, so the template is found under COMMDLG's instance.
#include "commdlg/commdlg_internal.h"

#include "win16/commdlg.h"
#include "win16/resource.h"

namespace win16::commdlg {
namespace {

constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kList = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab;
// The folders stand in the order of the path, each picture drawn by the dialog.
constexpr DWORD kFolderList =
    LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | kTab;

const DLGITEMTEMPLATE16 kItems[] = {
    {"STATIC", kLabel, 6, 6, 76, 9, stc3, "File &Name:"},
    {"EDIT", ES_AUTOHSCROLL | ES_LOWERCASE | WS_BORDER | kTab | WS_GROUP, 6, 16, 90, 12, edt1, ""},
    {"LISTBOX", kList, 6, 32, 90, 68, lst1, ""},
    {"STATIC", kLabel | WS_GROUP, 110, 6, 92, 9, 0xFFFF, "&Directories:"},
    {"STATIC", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 110, 18, 92, 9, stc1, ""},
    {"LISTBOX", kFolderList, 110, 32, 92, 68, lst2, ""},
    {"STATIC", kLabel | WS_GROUP, 6, 104, 90, 9, stc2, "List Files of &Type:"},
    {"COMBOBOX", kDropList, 6, 114, 90, 36, cmb1, ""},
    {"STATIC", kLabel | WS_GROUP, 110, 104, 92, 9, stc4, "Dri&ves:"},
    {"COMBOBOX", kDropList | CBS_SORT, 110, 114, 92, 68, cmb2, ""},
    {"BUTTON", BS_DEFPUSHBUTTON | kTab | WS_GROUP, 208, 6, 50, 14, IDOK, "OK"},
    {"BUTTON", BS_PUSHBUTTON | kTab | WS_GROUP, 208, 24, 50, 14, IDCANCEL, "Cancel"},
    {"BUTTON", BS_PUSHBUTTON | kTab | WS_GROUP, 208, 46, 50, 14, psh15, "&Help"},
    {"BUTTON", BS_AUTOCHECKBOX | kTab | WS_GROUP, 208, 68, 50, 12, chx1, "&Read Only"},
};

const DLGTEMPLATE16 kOpenTemplate = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    36,
    24,
    264,
    134,
    "Open",
    8,
    "Helv",
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};

const Win16Resource kResources[] = {
    {RT_DIALOG, "FILEOPENORD", &kOpenTemplate, sizeof kOpenTemplate},
    {0, nullptr, nullptr, 0},
};

} // namespace

HINSTANCE CommDlgInstance() {
    static bool registered = false;
    if (!registered) {
        RegisterResources(kCommDlgInstance, kResources);
        registered = true;
    }
    return kCommDlgInstance;
}

} // namespace win16::commdlg
