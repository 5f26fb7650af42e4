// A window's own scroll bars under the mouse: a click on an arrow or a page area sends its
// SB_ code and then SB_ENDSCROLL, a held arrow repeats, and dragging the thumb sends
// SB_THUMBTRACK for each new position and SB_THUMBPOSITION at the release. The SCROLLBAR
// control does the same for its parent, with its handle in the message, answers the keys while
// it has the focus, and fills its shaft with the brush its parent gives for CTLCOLOR_SCROLLBAR.
#include "ui_fixture.h"

#include "gdi/surface.h"
#include "harness/script.h"
#include "win16/resource.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace ui_tests;

// One scroll message taken apart: the SB_ code comes from wParam and the position from the low
// word of lParam. The position has meaning for the thumb codes, so tests of arrows and page areas
// compare codes alone through CodesOf.
struct Scroll {
    WPARAM code;
    int position;
};

// Reads the shared log, so the result covers what arrived since the last Log().clear(), in order
// of arrival. The low word is cast to int16_t so that a negative position would keep its sign.
std::vector<Scroll> ScrollsOf(HWND hwnd, UINT message) {
    std::vector<Scroll> out;
    for (const auto& r : Log())
        if (r.hwnd == hwnd && r.message == message)
            out.push_back({r.wParam, static_cast<int16_t>(LOWORD(r.lParam))});
    return out;
}

std::vector<WPARAM> CodesOf(const std::vector<Scroll>& scrolls) {
    std::vector<WPARAM> out;
    for (const auto& s : scrolls) out.push_back(s.code);
    return out;
}

// A top-level window with both standard bars. The vertical one gets range 0 to 100 and position 0;
// the horizontal one is there so that a test can show it stays quiet. SetUp works out the vertical
// bar's place in screen coordinates, which is what the queued mouse input uses.
class ScrollBarTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100, 100, 300, 250);
        SetScrollRange(hwnd, SB_VERT, 0, 100, TRUE);
        SetScrollPos(hwnd, SB_VERT, 0, TRUE);
        RECT client;
        GetClientRect(hwnd, &client);
        POINT corner{client.right, client.bottom};
        ClientToScreen(hwnd, &corner);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        // The vertical bar: from the caption's line to the client's bottom, 17 pixels wide.
        barX = corner.x + 8;
        // The bar overlaps the line above and the line below the client area, so it is two pixels
        // taller than the client area: one added at the top here, one at the bottom on the next
        // line.
        barTop = origin.y - 1;
        barBottom = corner.y + 1;
        Pump();
        // Creating and showing the window has already filled the log; clearing it after the pump
        // leaves the tests with their own messages.
        Log().clear();
    }
    HWND hwnd = 0;
    int barX = 0, barTop = 0, barBottom = 0;
};

