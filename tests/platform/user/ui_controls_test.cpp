// The BUTTON and STATIC classes: a click is BN_CLICKED in WM_COMMAND with the Win16 packing and
// only when the press ends on the button (which holds the mouse meanwhile); Space clicks too;
// automatic check boxes and radio buttons keep their marks, the BM_ messages read and set the
// state; an owner-drawn button asks its parent with WM_DRAWITEM; a static asks its parent for
// its colours with WM_CTLCOLOR and paints its text with them.
#include "ui_fixture.h"

#include "gdi/surface.h"
#include "user/control_data.h"

namespace {

using namespace ui_tests;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// For a child window CreateWindow takes the control's id in the menu argument, hence the cast.
// WS_VISIBLE is always added, so a test that needs a hidden control must call CreateWindow itself.
HWND Control(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy,
             HWND parent, int id) {
    return CreateWindow(cls, text, kChild | style, x, y, cx, cy, parent, static_cast<HMENU>(id),
                        kInstance, nullptr);
}

// Gives a button the focus and presses Space on it, through the input queue.
void ClickButtonThroughSpace(HWND button) {
    // Key messages go to the window with the focus, so this has to come before the keys are
    // queued.
    SetFocus(button);
    QueueKey(VK_SPACE, true, false, false);
    QueueKey(VK_SPACE, false, false, false);
    MSG m;
    // PeekMessage ends the loop when the queue is empty, where GetMessage would wait for more. The
    // messages go straight to DispatchMessage with no dialog handling between, so the button
    // itself sees the Space.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

TEST_F(UiTest, AButtonClicksWhenThePressEndsOnIt) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND button = Control("BUTTON", "&Push", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, parent, 7);
    ASSERT_NE(button, 0);
    Pump();
    // The middle of the button: 10 + 80 / 2 = 50 and 10 + 24 / 2 = 22 in the parent's client area.
    // Queued mouse input is in screen coordinates, so the point is converted.
    POINT p{50, 22};
    ClientToScreen(parent, &p);
    // Drops what creating and painting the windows logged, so that the counts below cover the
    // click alone.
    Log().clear();
    QueueMouseMove(p.x, p.y);
    QueueMouseButton(1, true, p.x, p.y);
    Pump();
    EXPECT_EQ(GetCapture(), button) << "the button holds the mouse while it is down";
    // Bit 0x0004 of the button's state is the pushed look; the mask leaves out the focus bit,
    // which is checked on its own after the release.
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & 0x0004, 0x0004) << "drawn pushed";
    EXPECT_EQ(GetFocus(), button);
    QueueMouseButton(1, false, p.x, p.y);
    Pump();
    auto commands = Only(parent, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 7);
    // The id travels alone in wParam, while lParam carries the button's handle in its low word and
    // the notification code in its high word.
    EXPECT_EQ(LOWORD(commands[0].lParam), button);
    EXPECT_EQ(HIWORD(commands[0].lParam), BN_CLICKED);
    EXPECT_EQ(GetCapture(), 0);
    // Compared without a mask: pushed bit and check bits must all be clear, with just the focus
    // bit 0x0008 left.
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), 0x0008) << "focused, not pushed";

    // Pressed on it and released beside it: no click.
    Log().clear();
    // The release is at x = 50 + 150 = 200 in the parent, well past the button's right edge at 90.
    // The button still hears it because it holds the mouse, and must then decide against a click.
    Drag(p.x, p.y, p.x + 150, p.y);
    Pump();
    EXPECT_TRUE(Only(parent, WM_COMMAND).empty());
    // Space is a click, by its release.
    QueueKey(VK_SPACE, true, false, false);
    // The focus is still on the button from the earlier press, so no SetFocus is needed. Pumping
    // between the two keys shows that the press alone sends nothing.
    Pump();
    EXPECT_TRUE(Only(parent, WM_COMMAND).empty());
    QueueKey(VK_SPACE, false, false, false);
    Pump();
    EXPECT_EQ(Only(parent, WM_COMMAND).size(), 1u);

    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // A dialog moves the default border by changing this style, and it tells the two kinds of push
    // button apart by the WM_GETDLGCODE answer, so the answer must follow the new style.
    SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

