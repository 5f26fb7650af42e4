// The dialog manager with edits in the dialog: the calls that read and set controls by id
// (numbers, checks, radio groups), the keyboard's way through a dialog as tables (Tab and
// Shift+Tab, arrows in a group, mnemonics with Alt and alone, Enter and Escape, WM_NEXTDLGCTL),
// an edit's text selected when the keyboard brings the focus to it and not when the mouse does,
// dialogs nested three deep with every owner disabled while its child runs, and the script
// contract's dump of the active dialog's controls.
#include "ui_fixture.h"

#include "harness/script.h"
#include "win16/resource.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace ui_tests;

// One dialog template, ACCOUNT, is run both modeless and modal, and AccountProc writes what
// happens to it into the shared Rec. The fixture registers the template and empties that record
// before each test. Modeless returns a dialog that the test can drive step by step, while the
// modal tests add their script lines first, because DialogBox does not return until the dialog
// ends. The expected results depend on the order, styles and ids in kItems, so a change there
// reaches into the navigation table, the nesting test and the dump.
constexpr HINSTANCE kModule = 0x3200;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_TABSTOP lets Tab stop here, and ES_AUTOHSCROLL lets the text run past the visible width.
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// The order is the order of the keyboard: Tab goes 101, 103, 109, 104, 105, OK, Cancel, 10 and
// back to 101. Each label stands directly before its edit, since a label's mnemonic passes the
// focus to the control after it. The radio buttons form one group, opened by WS_GROUP on 105 and
// closed by WS_GROUP on OK; only 105 is a tab stop.
const DLGITEMTEMPLATE16 kItems[] = {
    {"STATIC", kChild | SS_RIGHT, 4, 6, 36, 9, 100, "&Name:"},
    {"EDIT", kEdit, 44, 4, 80, 12, 101, "Joe"},
    {"STATIC", kChild | SS_RIGHT, 4, 22, 36, 9, 102, "&Port:"},
    {"EDIT", kEdit, 44, 20, 40, 12, 103, "110"},
    {"STATIC", kChild | SS_RIGHT, 4, 38, 36, 9, 108, "Pass&word:"},
    {"EDIT", kEdit | ES_PASSWORD, 44, 36, 80, 12, 109, "hidden"},
    {"BUTTON", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 4, 52, 60, 12, 104, "&Secure"},
    {"BUTTON", kChild | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 4, 66, 40, 12, 105, "&Red"},
    {"BUTTON", kChild | BS_AUTORADIOBUTTON, 48, 66, 40, 12, 106, "&Green"},
    {"BUTTON", kChild | BS_AUTORADIOBUTTON, 92, 66, 40, 12, 107, "&Blue"},
    {"BUTTON", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 30, 84, 40, 14, IDOK, "OK"},
    {"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 80, 84, 40, 14, IDCANCEL, "Cancel"},
    {"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 130, 84, 40, 14, 10, "&Next..."},
};
// DS_SETFONT is what makes the point size 8 and the face "Helv" count. WS_VISIBLE is absent, so a
// modeless dialog has to be shown by its creator.
const DLGTEMPLATE16 kTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 10,
                                 10,
                                 180,
                                 104,
                                 "Account",
                                 8,
                                 "Helv",
                                 kItems,
                                 static_cast<int>(std::size(kItems))};
const Win16Resource kResources[] = {
    {RT_DIALOG, "ACCOUNT", &kTemplate, sizeof kTemplate},
    {0, nullptr, nullptr, 0},
};

struct Record {
    std::vector<WORD> commands;      // WM_COMMAND ids other than the edits' notifications
    std::vector<std::string> states; // what the nested dialogs saw, in order
    int depth = 0;                   // dialogs open now
    // The window behind the outermost dialog. It stays 0 in tests that have none, and the states
    // recorded there are not checked.
    HWND owner = 0;
    std::vector<HWND> open; // the dialogs open now, outermost first
};

// AccountProc is a plain callback, so it reaches the test's data through this static, which SetUp
// resets.
Record& Rec() {
    static Record record;
    return record;
}

std::string Enabled(HWND hwnd) {
    return IsWindowEnabled(hwnd) ? "on" : "off";
}

BOOL CALLBACK AccountProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Runs once per dialog before it is used, so open grows from the outermost inwards. TRUE
    // leaves the choice of the first focus to the dialog manager.
    case WM_INITDIALOG: Rec().open.push_back(dialog); return TRUE;
    case WM_COMMAND: {
        // Edits also send WM_COMMAND when their text or focus changes. BN_CLICKED is 0, so a click
        // on 104 to 107 passes this test while an edit's nonzero codes are dropped.
        if (wParam >= 101 && wParam <= 109 && HIWORD(lParam) != BN_CLICKED) return TRUE;
        // Recorded before the command is acted on, so a command that opens a dialog comes ahead of
        // those given inside it.
        Rec().commands.push_back(wParam);
        if (wParam == 10) {
            // The next dialog, owned by this one; what every window of the chain is shows there.
            if (Rec().open.size() < 3) {
                // Does not return until the inner dialog has ended. By then that dialog has taken
                // itself off open, so the count and the list below describe the chain with this
                // dialog innermost again.
                DialogBox(kModule, "ACCOUNT", dialog, AccountProc);
                std::string after =
                    std::string("back in ").append(std::to_string(Rec().open.size())) + ":";
                for (HWND h : Rec().open) after.append(" ").append(Enabled(h));
                after.append(" owner ").append(Enabled(Rec().owner));
                // Shows whether activation has come back to the dialog that opened the inner one
                // by the time DialogBox returns.
                after += GetActiveWindow() == dialog ? " active" : " not active";
                Rec().states.push_back(after);
            }
        } else if (wParam == IDCANCEL || wParam == IDOK) {
            // Noted before this dialog is taken off the list and ended, so the line shows the
            // chain while the dialog is still running.
            std::string at = std::string("end of ").append(std::to_string(Rec().open.size())) + ":";
            for (HWND h : Rec().open) at.append(" ").append(Enabled(h));
            at.append(" owner ").append(Enabled(Rec().owner));
            Rec().states.push_back(at);
            // In a modal chain only the innermost dialog is enabled and can get this command, so
            // the last entry is this one.
            Rec().open.pop_back();
            EndDialog(dialog, wParam);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

class DialogItemsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterResources(kModule, kResources);
        // Handles and commands of an earlier test would otherwise still be in the static record.
        Rec() = Record{};
    }

    HWND Modeless() {
        // Returns at once, with no loop of its own, so the test can send input and look at the
        // result between steps.
        HWND dialog = CreateDialog(kModule, "ACCOUNT", 0, AccountProc);
        EXPECT_NE(dialog, 0);
        ShowWindow(dialog, SW_SHOWNORMAL);
        PumpDialog(dialog);
        return dialog;
    }

    static std::pair<int, int> Selection(HWND edit) {
        LRESULT sel = SendMessage(edit, EM_GETSEL, 0, 0);
        // EM_GETSEL packs the start into the low word and the end into the high word. Two equal
        // numbers mean a caret with nothing selected.
        return {LOWORD(sel), HIWORD(sel)};
    }
    static std::string Text(HWND dialog, int id) {
        // Room for 63 characters and the terminator; a longer text would be cut.
        char buffer[64];
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
};

// value is the 16-bit result as the program receives it, so a negative number appears as its
// unsigned pattern: -5 is 65536 - 5 = 65531.
struct IntCase {
    const char* text;
    bool isSigned;
    UINT value;
    BOOL translated;
};

TEST_F(DialogItemsTest, NumbersChecksAndRadioGroupsByTheirIds) {
    HWND dialog = Modeless();
    // The edits write in the template's font: "Helv" at 8 points, bold as Windows 3.1 makes it.
    auto font = static_cast<HFONT>(SendDlgItemMessage(dialog, 101, WM_GETFONT, 0, 0));
    ASSERT_NE(font, 0);
    // The edit and the dialog must report the very same font handle, not merely fonts that look
    // alike.
    EXPECT_EQ(font, static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
    LOGFONT logical{};
    ASSERT_NE(GetObject(font, sizeof logical, &logical), 0);
    EXPECT_STREQ(logical.lfFaceName, "Helv");
    // 8 x 96 / 72 = 10.67, which rounds to 11; the minus sign means that the height is that of the
    // characters and not of the whole cell.
    EXPECT_EQ(logical.lfHeight, -11) << "8 points at 96 pixels an inch, rounded";
    EXPECT_EQ(logical.lfWeight, FW_BOLD);
    // The limits depend on the sign flag: signed accepts -32768 to 32767, unsigned 0 to 65535, and
    // one beyond fails with 0. Spaces around the number are allowed, but not inside it, and a lone
    // minus, an empty text or trailing letters fail too.
    const IntCase cases[] = {
        {"110", false, 110, TRUE},  {"  42 ", false, 42, TRUE},    {"-5", true, 65531, TRUE},
        {"+7", true, 7, TRUE},      {"-32768", true, 32768, TRUE}, {"32767", true, 32767, TRUE},
        {"32768", true, 0, FALSE},  {"32768", false, 32768, TRUE}, {"65535", false, 65535, TRUE},
        {"65536", false, 0, FALSE}, {"-5", false, 0, FALSE},       {"12ab", false, 0, FALSE},
        {"", false, 0, FALSE},      {"-", true, 0, FALSE},         {"99999999999", false, 0, FALSE},
        {"1 2", false, 0, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(dialog, 103, c.text);
        // Neither TRUE nor FALSE, so a call that left the flag unwritten would be noticed.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, 103, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, 999, &translated, FALSE), 0u);
    EXPECT_EQ(translated, FALSE) << "no such control";
    // The same 16 bits written twice: read as signed they are 65531 - 65536 = -5, read as unsigned
    // 65531.
    SetDlgItemInt(dialog, 103, 65531, TRUE);
    EXPECT_EQ(Text(dialog, 103), "-5");
    SetDlgItemInt(dialog, 103, 65531, FALSE);
    EXPECT_EQ(Text(dialog, 103), "65531");

    CheckDlgButton(dialog, 104, 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 104), 1u);
    CheckDlgButton(dialog, 104, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 104), 0u);
    CheckRadioButton(dialog, 105, 107, 106);
    // Puts the three marks into one number, a digit each: 0, 1, 0 gives 10, so a second mark left
    // behind would show as 110 or 11.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 105) * 100 + IsDlgButtonChecked(dialog, 106) * 10 +
                  IsDlgButtonChecked(dialog, 107),
              10u);
    CheckRadioButton(dialog, 105, 107, 107);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 106) * 10 + IsDlgButtonChecked(dialog, 107), 1u);
    EXPECT_EQ(Rec().commands, std::vector<WORD>{}) << "setting marks clicks nothing";

    // The search skips the label 102, which is no tab stop. Going backwards from the first edit
    // wraps to the last button, 10.
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, 101), FALSE), GetDlgItem(dialog, 103));
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, 101), TRUE), GetDlgItem(dialog, 10));
    // The last radio button wraps to the group's first and does not run on to OK, which opens the
    // next group.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 107), FALSE), GetDlgItem(dialog, 105));
    DestroyWindow(dialog);
}