TEST_F(ScrollBarTest, AClickOnAnArrowOrAPageAreaScrollsOnceThenEnds) {
    Click(barX, barBottom - 8); // the down arrow
    Pump();
    EXPECT_EQ(CodesOf(ScrollsOf(hwnd, WM_VSCROLL)),
              (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    Log().clear();
    // The position is still 0, yet the up arrow must report SB_LINEUP: the bar does not hold back
    // a scroll at the end of its range, the program decides what to do with it.
    Click(barX, barTop + 8);     // the up arrow
    Click(barX, barBottom - 40); // the shaft below the thumb
    Pump();
    EXPECT_EQ(CodesOf(ScrollsOf(hwnd, WM_VSCROLL)),
              (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_TRUE(ScrollsOf(hwnd, WM_HSCROLL).empty());
    // Tracking takes the mouse capture at the press; it has to be given back by the time
    // SB_ENDSCROLL has gone out.
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsUntilTheRelease) {
    // The release waits behind a timer far enough for the first repeat and two more.
    QueueMouseMove(barX, barBottom - 8);
    QueueMouseButton(1, true, barX, barBottom - 8);
    // The timer procedure is a lambda turned into a plain function pointer, so it can capture
    // nothing; the release point reaches it through these statics.
    static int x, y;
    x = barX;
    y = barBottom - 8;
    // The first repeat comes after 400 ms and the next ones 50 ms apart, so 520 falls between the
    // repeat at 500 and the one due at 550. A delay outside that gap changes the number of
    // SB_LINEDOWN codes expected below. Killing the timer in its own procedure makes it fire once.
    SetTimer(0, 0, 520, [](HWND, UINT, UINT id, DWORD) {
        KillTimer(0, id);
        QueueMouseButton(1, false, x, y);
    });
    Pump();
    // Pump does not wait, so if the button is still held after it, GetMessage has to wait for the
    // timers. The capture tells when the release has been handled and ends the loop.
    MSG m;
    while (GetCapture() != 0 && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    Pump();
    auto codes = CodesOf(ScrollsOf(hwnd, WM_VSCROLL));
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                          SB_ENDSCROLL}))
        << "at 0 ms, 400, 450 and 500";
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
    // The arrow is 17 pixels high and shares its last line with the thumb, so the thumb starts 16
    // pixels below the bar's top; 8 more reach its middle.
    int thumbY = barTop + 16 + 8; // the thumb stands below the up arrow at position 0
    QueueMouseMove(barX, thumbY);
    QueueMouseButton(1, true, barX, thumbY);
    QueueMouseMove(barX, thumbY + 20);
    QueueMouseMove(barX, thumbY + 60);
    QueueMouseButton(1, false, barX, thumbY + 60);
    Pump();
    auto scrolls = ScrollsOf(hwnd, WM_VSCROLL);
    ASSERT_EQ(CodesOf(scrolls),
              (std::vector<WPARAM>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    // The track is the bar less two arrows and the thumb; 60 pixels of it are a share of 100.
    int room = (barBottom - barTop) - 2 * 17 + 2 - 17;
    // Adding half of room rounds to the nearest position. For a bar 200 pixels high, room is 200 -
    // 34 + 2 - 17 = 151, and 60 pixels give (6000 + 75) / 151 = 40.
    int expected = (60 * 100 + room / 2) / room;
    EXPECT_EQ(scrolls[1].position, expected);
    EXPECT_LT(scrolls[0].position, scrolls[1].position);
    // The release is at the point of the last move, so SB_THUMBPOSITION must repeat the last
    // tracked position.
    EXPECT_EQ(scrolls[2].position, expected);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0) << "the program moves the thumb, not the bar";
}

// A horizontal SCROLLBAR control, 200 by 17 pixels with range 0 to 255 and position 128, in a
// recording parent. The members are public because the input functions in the case table reach the
// fixture through a ScrollBarControlTest reference, which protected access would refuse from a
// test's derived class.
class ScrollBarControlTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 250);
        bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 10, 10,
                           200, 17, parent, static_cast<HMENU>(200), kInstance, nullptr);
        ASSERT_NE(bar, 0);
        int low = -1, high = -1;
        GetScrollRange(bar, SB_CTL, &low, &high);
        EXPECT_EQ(high, 0) << "a new control's range is empty";
        // Setting the range without a redraw avoids drawing a state that is about to change; the
        // SetScrollPos after it draws both.
        SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
        SetScrollPos(bar, SB_CTL, 128, TRUE);
        UpdateWindow(parent);
        Pump();
        Log().clear();
    }
    // A point of the bar, x from its left edge.
    POINT At(int x) {
        POINT p{static_cast<int16_t>(x), 8};
        ClientToScreen(bar, &p);
        return p;
    }
    // What the parent heard from the bar: each scroll's code, and its position for the thumb.
    std::vector<Scroll> Heard(UINT message = WM_HSCROLL) {
        // The handle check runs on every message collected, so a test that calls Heard also proves
        // that the scrolls came from the current `bar`.
        std::vector<Scroll> out;
        for (const auto& r : Only(parent, message)) {
            EXPECT_EQ(HIWORD(r.lParam), bar) << "the control's handle in the high word";
            out.push_back({r.wParam, static_cast<int16_t>(LOWORD(r.lParam))});
        }
        return out;
    }
    HWND parent = 0;
    HWND bar = 0;
};