// The length of checks is also the number of clicks a case gets.
struct MarkCase {
    const char* name;
    DWORD style;
    std::vector<int> checks; // BM_GETCHECK after each click
};

// A frame made before a button lies above it; it is transparent to the mouse, so the button
// beneath gets the click, and a point on the frame alone goes to the parent.
TEST_F(UiTest, AFrameOverAButtonLetsTheClickThrough) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    // The frame covers 8 to 92 across and 8 to 36 down, the button 10 to 90 and 10 to 34. The
    // point (50, 22) therefore lies in both, and (9, 9) in the frame alone.
    HWND frame = Control("STATIC", "", SS_BLACKFRAME, 8, 8, 84, 28, parent, 100);
    HWND button = Control("BUTTON", "&Push", BS_PUSHBUTTON, 10, 10, 80, 24, parent, 7);
    ASSERT_NE(frame, 0);
    Pump();
    POINT inside{50, 22}, onFrame{9, 9};
    ClientToScreen(parent, &inside);
    ClientToScreen(parent, &onFrame);
    // Hit testing has to pass over the frame in both cases; the difference is only what lies
    // beneath it.
    EXPECT_EQ(WindowFromPoint(inside), button);
    EXPECT_EQ(WindowFromPoint(onFrame), parent);
    Log().clear();
    QueueMouseMove(inside.x, inside.y);
    QueueMouseButton(1, true, inside.x, inside.y);
    QueueMouseButton(1, false, inside.x, inside.y);
    Pump();
    auto commands = Only(parent, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 7);
}

TEST_F(UiTest, CheckBoxesAndRadioButtonsKeepTheirMarks) {
    // The automatic styles advance by themselves: 0 to 1 and back for a check box, 0, 1, 2 and
    // round again for three states, while a radio button that is already marked stays at 1.
    // BS_CHECKBOX stays at 0 because nothing here answers its click with BM_SETCHECK.
    static const MarkCase cases[] = {
        {"automatic check box", BS_AUTOCHECKBOX, {1, 0, 1}},
        {"plain check box: the program sets the mark", BS_CHECKBOX, {0, 0, 0}},
        {"automatic three-state box", BS_AUTO3STATE, {1, 2, 0}},
        {"automatic radio button", BS_AUTORADIOBUTTON, {1, 1, 1}},
    };
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // WS_GROUP makes the button start a group of its own, so marking it concerns no other
        // control.
        HWND button = Control("BUTTON", "Mark", c.style | WS_GROUP, 10, 10, 100, 16, parent, 9);
        std::vector<int> checks;
        for (size_t i = 0; i < c.checks.size(); ++i) {
            ClickButtonThroughSpace(button);
            checks.push_back(static_cast<int>(SendMessage(button, BM_GETCHECK, 0, 0)));
        }
        EXPECT_EQ(checks, c.checks);
        // The next case puts its button at the same place with the same id, and the radio buttons
        // after the loop must find no leftover sibling.
        DestroyWindow(button);
    }
    // An automatic radio button takes the dot from the others of its group, not beyond it.
    HWND a = Control("BUTTON", "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 60, 16, parent, 11);
    // Without WS_GROUP this button belongs to the group that a opened; the WS_GROUP on the next
    // one closes that group.
    HWND b = Control("BUTTON", "B", BS_AUTORADIOBUTTON, 10, 30, 60, 16, parent, 12);
    HWND other = Control("BUTTON", "C", BS_AUTORADIOBUTTON | WS_GROUP, 10, 50, 60, 16, parent, 13);
    // BM_SETCHECK marks the one button it is sent to, so a and other can both start out marked.
    // The click on b must then clear a and leave other alone.
    SendMessage(a, BM_SETCHECK, 1, 0);
    SendMessage(other, BM_SETCHECK, 1, 0);
    ClickButtonThroughSpace(b);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    // The state combines the check in its low two bits with the pushed bit: 1 + 4 = 5. The mask
    // drops the focus bit that the Space click left behind.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0007, 0x0005);
}

