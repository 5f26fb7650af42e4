// The drop-down list COMBOBOX through the real input path: dropping the list by the mouse, F4
// and Alt+Down, choosing a line by a click, a drag or the keys, closing it unchanged, and what
// the parent hears of each, in order; the field keeps its font's height while the template's
// height goes to the list; the CB_ messages reach the list's lines.
#include "ui_fixture.h"

#include "harness/clock.h"

#include <functional>
#include <string>

namespace {

using namespace ui_tests;

constexpr int kComboId = 60;

class ComboBoxTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 250);
        // The height of 100 covers the field and the dropped list together; WS_VSCROLL is asked
        // for here but ends up at the list, not at the field.
        combo =
            CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10,
                         10, 120, 100, parent, static_cast<HMENU>(kComboId), kInstance, nullptr);
        ASSERT_NE(combo, 0);
        for (const char* s : {"[-a-]", "[-c-]", "[-q-]", "[-z-]"})
            SendMessage(combo, CB_ADDSTRING, 0, POINTER_LPARAM(s));
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        UpdateWindow(parent);
        Pump();
        // Cleared last, after the pump, so that messages from creating and filling the box are not
        // taken for answers to a test's input.
        Log().clear();
    }

    POINT Middle() {
        RECT r;
        GetWindowRect(combo, &r);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                     static_cast<int16_t>((r.top + r.bottom) / 2)};
    }
    // The middle of a line of the dropped list: below the field, one line a row.
    POINT DroppedLine(int index) {
        RECT field;
        GetWindowRect(combo, &field);
        int height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
        return POINT{static_cast<int16_t>(field.left + 20),
                     static_cast<int16_t>(field.bottom + 1 + index * height + height / 2)};
    }
    std::vector<int> Notifications() {
        std::vector<int> codes;
        // WM_COMMAND packs the control's handle in the low word of lParam and the code in the high
        // word; the cast to a signed 16-bit value keeps negative codes negative.
        for (const auto& r : Only(parent, WM_COMMAND))
            if (LOWORD(r.lParam) == combo) codes.push_back(static_cast<int16_t>(HIWORD(r.lParam)));
        return codes;
    }
    std::string Text() {
        char buffer[32];
        GetWindowText(combo, buffer, sizeof buffer);
        return buffer;
    }

    HWND parent = 0;
    HWND combo = 0;
};

struct ComboCase {
    const char* name;
    std::function<void(ComboBoxTest&)> input;
    std::vector<int> told;
    int selection;
    bool dropped;
};

TEST_F(ComboBoxTest, TheListDropsAndChoosesByMouseAndKeysAndIsToldInOrder) {
    const ComboCase cases[] = {
        {"a click drops the list",
         [](ComboBoxTest& t) {
             POINT p = t.Middle();
             Click(p.x, p.y);
         },
         {CBN_DROPDOWN},
         1,
         true},
        {"a click on a line chooses it and closes the list",
         [](ComboBoxTest& t) {
             POINT p = t.Middle(), line = t.DroppedLine(3);
             Click(p.x, p.y);
             Click(line.x, line.y);
         },
         {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE},
         3,
         false},
        {"a click on the line that was chosen tells no change",
         [](ComboBoxTest& t) {
             POINT p = t.Middle(), line = t.DroppedLine(1);
             Click(p.x, p.y);
             Click(line.x, line.y);
         },
         {CBN_DROPDOWN, CBN_CLOSEUP},
         1,
         false},
        {"a drag from the field to a line chooses it at the release",
         [](ComboBoxTest& t) {
             POINT p = t.Middle(), line = t.DroppedLine(2);
             Drag(p.x, p.y, line.x, line.y);
         },
         {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE},
         2,
         false},
        {"a click beside the list closes it unchanged",
         [](ComboBoxTest& t) {
             POINT p = t.Middle();
             Click(p.x, p.y);
             // The field is 120 wide, so 200 to the right of its middle is 140 past its edge and
             // clear of the list, which is as wide.
             Click(p.x + 200, p.y + 100);
         },
         {CBN_DROPDOWN, CBN_CLOSEUP},
         1,
         false},
        {"Down on the closed field selects the next line",
         [](ComboBoxTest&) { Keys({VK_DOWN}); },
         {CBN_SELCHANGE},
         2,
         false},
        {"Right moves as Down", [](ComboBoxTest&) { Keys({VK_RIGHT}); }, {CBN_SELCHANGE}, 2, false},
        {"Home", [](ComboBoxTest&) { Keys({VK_HOME}); }, {CBN_SELCHANGE}, 0, false},
        {"F4 drops, Down moves within, Enter closes",
         [](ComboBoxTest&) {
             // Here the change is told before the close, the reverse of a click, because Down
             // moves the selection while the list is open; Enter only closes it.
             Keys({VK_F4, VK_DOWN, VK_RETURN});
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP},
         2,
         false},
        {"Alt+Down drops, Escape closes",
         [](ComboBoxTest&) {
             AltKey(VK_DOWN);
             Keys({VK_ESCAPE});
         },
         {CBN_DROPDOWN, CBN_CLOSEUP},
         1,
         false},
        {"Alt+Up closes what Alt+Down dropped",
         [](ComboBoxTest&) {
             AltKey(VK_DOWN);
             AltKey(VK_UP);
         },
         {CBN_DROPDOWN, CBN_CLOSEUP},
         1,
         false},
        {"a character selects the next line that begins with it",
         [](ComboBoxTest&) { win16::user::QueueChar('[', false); },
         {CBN_SELCHANGE},
         2,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one box and the first leaves its list open, so it is closed before the
        // selection is reset.
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        SetFocus(combo);
        Pump();
        // Keeps a click on the same spot as the previous case's a second away from it, so the two
        // do not pass for a double click.
        win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + 1000);
        Log().clear();
        c.input(*this);
        Pump();
        EXPECT_EQ(Notifications(), c.told);
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), c.selection);
        EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropped);
        EXPECT_EQ(GetCapture() != 0, c.dropped) << "the dropped list holds the mouse";
        EXPECT_EQ(GetFocus(), combo);
    }
}