// The four clicked points fit the layout at position 128: 8 and 192 lie in the arrows at the ends,
// 30 and 170 in the shaft on either side of a thumb near the middle.
TEST_F(ScrollBarControlTest, TheMouseAndTheKeysScrollThroughItsParent) {
    struct Case {
        const char* name;
        std::function<void(ScrollBarControlTest&)> input;
        std::vector<WPARAM> codes;
    };
    const Case cases[] = {
        {"the left arrow",
         [](ScrollBarControlTest& t) {
             POINT p = t.At(8);
             Click(p.x, p.y);
         },
         {SB_LINEUP, SB_ENDSCROLL}},
        {"the right arrow",
         [](ScrollBarControlTest& t) {
             POINT p = t.At(192);
             Click(p.x, p.y);
         },
         {SB_LINEDOWN, SB_ENDSCROLL}},
        {"the shaft left of the thumb",
         [](ScrollBarControlTest& t) {
             POINT p = t.At(30);
             Click(p.x, p.y);
         },
         {SB_PAGEUP, SB_ENDSCROLL}},
        {"the shaft right of the thumb",
         [](ScrollBarControlTest& t) {
             POINT p = t.At(170);
             Click(p.x, p.y);
         },
         {SB_PAGEDOWN, SB_ENDSCROLL}},
        {"Left, held and let go",
         [](ScrollBarControlTest&) { Keys({VK_LEFT}); },
         {SB_LINEUP, SB_ENDSCROLL}},
        {"Down", [](ScrollBarControlTest&) { Keys({VK_DOWN}); }, {SB_LINEDOWN, SB_ENDSCROLL}},
        {"Page Up", [](ScrollBarControlTest&) { Keys({VK_PRIOR}); }, {SB_PAGEUP, SB_ENDSCROLL}},
        {"Page Down", [](ScrollBarControlTest&) { Keys({VK_NEXT}); }, {SB_PAGEDOWN, SB_ENDSCROLL}},
        {"Home", [](ScrollBarControlTest&) { Keys({VK_HOME}); }, {SB_TOP, SB_ENDSCROLL}},
        {"End", [](ScrollBarControlTest&) { Keys({VK_END}); }, {SB_BOTTOM, SB_ENDSCROLL}},
        {"a key that is not its own", [](ScrollBarControlTest&) { Keys({VK_F2}); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key cases need the bar to have the focus. The focus messages are pumped and cleared
        // before the input, so they cannot mix with its result.
        SetFocus(bar);
        Pump();
        Log().clear();
        c.input(*this);
        Pump();
        EXPECT_EQ(CodesOf(Heard()), c.codes);
        // Since the parent here never answers a scroll with SetScrollPos, the thumb stays put and
        // the points of the next case remain valid.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 128) << "the parent moves the thumb";
        EXPECT_EQ(GetCapture(), 0);
    }
    EXPECT_EQ(GetFocus(), bar) << "a click takes the focus to a bar with a tab stop";
    // With this answer a dialog passes the arrow keys to the bar instead of moving the focus with
    // them.
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(ScrollBarControlTest, DraggingTheThumbTellsItsPositions) {
    // The thumb of 128 of 255 stands in the middle of the track.
    POINT from = At(100), to = At(150);
    QueueMouseMove(from.x, from.y);
    QueueMouseButton(1, true, from.x, from.y);
    QueueMouseMove(to.x, to.y);
    QueueMouseButton(1, false, to.x, to.y);
    Pump();
    auto heard = Heard();
    ASSERT_EQ(CodesOf(heard), (std::vector<WPARAM>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    // The track: 200 less two arrows of 17 (sharing their outer lines) and the thumb.
    int room = 200 - 2 * 17 + 2 - GetSystemMetrics(SM_CXHTHUMB);
    // The thumb's offset in the track at 128, moved 50 pixels, read back as a position.
    int offset = (room * 128 + 127) / 255 + 50;
    // The same rounding runs both ways, position to pixels and back. With a thumb 17 pixels wide,
    // room is 151, the offset at 128 is 19455 / 255 = 76, the drag makes it 126, and (126 * 255 +
    // 75) / 151 gives position 213.
    EXPECT_EQ(heard[0].position, (offset * 255 + room / 2) / room);
    EXPECT_EQ(heard[1].position, heard[0].position);

    // A vertical bar tells with WM_VSCROLL.
    DestroyWindow(bar);
    // The new control replaces `bar`, so Heard compares the handle in the messages with this one.
    // It is made without WS_TABSTOP for the focus check at the end.
    bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 250, 10, 17, 150, parent,
                       static_cast<HMENU>(201), kInstance, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
    Log().clear();
    POINT down{8, 150 - 8};
    ClientToScreen(bar, &down);
    Click(down.x, down.y);
    Pump();
    EXPECT_EQ(CodesOf(Heard(WM_VSCROLL)), (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_TRUE(Only(parent, WM_HSCROLL).empty());
    EXPECT_NE(GetFocus(), bar) << "no tab stop: the click leaves the focus";
}

TEST_F(ScrollBarControlTest, ItsShaftTakesTheParentsBrushAndItsThumbMovesWhenRedrawn) {
    // A static brush can be used by the override below without a capture.
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The high word of lParam names the kind of control and the low word its window. Returning
    // false leaves other messages to their usual handling; returning true makes `r` the answer,
    // here the brush for the shaft.
    Override() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (m != WM_CTLCOLOR || HIWORD(l) != CTLCOLOR_SCROLLBAR) return false;
        r = red;
        return true;
    };
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    win16::user::Window* top = win16::user::FindWindowRecord(parent);
    win16::user::Window* w = win16::user::FindWindowRecord(bar);
    // The pixels are read from the top-level window's surface, which starts at its outer corner,
    // frame and caption included. The bar's client corner is therefore taken relative to the
    // parent's window rectangle, not its client area.
    int ox = w->client.left - top->window.left, oy = w->client.top - top->window.top;
    // The surface holds red in bits 16 to 23, unlike the COLORREF made by RGB, which holds it in
    // the lowest byte. Row 8 is the middle of the bar.
    auto redAt = [&](int x) { return top->surface->At(ox + x, oy + 8) == 0x00FF0000u; };
    EXPECT_TRUE(redAt(30)) << "the shaft left of the thumb";
    EXPECT_FALSE(redAt(100)) << "the thumb";
    EXPECT_TRUE(redAt(170));
    auto ctlcolor = Only(parent, WM_CTLCOLOR);
    ASSERT_FALSE(ctlcolor.empty());
    EXPECT_EQ(LOWORD(ctlcolor.back().lParam), bar);

    SetScrollPos(bar, SB_CTL, 0, FALSE);
    EXPECT_FALSE(redAt(100)) << "without redrawing the screen keeps the old thumb";
    // The position is already 0 from the call before, so this shows that asking for a redraw draws
    // the bar even when the value does not change.
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    EXPECT_TRUE(redAt(100)) << "redrawn at once";
    // At position 0 the thumb starts at the left arrow's edge, about pixel 16, so 25 lies on it,
    // while 100, where it stood before, is shaft again.
    EXPECT_FALSE(redAt(25)) << "the thumb at the left end";
    Override() = nullptr;
}

// A Colours-like dialog: three bars the dialog colours and moves, read back through the dump.
constexpr HINSTANCE kColourModule = 0x3400;
const DLGITEMTEMPLATE16 kColourItems[] = {
    {"SCROLLBAR", SBS_HORZ | WS_TABSTOP | WS_VISIBLE, 8, 74, 132, 9, 200, ""},
    {"SCROLLBAR", SBS_HORZ | WS_TABSTOP | WS_VISIBLE, 8, 95, 132, 9, 201, ""},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 5, 135, 37, 14, IDOK, "&OK"},
};
// The last number is the count of kColourItems and has to change with that array.
const DLGTEMPLATE16 kColourTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
                                       28,
                                       23,
                                       170,
                                       153,
                                       "Colors",
                                       8,
                                       "Helv",
                                       kColourItems,
                                       3};
// The zero entry ends the table.
const Win16Resource kColourResources[] = {
    {RT_DIALOG, "COLORBOX", &kColourTemplate, sizeof kColourTemplate}, {0, nullptr, nullptr, 0}};

// Both bars start at 255, the top of their range. A line up lowers the bar named in the message by
// one and redraws it; other codes, such as SB_ENDSCROLL, change nothing. Returning TRUE from
// WM_INITDIALOG lets the dialog put the focus on its first tab stop, bar 200.
BOOL CALLBACK ColourProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        for (int id : {200, 201}) {
            SetScrollRange(GetDlgItem(dialog, id), SB_CTL, 0, 255, FALSE);
            SetScrollPos(GetDlgItem(dialog, id), SB_CTL, 255, FALSE);
        }
        return TRUE;
    case WM_HSCROLL:
        if (wParam == SB_LINEUP) {
            HWND bar = static_cast<HWND>(HIWORD(lParam));
            SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) - 1, TRUE);
        }
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
    default: return FALSE;
    }
}