// Function-local, so it is made at first use and kept for the whole run; entries from one test are
// still there in the next unless cleared.
std::vector<DRAWITEMSTRUCT>& Drawn() {
    static std::vector<DRAWITEMSTRUCT> drawn;
    return drawn;
}

bool RecordDrawItem(HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
    if (m != WM_DRAWITEM) return false;
    // lParam points at a structure belonging to the sender, which need not last beyond the
    // message, so the contents are copied rather than the pointer kept.
    Drawn().push_back(*LPARAM_POINTER(DRAWITEMSTRUCT, l));
    // The reply to WM_DRAWITEM goes out through r, while the function's own return value says that
    // the message has been dealt with.
    r = TRUE;
    return true;
}

TEST_F(UiTest, AnOwnerDrawnButtonAsksItsParentToDrawIt) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    // Set before the button is made, so that its very first painting is recorded too.
    Override() = RecordDrawItem;
    Drawn().clear();
    HWND button = Control("BUTTON", "", BS_OWNERDRAW, 20, 20, 40, 30, parent, 15);
    UpdateWindow(parent);
    Pump();
    ASSERT_FALSE(Drawn().empty());
    const DRAWITEMSTRUCT& first = Drawn().front();
    EXPECT_EQ(first.CtlType, ODT_BUTTON);
    EXPECT_EQ(first.CtlID, 15);
    EXPECT_EQ(first.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(first.hwndItem, button);
    // The rectangle is in the button's own client coordinates: 40 and 30 are its size, whereas in
    // the parent's coordinates the edges would be 60 and 50.
    EXPECT_EQ(first.rcItem.right, 40);
    EXPECT_EQ(first.rcItem.bottom, 30);

    // This empties the vector that first refers into, so first must not be read from here on.
    Drawn().clear();
    SendMessage(button, BM_SETSTATE, TRUE, 0);
    // Nothing is pumped after BM_SETSTATE, so the button has to ask its parent at once and not
    // wait for a WM_PAINT.
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0].itemAction, ODA_SELECT);
    EXPECT_EQ(Drawn()[0].itemState & ODS_SELECTED, ODS_SELECTED);
}

bool ColourStatics(HWND, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
    // The high word of lParam tells the kind of control asking. Other kinds are declined, so they
    // keep their usual colours.
    if (m != WM_CTLCOLOR || HIWORD(l) != CTLCOLOR_STATIC) return false;
    // The static fills its background with this brush after the function has returned, so it
    // cannot be deleted here; it is made once and handed out again on each call.
    static HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // wParam is the device context the static will paint with, so a text colour set on it now
    // applies to the text drawn later.
    SetTextColor(w, RGB(255, 0, 0));
    r = yellow;
    return true;
}