TEST_F(ComboBoxTest, TheFieldTakesItsFontsHeightAndTheListTheRest) {
    RECT field;
    GetWindowRect(combo, &field);
    int height = field.bottom - field.top;
    EXPECT_LT(height, 40) << "the field, not the template's 100";
    EXPECT_FALSE(GetWindowLong(combo, GWL_STYLE) & WS_VSCROLL) << "the scroll bar is the list's";
    RECT dropped{};
    // The rectangle can be asked for while the list is closed. It spans field and list, so the
    // list gets 100 less the field's height.
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, POINTER_LPARAM(&dropped)), CB_OKAY);
    EXPECT_EQ(dropped.top, field.top);
    EXPECT_EQ(dropped.bottom - dropped.top, 100)
        << "the field and the list end where the template ended";
    EXPECT_EQ(Text(), "[-c-]") << "WM_GETTEXT answers the selected line";
    EXPECT_EQ(GetWindowTextLength(combo), 5);

    // The dropped list is a popup below the field, the same width, that the journal leaves out.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = 0;
    // The list is no child of the parent but a top-level window, so it is found as the visible one
    // that is not the parent.
    for (HWND h : win16::user::TopLevelWindows())
        if (IsWindowVisible(h) && h != parent) list = h;
    ASSERT_NE(list, 0);
    RECT r;
    GetWindowRect(list, &r);
    EXPECT_EQ(r.left, field.left);
    EXPECT_EQ(r.top, field.bottom);
    EXPECT_EQ(r.right, field.right);
    EXPECT_EQ(r.bottom, dropped.bottom);
    EXPECT_EQ(GetActiveWindow(), parent) << "dropping activates nothing";
    EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS)
        << "a dropped list takes Enter and Escape from the dialog";
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);

    // The CB_ messages are the list's.
    Log().clear();
    char buffer[16];
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 2, POINTER_LPARAM(buffer)), 5);
    EXPECT_STREQ(buffer, "[-q-]");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), 5);
    // A start of -1 searches from the first line, and a beginning of the text is enough to match.
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), POINTER_LPARAM("[-z")), 3);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), POINTER_LPARAM("[-a")),
              0);
    EXPECT_EQ(Text(), "[-a-]");
    // Returns the number of lines left, 3 of 4. The deleted line was the selected one, so no
    // selection remains and the text becomes empty.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(static_cast<int16_t>(SendMessage(combo, CB_GETCURSEL, 0, 0)), CB_ERR);
    EXPECT_EQ(Text(), "");
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    // The log was cleared before the CB_ messages, so this covers the selecting, deleting and
    // emptying above.
    EXPECT_TRUE(Notifications().empty()) << "nothing the program does is told";
}

} // namespace
