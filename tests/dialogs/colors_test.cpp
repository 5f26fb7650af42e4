// The Colours dialog on the program's template, its samples read back pixel by pixel: the
// sliders' scroll codes through the keyboard, the samples' colours as they change, clicks on the
// samples picking areas, the nearest solid colours of a 16-colour display, Defaults, OK and
// Cancel run modally by a script, and the coloured slider shafts.
#include "dialogs/colors.h"

#include "../app/program_window.h"
#include "common/program.h"
#include "common/settings.h"
#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/script.h"
#include "support/test_support.h"
#include "user/window_internal.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;

const DWORD Defaults[5] = {65535, 0, 16711680, 16777215, 65535};

class ColorDialog : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        ShowWindow(MainWindow, SW_SHOWNORMAL);
        RedBrush = CreateSolidBrush(RGB(255, 0, 0));
        GreenBrush = CreateSolidBrush(RGB(0, 255, 0));
        BlueBrush = CreateSolidBrush(RGB(0, 0, 255));
        NoMailIcon = LoadIcon(ProgramInstance, "NOMAIL_ICON");
        MailIcon = LoadIcon(ProgramInstance, "MAIL_ICON");
        for (int i = 0; i < 5; ++i) Settings.ColorList[i] = Defaults[i];
    }
    void TearDown() override {
        if (dialog_ != 0) DestroyWindow(dialog_);
        DeleteObject(RedBrush);
        DeleteObject(GreenBrush);
        DeleteObject(BlueBrush);
        RedBrush = GreenBrush = BlueBrush = 0;
        ProgramWindow::TearDown();
    }

    // The dialog without its own loop, so the test can look at it between steps.
    void Open() {
        dialog_ = CreateDialog(ProgramInstance, "ColorBox", MainWindow, COLORDLGPROC);
        ASSERT_NE(dialog_, 0);
        ShowWindow(dialog_, SW_SHOWNORMAL);
        Pump();
    }
    void Pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
            if (IsWindow(dialog_) && IsDialogMessage(dialog_, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    int Selected() const { return static_cast<int>(SendMessage(Item(111), LB_GETCURSEL, 0, 0)); }
    std::array<int, 3> Thumbs() const {
        return {GetScrollPos(Item(200), SB_CTL), GetScrollPos(Item(201), SB_CTL),
                GetScrollPos(Item(202), SB_CTL)};
    }
    // Picks an area in the list as the user's click does.
    void Pick(int area) {
        ASSERT_EQ(ClickLine(area), TRUE);
        ASSERT_EQ(Selected(), area);
    }
    BOOL ClickLine(int line) {
        LRESULT height = SendMessage(Item(111), LB_GETITEMHEIGHT, 0, 0);
        RECT r;
        GetWindowRect(Item(111), &r);
        Click(r.left + 8,
              r.top + 2 + static_cast<int>(height) * line + static_cast<int>(height) / 2);
        return TRUE;
    }
    void Click(int x, int y, int button = 1) {
        win16::user::QueueMouseMove(x, y);
        win16::user::QueueMouseButton(button, true, x, y);
        win16::user::QueueMouseButton(button, false, x, y);
        Pump();
    }
    // A click at a point of a control's client area.
    void ClickIn(int id, int x, int y, int button = 1) {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(Item(id), &p);
        Click(p.x, p.y, button);
    }
    // Keys to the focused slider of a colour component.
    void Keys(int bar, std::initializer_list<int> keys) {
        SetFocus(Item(bar));
        for (int vk : keys) {
            win16::user::QueueKey(vk, true, false, false);
            win16::user::QueueKey(vk, false, false, false);
        }
        Pump();
    }
    void Thumb(int bar, int position) {
        SendMessage(dialog_, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(position, Item(bar)));
    }
    COLORREF Pixel(int id, int x, int y) const {
        HDC dc = GetDC(Item(id));
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(Item(id), dc);
        return c;
    }
    // The first point of a sample, row by row, that has exactly this colour.
    POINT Find(int id, COLORREF color, int fromRow = 0) const {
        RECT r;
        GetClientRect(Item(id), &r);
        for (int y = fromRow; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                if (Pixel(id, x, y) == color)
                    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        return POINT{-1, -1};
    }
    int Count(int id, COLORREF color) const {
        RECT r;
        GetClientRect(Item(id), &r);
        int n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) n += Pixel(id, x, y) == color;
        return n;
    }

    HWND dialog_ = 0;
};

// A 16-colour display while it lives, the true-colour one again after it, also when a check
// stops the test early.
struct SixteenColours {
    SixteenColours() {
        setenv("POSTLET_COLORS", "16", 1);
        win16::gdi::InitDisplay();
    }
    ~SixteenColours() {
        unsetenv("POSTLET_COLORS");
        win16::gdi::InitDisplay();
    }
};

TEST_F(ColorDialog, OpensOnTheHeaderBackgroundWithItsComponents) {
    Open();
    HWND list = Item(111);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 5);
    const char* names[5] = {"Headers background", "From line text", "Subject line text",
                            "No mail window", "Have mail window"};
    for (int i = 0; i < 5; ++i) {
        char text[40] = "";
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), MakeFarPointer(text));
        EXPECT_STREQ(text, names[i]);
    }
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(HelpTarget, dialog_);
    int low = -1, high = -1;
    GetScrollRange(Item(201), SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
}

