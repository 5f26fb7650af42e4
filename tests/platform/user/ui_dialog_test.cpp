// Dialogs from templates: the controls stand where the dialog units of the template's font put
// them and get its font, the dialog sits relative to its owner, WM_INITDIALOG gives the focus to
// the first tab stop; the keyboard interface (Tab order, arrows within a group, mnemonics,
// Enter for the default button that follows the focus, Escape); and DialogBox's modal loop with
// its owner disabled, driven by the script runner, with every message past MSGF_DIALOGBOX.
#include "ui_fixture.h"

#include "harness/script.h"
#include "win16/resource.h"

namespace {

using namespace ui_tests;

constexpr HINSTANCE kDialogModule = 0x3100;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const DLGITEMTEMPLATE16 kItems[] = {
    {"STATIC", kChild | SS_LEFT, 5, 5, 40, 10, 100, "&Name:"},
    {"BUTTON", kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 50, 5, 60, 12, 101, "&First"},
    {"BUTTON", kChild | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 5, 25, 50, 12, 102, "Radio &A"},
    {"BUTTON", kChild | BS_AUTORADIOBUTTON, 5, 37, 50, 12, 103, "Radio &B"},
    {"BUTTON", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 100, 60, 50, 14, IDOK, "OK"},
    {"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 40, 60, 50, 14, IDCANCEL, "Cancel"},
};
const DLGTEMPLATE16 kTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 10,
                                 10,
                                 160,
                                 80,
                                 "Test dialog",
                                 8,
                                 "Helv",
                                 kItems,
                                 6};

const DLGITEMTEMPLATE16 kBadItems[] = {
    {"NOSUCHCLASS", kChild, 5, 5, 40, 10, 100, "x"},
};
const DLGTEMPLATE16 kBadTemplate = {
    WS_POPUP | WS_CAPTION, 0, 0, 50, 50, "Bad", 0, nullptr, kBadItems, 1};

const Win16Resource kResources[] = {
    {RT_DIALOG, "TESTDLG", &kTemplate, sizeof kTemplate},
    {RT_DIALOG, "BADDLG", &kBadTemplate, sizeof kBadTemplate},
    {0, nullptr, nullptr, 0},
};

struct DialogLog {
    std::vector<WORD> commands;
    HWND initFocus = 0;
    LPARAM initParam = 0;
    int endOnCommand = -1; // the id whose WM_COMMAND ends a modal dialog with `result`
    int result = 0;
    bool endAtInit = false;
    bool ownerEnabledAtCommand = true;
    HWND owner = 0;
};

DialogLog& Dlg() {
    static DialogLog log;
    return log;
}

BOOL CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Dlg().initFocus = wParam;
        Dlg().initParam = lParam;
        if (Dlg().endAtInit) EndDialog(dialog, 7);
        return TRUE;
    case WM_COMMAND:
        Dlg().commands.push_back(wParam);
        if (Dlg().owner != 0) Dlg().ownerEnabledAtCommand = IsWindowEnabled(Dlg().owner);
        if (static_cast<int>(wParam) == Dlg().endOnCommand) EndDialog(dialog, Dlg().result);
        return TRUE;
    default: return FALSE;
    }
}

class DialogTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterResources(kDialogModule, kResources);
        Dlg() = DialogLog{};
    }
};