TEST_F(UiTest, AStaticTakesItsColoursFromItsParent) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Override() = ColourStatics;
    HWND label = Control("STATIC", "WWWW", SS_LEFT, 10, 10, 100, 20, parent, 0xFFFF);
    UpdateWindow(parent);
    Pump();
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    win16::user::Window* top = win16::user::FindWindowRecord(parent);
    win16::user::Window* w = win16::user::FindWindowRecord(label);
    // The surface covers the whole top-level window, caption and border included. The control's
    // screen position minus the window's corner gives its place in the surface.
    int ox = w->client.left - top->window.left, oy = w->client.top - top->window.top;
    int yellow = 0, red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) {
            // The surface keeps red in the high byte of the three and blue in the low one, the
            // reverse of a COLORREF: RGB(255, 0, 0) is 0x000000FF there and 0x00FF0000 here.
            uint32_t p = top->surface->At(ox + x, oy + y);
            yellow += p == 0x00FFFF00;
            red += p == 0x00FF0000;
        }
    // The label has 100 x 20 = 2000 pixels. Asking for more than half leaves room for the text and
    // holds whatever the exact glyph shapes are.
    EXPECT_GT(yellow, 1000) << "the parent's brush fills the background";
    EXPECT_GT(red, 10) << "the text has the parent's colour";

    // A black frame is a frame only; a static lets the mouse through to its parent.
    HWND frame = Control("STATIC", "", SS_BLACKFRAME, 150, 10, 30, 30, parent, 0xFFFF);
    UpdateWindow(parent);
    win16::user::Window* f = win16::user::FindWindowRecord(frame);
    int fx = f->client.left - top->window.left, fy = f->client.top - top->window.top;
    EXPECT_EQ(top->surface->At(fx, fy), 0u);
    // The pixel at 15 of 30 is the middle of the frame. It must still show the parent's white and
    // not the yellow brush, since the frame style fills nothing.
    EXPECT_EQ(top->surface->At(fx + 15, fy + 15), 0x00FFFFFFu);
    // HTTRANSPARENT is -1. The cast reads the low word as signed, so a result of 0xFFFF compares
    // equal as well.
    EXPECT_EQ(static_cast<int16_t>(SendMessage(frame, WM_NCHITTEST, 0, 0)), HTTRANSPARENT);

    // An icon static takes the icon's size.
    HWND icon = Control("STATIC", "", SS_ICON, 200, 10, 10, 10, parent, 0xFFFF);
    HICON hand = LoadIcon(0, IDI_HAND);
    ASSERT_NE(hand, 0);
    // The control was made 10 x 10, so the client size read below can only match the system's icon
    // size if setting the icon resized it.
    SendMessage(icon, STM_SETICON, hand, 0);
    EXPECT_EQ(static_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0)), hand);
    RECT r;
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYICON));
}

// What a control class keeps with its window: one record per window, found by its type, the same
// record on every later message, and destroyed with the window.
struct Tally final : win16::user::WindowData {
    int value = 0;
    // Points at a flag owned by the test, which must outlive the window; null means that nobody is
    // watching.
    bool* gone = nullptr;
    ~Tally() override {
        if (gone != nullptr) *gone = true;
    }
};
// Empty on purpose: only its type matters, to show that a lookup for one type does not return a
// record of another.
struct OtherRecord final : win16::user::WindowData {};

TEST_F(UiTest, AControlKeepsItsRecordWithItsWindow) {
    using win16::user::ControlDataOf;
    using win16::user::FindControlData;
    HWND first = Make(WS_OVERLAPPEDWINDOW, 10, 10, 100, 80);
    HWND second = Make(WS_OVERLAPPEDWINDOW, 10, 10, 100, 80);
    EXPECT_EQ(FindControlData<Tally>(first), nullptr) << "made only when a message asks for it";

    bool gone = false;
    // The first call for a type makes the record and later ones return the same object, which the
    // address comparison below confirms. The reference is good only until the window is destroyed.
    Tally& made = ControlDataOf<Tally>(*win16::user::FindWindowRecord(first));
    made.value = 3;
    made.gone = &gone;
    EXPECT_EQ(&ControlDataOf<Tally>(*win16::user::FindWindowRecord(first)), &made);
    EXPECT_EQ(FindControlData<Tally>(second), nullptr) << "each window has its own";
    EXPECT_EQ(FindControlData<OtherRecord>(first), nullptr) << "another class's record is not it";
    EXPECT_EQ(FindControlData<Tally>(0), nullptr);

    DestroyWindow(first);
    // The flag lives in the test and not in the record, so it can still be read after the record
    // is gone.
    EXPECT_TRUE(gone);
    EXPECT_EQ(FindControlData<Tally>(first), nullptr);
}

