// The Setup dialog: every setting of the notifier on one page. Check boxes and radio buttons are
// the plain kinds, since the dialog procedure sets their marks from the settings it edits. The
// labels "Mail &file" and "Se&rver" share one place; the procedure shows the one that fits the
// message source.
#include "resources/templates.h"

namespace {

using namespace template_styles;

// Right-aligned, so a label's text ends just before its edit: "Polling interval" ends at 5 + 51 =
// 56 and its edit starts at 59.
constexpr DWORD Label = Child | SS_RIGHT;
constexpr DWORD LeftLabel = Child | SS_LEFT;
// Only a frame with a title. It carries no WS_GROUP, so it does not bound the arrow keys; the
// first button or check box inside each frame does that.
constexpr DWORD Group = Child | BS_GROUPBOX;
// Each check box is a tab stop of its own, since each is an independent choice.
constexpr DWORD Check = Child | WS_TABSTOP | BS_CHECKBOX;
// No tab stop here: Tab enters a set of radio buttons once, and the arrow keys move within it.
constexpr DWORD Radio = Child | BS_RADIOBUTTON;
// WS_GROUP opens a set that runs, in table order, up to the next control with WS_GROUP. The
// message sources 119 to 125 form one set because 134 opens the next. A radio button inserted
// elsewhere in the table would join the wrong set.
constexpr DWORD FirstRadio = Radio | WS_GROUP | WS_TABSTOP;

// The order of the rows is the Tab order, and a label's mnemonic moves the focus to the control
// that follows it, so a label must stay directly before its edit. "Mail &file" and "Se&rver" both
// stand before edit 111 for that reason, and the second starts hidden. Rows with id 100 cannot be
// told apart by id, so a label that has to be changed at run time needs an id of its own.
const DLGITEMTEMPLATE16 SetupItems[] = {
    {"BUTTON", Child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 191, 7, 33, 16, 1, "&OK"},
    {"BUTTON", Button, 191, 28, 33, 16, 2, "&Cancel"},
    {"BUTTON", Button, 151, 7, 33, 16, 101, "&Save"},
    {"STATIC", Label, 5, 8, 51, 9, 100, "&Polling interval"},
    {"EDIT", Edit | ES_RIGHT, 59, 6, 21, 12, 102, ""},
    {"STATIC", LeftLabel, 82, 8, 33, 9, 103, "seconds"},
    {"STATIC", Label, 4, 24, 52, 8, 105, "&Alarm interval"},
    {"EDIT", Child | WS_BORDER | WS_TABSTOP, 59, 22, 21, 12, 106, ""},
    {"STATIC", LeftLabel, 82, 24, 33, 9, 107, "seconds"},
    {"STATIC", Label, 0, 40, 56, 9, 100, "&Window caption"},
    {"EDIT", Edit, 59, 38, 97, 12, 108, ""},
    {"STATIC", Label, 29, 56, 27, 9, 109, "Mail &file"},
    {"STATIC", Label & ~WS_VISIBLE, 24, 56, 32, 9, 110, "Se&rver"},
    {"EDIT", Edit, 59, 54, 97, 12, 111, ""},
    {"BUTTON", Button, 158, 53, 32, 14, 112, "Browse"},
    {"STATIC", Label, 17, 72, 39, 9, 100, "Mail &reader"},
    {"EDIT", Edit, 59, 70, 97, 12, 113, ""},
    {"BUTTON", Button, 158, 69, 32, 14, 114, "Browse"},
    {"STATIC", Label, 21, 88, 35, 9, 115, "Sou&nd file"},
    {"EDIT", Edit, 59, 86, 97, 12, 116, ""},
    {"BUTTON", Button, 158, 85, 32, 14, 117, "Browse"},
    {"BUTTON", Button, 192, 85, 23, 14, 118, "Test"},
    {"BUTTON", Group, 9, 100, 75, 87, 100, "M&essage source"},
    {"BUTTON", FirstRadio, 13, 112, 64, 12, 119, "Disk file"},
    {"BUTTON", Radio, 13, 124, 64, 12, 120, "PMail/NetWare"},
    {"BUTTON", Radio, 13, 136, 64, 12, 121, "MS Mail"},
    {"BUTTON", Radio, 13, 148, 67, 12, 122, "Win Messaging"},
    {"BUTTON", Radio, 13, 160, 64, 12, 123, "cc:Mail/Notes"},
    {"BUTTON", Radio, 13, 172, 33, 12, 124, "POP3"},
    {"BUTTON", Radio, 47, 172, 32, 12, 125, "IMAP4"},
    {"BUTTON", Group, 88, 100, 70, 87, 100, "Win&dow action"},
    {"BUTTON", FirstRadio, 96, 112, 48, 12, 134, "To top"},
    {"BUTTON", Radio, 96, 125, 48, 12, 135, "Restore"},
    {"BUTTON", Radio, 96, 138, 48, 12, 136, "No action"},
    {"BUTTON", Check | WS_GROUP, 96, 160, 48, 12, 132, "Activate"},
    {"BUTTON", Check, 96, 172, 48, 12, 133, "Hide icon"},
    {"BUTTON", Group, 162, 100, 60, 87, 100, "So&und options"},
    {"BUTTON", FirstRadio, 169, 112, 48, 12, 137, "Beep"},
    {"BUTTON", Radio, 169, 125, 48, 12, 138, "Custom"},
    {"BUTTON", Radio, 169, 138, 48, 12, 139, "WAVBase"},
    {"BUTTON", Radio, 169, 151, 48, 12, 140, "No sound"},
    {"BUTTON", Check | WS_GROUP, 169, 172, 44, 12, 141, "Alarm on"},
    {"BUTTON", Group, 9, 187, 75, 37, 100, "S&tartup options"},
    {"BUTTON", Check | WS_GROUP, 13, 197, 64, 12, 126, "Launch reader"},
    {"BUTTON", Check, 13, 210, 69, 12, 127, "Last icon position"},
    {"BUTTON", Group, 88, 187, 134, 37, 100, "Reader opt&ions"},
    {"BUTTON", Check | WS_GROUP, 92, 197, 125, 12, 142, "Launch reader on new mail"},
    {"BUTTON", Check, 92, 210, 127, 12, 143, "Suspend polling while reader active"},
    {"BUTTON", Group, 9, 224, 75, 56, 100, "Displa&y options"},
    {"BUTTON", Check | WS_GROUP, 13, 233, 64, 12, 128, "Show headers"},
    {"BUTTON", Check, 13, 244, 64, 12, 129, "Reverse sort"},
    {"BUTTON", Check, 13, 255, 64, 12, 130, "Unread mail only"},
    {"BUTTON", Check, 13, 266, 67, 12, 131, "Network errors"},
    {"BUTTON", Button | WS_GROUP, 98, 236, 50, 14, 144, "Co&lors..."},
    {"BUTTON", Button, 162, 236, 50, 14, 145, "WAV&Base..."},
    {"BUTTON", Button, 98, 257, 50, 14, 147, "Lo&gin..."},
    {"BUTTON", Button, 162, 257, 50, 14, 146, "&Help..."},
    // Where the desktop shows the program: under the buttons, in the little the dialog grew.
    {"BUTTON", Check | WS_GROUP, 98, 273, 50, 12, 148, "Tray icon"},
    {"BUTTON", Check, 162, 273, 50, 12, 149, "Notify"},
};

} // namespace

// The position counts from the owner window's client area, so -18 opens the dialog above its top
// edge. Sizes are in dialog units, which follow the font named here: another font or point size
// scales the whole page. The height of 287 leaves two units below the last row, which ends at 273
// + 12 = 285.
const DLGTEMPLATE16 SetupBoxTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    69,
    -18,
    230,
    287,
    "Postlet Setup",
    8,
    "Helv",
    SetupItems,
    sizeof SetupItems / sizeof SetupItems[0],
};