int Average(HDC dc) {
    DWORD extent = GetTextExtent(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
    return (LOWORD(extent) / 26 + 1) / 2;
}

int Round(int value, int base, int units) {
    return (value * base + units / 2) / units;
}

TEST_F(DialogTest, ControlsStandWhereTheTemplatesDialogUnitsPutThem) {
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND dialog = CreateDialogParam(kDialogModule, "TestDlg", owner, TestDialogProc, 1234);
    ASSERT_NE(dialog, 0);
    auto font = static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, 0) << "DS_SETFONT makes the template's font";
    HDC dc = GetDC(dialog);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int baseX = Average(dc), baseY = tm.tmHeight;
    EXPECT_EQ(tm.tmWeight, FW_BOLD) << "Windows 3.1 makes dialog fonts bold";
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    ASSERT_GT(baseX, 0);

    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, Round(160, baseX, 4));
    EXPECT_EQ(client.bottom, Round(80, baseY, 8));
    // The template's position is from the owner's client origin.
    RECT window;
    GetWindowRect(dialog, &window);
    POINT ownerOrigin{0, 0};
    ClientToScreen(owner, &ownerOrigin);
    EXPECT_EQ(window.left, ownerOrigin.x + Round(10, baseX, 4));
    EXPECT_EQ(window.top, ownerOrigin.y + Round(10, baseY, 8));

    for (const auto& item : kItems) {
        SCOPED_TRACE(item.text);
        HWND control = GetDlgItem(dialog, item.id == 100 ? 100 : item.id);
        ASSERT_NE(control, 0);
        RECT r;
        GetWindowRect(control, &r);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(r.left - origin.x, Round(item.x, baseX, 4));
        EXPECT_EQ(r.top - origin.y, Round(item.y, baseY, 8));
        EXPECT_EQ(r.right - origin.x, Round(item.x + item.cx, baseX, 4));
        EXPECT_EQ(r.bottom - origin.y, Round(item.y + item.cy, baseY, 8));
        EXPECT_EQ(static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)), font);
        EXPECT_EQ(GetDlgCtrlID(control), item.id);
    }
    RECT units{4, 8, 8, 16};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.left, baseX);
    EXPECT_EQ(units.bottom, 2 * baseY);

    EXPECT_EQ(Dlg().initParam, 1234);
    EXPECT_EQ(Dlg().initFocus, GetDlgItem(dialog, 101)) << "the first WS_TABSTOP control";
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";

    SetDlgItemText(dialog, 101, "&Changed");
    char text[6];
    EXPECT_EQ(GetDlgItemText(dialog, 101, text, sizeof text), 5);
    EXPECT_STREQ(text, "&Chan");
    EXPECT_EQ(SendDlgItemMessage(dialog, 999, BM_GETCHECK, 0, 0), 0);
    DestroyWindow(dialog);
}