// The columns of a control's area (in its top-level window's surface) that hold a pixel of
// `colour`: the first and the last, or -1 when none does.
std::pair<int, int> ColumnsOf(HWND control, uint32_t colour) {
    win16::user::Window* w = win16::user::FindWindowRecord(control);
    // Going up to the top-level window lets this work for a control at any depth, since the pixels
    // are in that window's surface.
    win16::user::Window& top = win16::user::TopLevelOf(*w);
    int ox = w->client.left - top.window.left, oy = w->client.top - top.window.top;
    int first = -1, last = -1;
    // Columns are the outer loop and run from left to right, so the first match is the leftmost
    // column and the latest match the rightmost. Both are counted from the control's own left
    // edge.
    for (int x = 0; x < w->client.right - w->client.left; ++x)
        for (int y = 0; y < w->client.bottom - w->client.top; ++y)
            if (top.surface->At(ox + x, oy + y) == colour) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

uint32_t SurfaceColour(int sysColor) {
    COLORREF c = GetSysColor(sysColor);
    // Swaps the byte order from COLORREF to the surface's: red moves from the lowest byte up to
    // bits 16 to 23, and blue down to the lowest.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(UiTest, LabelsAlignTheirTextAndAGrayedLabelIsGray) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    struct LabelCase {
        const char* name;
        DWORD style;
        bool enabled;
    };
    const LabelCase cases[] = {
        {"left", SS_LEFT, true},
        {"right", SS_RIGHT, true},
        {"centred", SS_CENTER, true},
        {"grayed", SS_RIGHT, false},
    };
    constexpr int kWidth = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND label = Control("STATIC", "Sound &file", c.style, 10, 10, kWidth, 20, parent, 100);
        // Disabled before the first UpdateWindow, so the label is painted once, in gray, and no
        // black text can be left from an earlier painting.
        if (!c.enabled) EnableWindow(label, FALSE);
        UpdateWindow(parent);
        auto [first, last] = ColumnsOf(label, 0x000000);
        auto [grayFirst, grayLast] = ColumnsOf(label, SurfaceColour(COLOR_GRAYTEXT));
        if (!c.enabled) {
            EXPECT_EQ(first, -1) << "no black text";
            // Had no gray pixel been found, both ends would be -1 and the difference 0, so this
            // also proves that the text is there.
            EXPECT_GT(grayLast - grayFirst, 40) << "the text in the gray-text colour";
            EXPECT_GT(grayFirst, kWidth / 2) << "still aligned right";
        } else if (c.style == SS_LEFT) {
            EXPECT_LE(first, 2);
            EXPECT_LT(last, kWidth / 2);
        } else if (c.style == SS_RIGHT) {
            EXPECT_GE(last, kWidth - 3);
            EXPECT_GT(first, kWidth / 2);
        } else {
            // Compares the margins. With a width of 200, text from column 60 to 138 leaves 60 on
            // the left and 199 - 138 = 61 on the right, a difference of 1, which rounding may
            // cause.
            EXPECT_LE(std::abs(first - (kWidth - 1 - last)), 2) << first << ".." << last;
        }
        // The next label takes the same place, and its pixels must not be mixed with this one's.
        DestroyWindow(label);
    }
}

// A window procedure is a plain function with no object to keep state in, so the procedure it
// replaced is stored here for it to call.
WNDPROCFN& SampleParentProc() {
    static WNDPROCFN proc = nullptr;
    return proc;
}
// A sample as the Colours dialog makes one: its window procedure replaced by one that paints
// the whole look on WM_ERASEBKGND, and everything else passed on.
LRESULT CALLBACK GreenSampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(static_cast<HDC>(wParam), &r, green);
        DeleteObject(green);
        // A nonzero answer tells the system that the background is done, so nothing else erases
        // over the green.
        return 1;
    }
    return CallWindowProc(SampleParentProc(), hwnd, message, wParam, lParam);
}