// Each row starts the red slider at a value and presses one key on it; the header background
// takes the mixed colour exactly.
TEST_F(ColorDialog, ScrollCodesMoveTheComponentWithinItsRange) {
    struct Row {
        int start, key, expected;
    } rows[] = {
        {250, VK_NEXT, 255},  {10, VK_PRIOR, 0},  {0, VK_LEFT, 0},     {255, VK_RIGHT, 255},
        {100, VK_RIGHT, 101}, {100, VK_LEFT, 99}, {100, VK_NEXT, 116}, {100, VK_PRIOR, 84},
        {100, VK_HOME, 0},    {100, VK_END, 255},
    };
    Open();
    for (const Row& row : rows) {
        Thumb(200, row.start);
        ASSERT_EQ(Thumbs()[0], row.start);
        Keys(200, {row.key});
        EXPECT_EQ(Thumbs()[0], row.expected) << "from " << row.start << " key " << row.key;
        EXPECT_EQ(Settings.ColorList[ColorHeaderBack], RGB(row.expected, 255, 0));
    }
    // The end of a scroll changes nothing.
    SendMessage(dialog_, WM_HSCROLL, SB_ENDSCROLL, MAKELONG(0, Item(200)));
    EXPECT_EQ(Thumbs()[0], 255);
}

TEST_F(ColorDialog, TheSamplesShowEveryChangeAtOnce) {
    Open();
    EXPECT_EQ(Pixel(113, 1, 1), RGB(255, 255, 0));
    EXPECT_EQ(Pixel(114, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(115, 1, 1), RGB(255, 255, 0));
    EXPECT_GT(Count(113, RGB(0, 0, 0)), 10) << "the From line in black";
    EXPECT_GT(Count(113, RGB(0, 0, 255)), 10) << "the Subject line in blue";
    EXPECT_GT(Count(114, RGB(0, 0, 0)), 0) << "the icon on the sample";

    // The background is repainted while the slider moves, without waiting for a paint.
    Thumb(202, 255);
    EXPECT_EQ(Pixel(113, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(Settings.ColorList[ColorHeaderBack], RGB(255, 255, 255));

    Pick(ColorFromText);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{0, 0, 0}));
    Thumb(200, 255);
    EXPECT_EQ(Settings.ColorList[ColorFromText], RGB(255, 0, 0));
    POINT red = Find(113, RGB(255, 0, 0));
    POINT blue = Find(113, RGB(0, 0, 255));
    ASSERT_GE(red.y, 0) << "the From line is written again in red";
    EXPECT_LT(red.y, blue.y) << "above the Subject line";

    Pick(ColorNoMailBack);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{255, 255, 255}));
    Thumb(200, 0);
    Pump();
    EXPECT_EQ(Pixel(114, 1, 1), RGB(0, 255, 255));
    EXPECT_EQ(Settings.ColorList[ColorNoMailBack], RGB(0, 255, 255));
    EXPECT_EQ(NoMailColorChanged, 1);
    EXPECT_EQ(MailColorChanged, 0);
    EXPECT_EQ(Pixel(115, 1, 1), RGB(255, 255, 0));
}