TEST_F(DialogTest, TheKeyboardMovesThroughTheDialog) {
    HWND dialog = CreateDialog(kDialogModule, "TESTDLG", 0, TestDialogProc);
    ASSERT_NE(dialog, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    PumpDialog(dialog);
    HWND check = GetDlgItem(dialog, 101), radioA = GetDlgItem(dialog, 102),
         radioB = GetDlgItem(dialog, 103), ok = GetDlgItem(dialog, IDOK),
         cancel = GetDlgItem(dialog, IDCANCEL);
    ASSERT_EQ(GetFocus(), check);

    // Tab visits the tab stops in template order; Radio B is no tab stop.
    std::vector<HWND> visited;
    for (int i = 0; i < 4; ++i) {
        Keys({VK_TAB});
        PumpDialog(dialog);
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, (std::vector<HWND>{radioA, ok, cancel, check}));
    QueueKey(VK_SHIFT, true, false, false);
    Keys({VK_TAB});
    QueueKey(VK_SHIFT, false, false, false);
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), cancel);

    // The default push button follows the focus and goes back to OK when it leaves.
    EXPECT_EQ(GetWindowLong(cancel, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
    Keys({VK_RETURN});
    PumpDialog(dialog);
    Keys({VK_TAB, VK_TAB, VK_DOWN});
    PumpDialog(dialog);
    EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(cancel, GWL_STYLE) & 0x0F, BS_PUSHBUTTON);

    // An arrow within the group moves to Radio B and clicks it; the other loses its dot.
    EXPECT_EQ(GetFocus(), radioB);
    EXPECT_EQ(SendMessage(radioB, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(radioA, BM_GETCHECK, 0, 0), 0);
    Keys({VK_UP});
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), radioA);
    EXPECT_EQ(SendMessage(radioA, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(radioB, BM_GETCHECK, 0, 0), 0);

    // Mnemonics: with Alt, and alone where the focus wants no characters; a label's mnemonic
    // moves to the control after it.
    AltKey('F');
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    Keys({'B'});
    PumpDialog(dialog);
    EXPECT_EQ(SendMessage(radioB, BM_GETCHECK, 0, 0), 1);
    Keys({VK_SPACE}); // Space clicks the focused button
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), radioB);
    AltKey('N');
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), check);
    Keys({VK_SPACE});
    PumpDialog(dialog);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);

    // Enter presses the default button (OK, the focus being on no push button), Escape Cancel.
    Keys({VK_RETURN, VK_ESCAPE});
    PumpDialog(dialog);
    EXPECT_EQ(Dlg().commands,
              (std::vector<WORD>{IDCANCEL, 103, 102, 101, 103, 103, 101, IDOK, IDCANCEL}));

    // DM_SETDEFID makes another button the default, for Enter and for its look.
    SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    EXPECT_EQ(GetWindowLong(cancel, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
    Dlg().commands.clear();
    Keys({VK_RETURN});
    PumpDialog(dialog);
    EXPECT_EQ(Dlg().commands, (std::vector<WORD>{IDCANCEL}));
    // A disabled default button is not pressed by Enter.
    EnableWindow(cancel, FALSE);
    Dlg().commands.clear();
    Keys({VK_RETURN});
    PumpDialog(dialog);
    EXPECT_TRUE(Dlg().commands.empty());
    DestroyWindow(dialog);
}

std::vector<int>& FilterCodes() {
    static std::vector<int> codes;
    return codes;
}

LRESULT CALLBACK RecordFilter(int code, WPARAM, LPARAM) {
    FilterCodes().push_back(code);
    return 0;
}

TEST_F(DialogTest, DialogBoxRunsItsOwnLoopWithTheOwnerDisabled) {
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Dlg().owner = owner;
    Dlg().endOnCommand = IDOK;
    Dlg().result = 42;
    FilterCodes().clear();
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, RecordFilter, kInstance, GetCurrentTask());
    win16::harness::AddScriptLine("control 101 click");
    win16::harness::AddScriptLine("control 1 click");
    EXPECT_EQ(DialogBox(kDialogModule, "TESTDLG", owner, TestDialogProc), 42);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(Dlg().commands, (std::vector<WORD>{101, IDOK}));
    EXPECT_FALSE(Dlg().ownerEnabledAtCommand) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner) << "activation returns to the owner";
    EXPECT_EQ(FindWindow("#32770", "Test dialog"), 0) << "the dialog is destroyed";
    ASSERT_FALSE(FilterCodes().empty());
    for (int code : FilterCodes()) EXPECT_EQ(code, MSGF_DIALOGBOX);

    // Escape by the script's key, and Close on the system menu, both cancel.
    Dlg() = DialogLog{};
    Dlg().endOnCommand = IDCANCEL;
    win16::harness::AddScriptLine("key ESCAPE");
    EXPECT_EQ(DialogBox(kDialogModule, "TESTDLG", owner, TestDialogProc), 0);
    Dlg() = DialogLog{};
    Dlg().endOnCommand = IDCANCEL;
    win16::harness::AddScriptLine("key ALT+F4");
    EXPECT_EQ(DialogBox(kDialogModule, "TESTDLG", owner, TestDialogProc), 0);
    EXPECT_EQ(Dlg().commands, (std::vector<WORD>{IDCANCEL}));
}

TEST_F(DialogTest, ADialogEndedAtItsStartAndTemplatesThatCannotBeMade) {
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Dlg().endAtInit = true;
    EXPECT_EQ(DialogBox(kDialogModule, "TESTDLG", owner, TestDialogProc), 7);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindow("#32770", nullptr), 0);

    EXPECT_EQ(DialogBox(kDialogModule, "NOSUCH", owner, TestDialogProc), -1);
    EXPECT_EQ(CreateDialog(kDialogModule, "BADDLG", owner, TestDialogProc), 0);
    EXPECT_EQ(FindWindow("#32770", nullptr), 0) << "a dialog whose control fails goes";
}

} // namespace