struct NavCase {
    const char* name;
    int from; // the control that has the focus first
    std::function<void(HWND)> act;
    int focus; // the control that has it then (0: none)
    // The ids AccountProc noted during act, with whatever placing the focus caused left out.
    std::vector<WORD> commands;
    std::pair<int, int> selection; // of the focused edit; {-1, -1} for no edit
};

TEST_F(DialogItemsTest, TheKeyboardFindsItsWayThroughADialogWithEdits) {
    // The keys are captured by value because the function runs later, from the table, when the
    // argument is long gone.
    const auto keys = [](std::vector<int> vks) { return [vks](HWND) { Keys(vks); }; };
    const auto alt = [](int vk) { return [vk](HWND) { AltKey(vk); }; };
    const auto shiftTab = [](HWND) {
        // Shift has to be down before Tab is queued and up after it, or the Tab would move
        // forwards.
        QueueKey(VK_SHIFT, true, false, false);
        Keys({VK_TAB});
        QueueKey(VK_SHIFT, false, false, false);
    };
    // The selections follow from the texts. "Joe" and "110" have three characters, so a full
    // selection is {0, 3}; "hidden" has six. End puts the caret at 3 and Left takes it to 2. The
    // typed S replaces the selected "Joe", which leaves one character and the caret at 1.
    const NavCase cases[] = {
        {"Tab into an edit selects its text", 101, keys({VK_TAB}), 103, {}, {0, 3}},
        {"Tab over the password", 103, keys({VK_TAB}), 109, {}, {0, 6}},
        {"Tab on to the check box", 109, keys({VK_TAB}), 104, {}, {-1, -1}},
        {"Tab into the group, then out", 104, keys({VK_TAB, VK_TAB}), IDOK, {}, {-1, -1}},
        {"Tab from the last round to the first", 10, keys({VK_TAB}), 101, {}, {0, 3}},
        {"Shift+Tab from the first round to the last", 101, shiftTab, 10, {}, {-1, -1}},
        {"arrows in an edit move its caret", 101, keys({VK_END, VK_LEFT}), 101, {}, {2, 2}},
        {"Down in the group clicks the next radio", 105, keys({VK_DOWN}), 106, {106}, {-1, -1}},
        {"Up from the group's first wraps to its last", 105, keys({VK_UP}), 107, {107}, {-1, -1}},
        {"Alt+label goes to the edit after it", 101, alt('P'), 103, {}, {0, 3}},
        {"Alt+letter from an edit clicks the check box", 101, alt('S'), 104, {104}, {-1, -1}},
        {"a letter alone in an edit is typed", 101, keys({'S'}), 101, {}, {1, 1}},
        {"a letter alone on a button is its mnemonic", 104, keys({'G'}), 106, {106}, {-1, -1}},
        // Both end the dialog, which takes the focus with it.
        {"Enter in an edit presses the default button",
         103,
         keys({VK_RETURN}),
         0,
         {IDOK},
         {-1, -1}},
        {"Escape in an edit cancels", 103, keys({VK_ESCAPE}), 0, {IDCANCEL}, {-1, -1}},
        {"WM_NEXTDLGCTL to the next",
         101,
         [](HWND d) { SendMessage(d, WM_NEXTDLGCTL, 0, FALSE); },
         103,
         {},
         {0, 3}},
        {"WM_NEXTDLGCTL to the previous",
         103,
         [](HWND d) { SendMessage(d, WM_NEXTDLGCTL, 1, FALSE); },
         101,
         {},
         {0, 3}},
        {"WM_NEXTDLGCTL to a given control",
         101,
         [](HWND d) { SendMessage(d, WM_NEXTDLGCTL, GetDlgItem(d, 109), TRUE); },
         109,
         {},
         {0, 6}},
        {"a click in an edit selects nothing",
         101,
         [](HWND d) {
             RECT r;
             GetWindowRect(GetDlgItem(d, 103), &r);
             // Just inside the right edge, past the end of "110", so the caret lands after its
             // third character.
             Click(r.right - 3, (r.top + r.bottom) / 2);
         },
         103,
         {},
         {3, 3}},
        {"a click in an edit gives the default back to OK",
         IDCANCEL,
         [](HWND d) {
             RECT r;
             GetWindowRect(GetDlgItem(d, 101), &r);
             // Just inside the left edge, so the caret lands before the first character. The case
             // starts on Cancel, which has taken the default border, so the click must also hand
             // that back.
             Click(r.left + 3, (r.top + r.bottom) / 2);
         },
         101,
         {},
         {0, 0}},
        {"SetFocus into an edit selects nothing",
         101,
         [](HWND d) { SetFocus(GetDlgItem(d, 103)); },
         103,
         {},
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that typed text, marks and the default border do not
        // carry over.
        HWND dialog = Modeless();
        // Moves the focus the way the dialog manager does, selecting an edit's text and shifting
        // the default border. Plain SetFocus does not select, as the last case shows, and the
        // cases would start differently.
        SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, c.from), TRUE);
        PumpDialog(dialog);
        Rec().commands.clear();
        c.act(dialog);
        PumpDialog(dialog);
        HWND focus = GetFocus();
        // When the dialog has ended no window has the focus, and the id asked of handle 0 must
        // come out as 0.
        EXPECT_EQ(GetDlgCtrlID(focus), c.focus);
        EXPECT_EQ(Rec().commands, c.commands);
        if (c.selection.first >= 0) {
            EXPECT_EQ(Selection(focus), c.selection);
        }
        // The default push button's border is on OK unless a push button has the focus.
        if (c.focus != 0) {
            // A focused push button is the default itself. With the focus on 101 the border
            // belongs to OK; with it on 10 it belongs to 10, and OK must have lost it.
            bool onPush = c.focus == IDOK || c.focus == IDCANCEL || c.focus == 10;
            for (int id : {IDOK, IDCANCEL, 10})
                EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & 0x0F,
                          id == (onPush ? c.focus : IDOK) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)
                    << "button " << id;
        }
        DestroyWindow(dialog);
    }
}