TEST_F(ColorDialog, ClicksInTheSamplesPickTheirAreas) {
    Open();
    POINT from = Find(113, RGB(0, 0, 0));
    POINT subject = Find(113, RGB(0, 0, 255));
    ASSERT_GE(from.y, 0);
    ASSERT_GE(subject.y, 0);
    RECT header;
    GetClientRect(Item(113), &header);

    ClickIn(113, from.x, from.y);
    EXPECT_EQ(Selected(), ColorFromText);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{0, 0, 0}));
    ClickIn(113, subject.x, subject.y, 2);
    EXPECT_EQ(Selected(), ColorSubjectText);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{0, 0, 255}));
    ClickIn(113, 1, header.bottom - 2);
    EXPECT_EQ(Selected(), ColorHeaderBack);
    ClickIn(115, 3, 3, 2);
    EXPECT_EQ(Selected(), ColorMailBack);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{255, 255, 0}));
    ClickIn(114, 3, 3);
    EXPECT_EQ(Selected(), ColorNoMailBack);
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{255, 255, 255}));
}

// On a 16-colour display the text and window colours snap to the colours it shows solid, and
// a step that leaves the nearest colour where it was changes nothing; the header background
// keeps the exact mix.
TEST_F(ColorDialog, ASixteenColourDisplayKeepsSolidColours) {
    SixteenColours display;
    Open();

    Thumb(200, 100);
    EXPECT_EQ(Settings.ColorList[ColorHeaderBack], RGB(100, 255, 0));

    Pick(ColorFromText);
    Thumb(200, 100);
    EXPECT_EQ(Settings.ColorList[ColorFromText], RGB(128, 0, 0));
    EXPECT_GT(Count(113, RGB(128, 0, 0)), 10);

    Pick(ColorNoMailBack);
    Keys(200, {VK_LEFT});
    EXPECT_EQ(Thumbs()[0], 254);
    EXPECT_EQ(Settings.ColorList[ColorNoMailBack], RGB(255, 255, 255));
    EXPECT_EQ(NoMailColorChanged, 0) << "white is still the nearest colour";
    Thumb(201, 0);
    HDC dc = GetDC(Item(114));
    EXPECT_EQ(Settings.ColorList[ColorNoMailBack], GetNearestColor(dc, RGB(254, 0, 255)));
    ReleaseDC(Item(114), dc);
    EXPECT_NE(Settings.ColorList[ColorNoMailBack], RGB(254, 0, 255));
    EXPECT_EQ(NoMailColorChanged, 1);

    DestroyWindow(dialog_);
    dialog_ = 0;
}

TEST_F(ColorDialog, DefaultsPutTheColoursBackAndMarkTheWindowColours) {
    Settings.ColorList[ColorHeaderBack] = RGB(1, 2, 3);
    Settings.ColorList[ColorSubjectText] = RGB(0, 128, 0);
    Settings.ColorList[ColorNoMailBack] = RGB(0, 0, 128);
    Open();
    Pick(ColorSubjectText);
    ClickIn(112, 5, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], Defaults[i]) << i;
    EXPECT_EQ(NoMailColorChanged, 1);
    EXPECT_EQ(MailColorChanged, 0) << "the colour with mail was the default already";
    EXPECT_EQ(Thumbs(), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Pixel(113, 1, 1), RGB(255, 255, 0));
    EXPECT_EQ(Pixel(114, 1, 1), RGB(255, 255, 255));
}