TEST_F(UiTest, TheDumpReadsAScrollBarsRangeAndPosition) {
    RegisterResources(kColourModule, kColourResources);
    std::string file = ::testing::TempDir() + "scrollbar_dump.json";
    // A dump left by an earlier run must not be able to satisfy the checks.
    std::remove(file.c_str());
    // The script is filled before DialogBox, which does not return until the dialog ends. The
    // order matters: the keys move the bar, the dump reads it, and then Enter presses the default
    // button and closes the dialog.
    win16::harness::AddScriptLine("key LEFT"); // the first bar has the focus
    win16::harness::AddScriptLine("key LEFT");
    win16::harness::AddScriptLine("dump " + file);
    win16::harness::AddScriptLine("key ENTER");
    EXPECT_EQ(DialogBox(kColourModule, "COLORBOX", 0, ColourProc), IDOK);
    std::ifstream in(file);
    std::stringstream dump;
    dump << in.rdbuf();
    std::string json = dump.str();
    // Two line-ups from 255 leave bar 200 at 253; bar 201, without the focus, must still stand at
    // 255.
    EXPECT_NE(json.find("{\"id\":200,\"class\":\"SCROLLBAR\",\"text\":\"\",\"enabled\":true,"
                        "\"visible\":true,\"focus\":true,\"range\":[0,255],\"position\":253}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"focus\":false,\"range\":[0,255],\"position\":255}"), std::string::npos)
        << json;
}

} // namespace