TEST_F(DialogItemsTest, NestedThreeDeepEachOwnerIsDisabledWhileItsChildRuns) {
    HWND main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400);
    Rec().owner = main;
    // The first opens the second, the second the third; then each is cancelled in turn.
    win16::harness::AddScriptLine("control 10 click");
    win16::harness::AddScriptLine("control 10 click");
    win16::harness::AddScriptLine("key ESCAPE");
    win16::harness::AddScriptLine("key ESCAPE");
    win16::harness::AddScriptLine("key ESCAPE");
    EXPECT_EQ(DialogBox(kModule, "ACCOUNT", main, AccountProc), IDCANCEL);
    // The words stand for the dialogs from the outermost inwards. With three open only the last is
    // on; once it ends, its owner is on and active while everything further out stays off. No
    // "back in" line follows the last end, because the test and not a dialog opened the first one.
    EXPECT_EQ(Rec().states, (std::vector<std::string>{
                                "end of 3: off off on owner off",
                                "back in 2: off on owner off active",
                                "end of 2: off on owner off",
                                "back in 1: on owner off active",
                                "end of 1: on owner off",
                            }));
    // Both 10s come first: each was noted before its DialogBox call, and the cancels arrive while
    // those calls are still running.
    EXPECT_EQ(Rec().commands, (std::vector<WORD>{10, 10, IDCANCEL, IDCANCEL, IDCANCEL}));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(DialogItemsTest, TheDumpShowsTheDialogsControlsButNoPassword) {
    HWND main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400);
    std::string file = ::testing::TempDir() + "dialog_dump.json";
    // A dump left from an earlier run could otherwise satisfy the checks without a new one being
    // written.
    std::remove(file.c_str());
    // The steps build on one another: the text becomes "Jan", the click brings the focus to the
    // edit, END puts the caret behind the n, and the typed e makes it "Jane" with the caret at 4.
    // The click on 104 then takes the focus and sets its mark.
    win16::harness::AddScriptLine("control 101 settext Jan");
    win16::harness::AddScriptLine("control 101 click");
    win16::harness::AddScriptLine("key END");
    win16::harness::AddScriptLine("type e");
    win16::harness::AddScriptLine("control 104 click");
    // Must come before the Escape, as the dump describes the active dialog and needs it still
    // open.
    win16::harness::AddScriptLine("dump " + file);
    win16::harness::AddScriptLine("key ESCAPE");
    EXPECT_EQ(DialogBox(kModule, "ACCOUNT", main, AccountProc), IDCANCEL);
    std::ifstream in(file);
    std::stringstream dump;
    dump << in.rdbuf();
    std::string json = dump.str();
    EXPECT_NE(json.find("\"caption\":\"Account\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"id\":101,\"class\":\"EDIT\",\"text\":\"Jane\""), std::string::npos)
        << json;
    // The edit has lost the focus to the check box by now, yet its caret position must still be
    // reported.
    EXPECT_NE(json.find("\"selection\":[4,4]"), std::string::npos) << json;
    // Matches the whole entry up to its closing brace, so an extra or missing field fails here,
    // unlike the open-ended searches for the edits.
    EXPECT_NE(json.find("{\"id\":104,\"class\":\"BUTTON\",\"text\":\"&Secure\",\"enabled\":true,"
                        "\"visible\":true,\"focus\":true,\"check\":1}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"id\":109,\"class\":\"EDIT\",\"password\":true"), std::string::npos)
        << json;
    // Searches the entire dump for the password edit's text from the template, so it must not turn
    // up under any other field either.
    EXPECT_EQ(json.find("hidden"), std::string::npos) << "the password stays out: " << json;
}

} // namespace