TEST_F(UiTest, AnOwnerDrawnButtonLeavesItsAreaToItsOwner) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND sample = Control("BUTTON", "", BS_OWNERDRAW, 20, 20, 60, 40, parent, 113);
    // From here on messages reach GreenSampleProc, which passes most of them to the saved
    // procedure; the result must be stored before any such message arrives.
    SampleParentProc() = SubclassWindow(sample, GreenSampleProc);
    ASSERT_NE(SampleParentProc(), nullptr);
    // The TRUE asks for the background to be erased as well, which is what brings WM_ERASEBKGND,
    // and so the green, to the sample.
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
    Pump();
    // The owner answers no WM_DRAWITEM: nothing but its own green shows, every pixel of it.
    auto [first, last] = ColumnsOf(sample, 0x00FF00);
    // The sample is 60 wide, so its columns run from 0 to 59. This shows that the green reaches
    // both edges; the count below covers every pixel between.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 59);
    win16::user::Window* w = win16::user::FindWindowRecord(sample);
    win16::user::Window* top = win16::user::FindWindowRecord(parent);
    int ox = w->client.left - top->window.left, oy = w->client.top - top->window.top;
    int other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) other += top->surface->At(ox + x, oy + y) != 0x00FF00;
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Only(parent, WM_DRAWITEM).size(), 1u) << "the owner was asked";

    // Pressing it asks again, for the selection, and focusing it for the focus.
    Override() = RecordDrawItem;
    Drawn().clear();
    SetFocus(sample);
    SendMessage(sample, BM_SETSTATE, TRUE, 0);
    std::vector<UINT> actions, states;
    for (const auto& d : Drawn()) {
        actions.push_back(d.itemAction);
        states.push_back(d.itemState);
    }
    // Each change asks once and in the order it was made. The focus bit is still set in the second
    // request because the state describes the whole button, not just what changed.
    EXPECT_EQ(actions, (std::vector<UINT>{ODA_FOCUS, ODA_SELECT}));
    EXPECT_EQ(states, (std::vector<UINT>{ODS_FOCUS, ODS_FOCUS | ODS_SELECTED}));
    // Puts the button's own procedure back, so that its remaining messages, destruction among
    // them, no longer pass through the sample's.
    SubclassWindow(sample, SampleParentProc());
}

TEST_F(UiTest, AHiddenLabelShownWithShowNaPaintsWithoutTakingActivationOrFocus) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 200);
    // Made directly and not through Control, which would add WS_VISIBLE.
    HWND label = CreateWindow("STATIC", "Se&rver", WS_CHILD | SS_RIGHT, 10, 10, 100, 20, parent,
                              static_cast<HMENU>(110), kInstance, nullptr);
    HWND button = Control("BUTTON", "OK", BS_PUSHBUTTON, 10, 40, 60, 24, other, 1);
    SetActiveWindow(other);
    SetFocus(button);
    // Both windows are brought up to date while the label is hidden, so the text found at the end
    // can only come from showing it.
    UpdateWindow(parent);
    Pump();
    ShowWindow(label, SW_SHOWNA);
    UpdateWindow(parent);
    EXPECT_TRUE(IsWindowVisible(label));
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), button);
    // The text is aligned right in 100 columns, so its last black column lies in the right half;
    // without any text it would be -1.
    EXPECT_GT(ColumnsOf(label, 0x000000).second, 50) << "its text shows";
}

TEST_F(UiTest, DisablingTheFocusedControlTakesTheFocusFromIt) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND button = Control("BUTTON", "&Delete...", BS_PUSHBUTTON, 10, 40, 60, 24, parent, 109);
    HWND other = Control("BUTTON", "&Add...", BS_PUSHBUTTON, 80, 40, 60, 24, parent, 108);
    SetFocus(button);
    Log().clear();
    EnableWindow(other, FALSE);
    EXPECT_EQ(GetFocus(), button) << "another control's disabling leaves the focus";
    EnableWindow(button, FALSE);
    // The focus goes to no window at all, neither to the parent nor to the next control.
    EXPECT_EQ(GetFocus(), 0) << "a disabled window cannot keep the focus";
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & 0x0008, 0) << "it heard WM_KILLFOCUS";
    EnableWindow(button, TRUE);
    EXPECT_EQ(GetFocus(), 0) << "enabling gives nothing back";
    // SetFocus returns the window that had the focus before, so 0 confirms once more that nobody
    // held it.
    EXPECT_EQ(SetFocus(button), 0);
    EXPECT_EQ(GetFocus(), button);
}

} // namespace