// The dialog as Setup runs it: modal, driven by the script. Cancel after several changes puts
// back all five colours; OK keeps them.
TEST_F(ColorDialog, CancelRestoresAllFiveColoursAndOkKeepsThem) {
    const DWORD start[5] = {RGB(10, 20, 30), RGB(0, 0, 128), RGB(128, 0, 0), RGB(0, 128, 128),
                            RGB(128, 128, 0)};
    for (int i = 0; i < 5; ++i) Settings.ColorList[i] = start[i];
    for (const char* line : {"control 200 click", "control 111 select 2", "control 202 click",
                             "control 112 click", "control 2 click"})
        win16::harness::AddScriptLine(line);
    EXPECT_EQ(DialogBox(ProgramInstance, "ColorBox", MainWindow, COLORDLGPROC), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], start[i]) << i;

    win16::harness::AddScriptLine("control 112 click");
    win16::harness::AddScriptLine("control 1 click");
    EXPECT_EQ(DialogBox(ProgramInstance, "ColorBox", MainWindow, COLORDLGPROC), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], Defaults[i]) << i;
}

// The sliders' shafts in their own colours, the brush aligned to the dialog.
TEST_F(ColorDialog, TheSlidersAreRedGreenAndBlue) {
    Open();
    Pick(ColorSubjectText); // thumbs at 0, 0, 255
    Pump();
    const COLORREF colors[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        RECT r;
        GetClientRect(Item(200 + i), &r);
        int x = i == 2 ? r.right / 3 : 2 * r.right / 3; // away from the thumb
        EXPECT_EQ(Pixel(200 + i, x, r.bottom / 2), colors[i]) << "bar " << i;
    }
    HDC dc = GetDC(Item(201));
    LRESULT brush = SendMessage(dialog_, WM_CTLCOLOR, dc, MAKELONG(Item(201), CTLCOLOR_SCROLLBAR));
    EXPECT_EQ(static_cast<HBRUSH>(brush), GreenBrush);
    POINT origin{0, 0};
    ClientToScreen(dialog_, &origin);
    EXPECT_EQ(GetBrushOrg(dc), static_cast<DWORD>(MAKELONG(origin.x, origin.y)));
    // Other controls get the dialog's default colours, none of the sliders' brushes.
    auto listBrush = static_cast<HBRUSH>(
        SendMessage(dialog_, WM_CTLCOLOR, dc, MAKELONG(Item(111), CTLCOLOR_LISTBOX)));
    for (HBRUSH slider : {RedBrush, GreenBrush, BlueBrush}) EXPECT_NE(listBrush, slider);
    ReleaseDC(Item(201), dc);
}

// F1 through the program's message filter, and the Help button, open the help file on context 2;
// Escape closes the help window and leaves the dialog active again.
TEST_F(ColorDialog, HelpAsksForItsContext) {
    lstrcpyn(
        HelpFile,
        win16::dos::HostToDos(std::filesystem::path(POSTLET_BINARY_DIR) / "POSTLET.HLP").c_str(),
        sizeof(HelpFile));
    JournalRecorder journal;
    HHOOK hook =
        SetWindowsHookEx(WH_MSGFILTER, DIALOGFILTERPROC, ProgramInstance, GetCurrentTask());
    for (const char* line :
         {"key F1", "key ESCAPE", "control 116 click", "key ESCAPE", "control 1 click"})
        win16::harness::AddScriptLine(line);
    EXPECT_EQ(DialogBox(ProgramInstance, "ColorBox", MainWindow, COLORDLGPROC), 1);
    UnhookWindowsHookEx(hook);
    HelpFile[0] = 0;
    EXPECT_TRUE(journal.MessageTexts().empty()) << "the help file has the topic";
    std::vector<std::string> contexts;
    for (const auto& line : journal.lines())
        if (line.find("\"event\":\"help\"") != std::string::npos) contexts.push_back(line);
    ASSERT_EQ(contexts.size(), 2u);
    for (const auto& line : contexts)
        EXPECT_NE(line.find("\"context\":2"), std::string::npos) << line;
}

} // namespace
