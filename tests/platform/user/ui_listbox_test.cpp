// The LISTBOX class through the real input path: what a click, a double click, a drag and each
// key does to the selection, and what the parent hears of it, in order; the messages that fill,
// search and read the list; its own scroll bar, which shows only while the lines do not fit;
// LB_DIR over the DOS namespace; and a list with a selection and a scroll bar on the screen.
#include "ui_fixture.h"

#include "gdi/surface.h"
#include "harness/clock.h"
#include "support/test_support.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace ui_tests;

// Every list that MakeList creates carries this id, so Notifications checks it in wParam but tells
// two lists apart by window handle.
constexpr int kListId = 50;

// Ten distinct lines, already in alphabetical order, each with its own first letter. A typed
// letter or a prefix search therefore has exactly one right answer, and an index here is also the
// index in an unsorted list filled from the start.
const char* const kLines[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                              "foxtrot", "golf",  "hotel",   "india", "juliet"};

// The fixture has a parent window with one notifying list in it. Its helpers turn line indexes
// into screen points for the input path and the parent's message log into plain lists of codes.
// The members are public because the input lambdas of InputCase reach them through a ListBoxTest
// reference from outside the class.
class ListBoxTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 250);
        list = MakeList(LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
    }

    // Every list is placed at the same spot in the parent, so a test that clicks in a second list
    // has to move it away first. The height is for the whole window; a border takes its part of it
    // before any line fits.
    HWND MakeList(DWORD style, int height = 90) {
        HWND h = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, height,
                              parent, static_cast<HMENU>(kListId), kInstance, nullptr);
        EXPECT_NE(h, 0);
        return h;
    }

    // Adds the first count entries of kLines, so count must not go above ten. Painting and pumping
    // come before the log is cleared, so that nothing caused by the filling turns up in what the
    // test checks later.
    void Fill(HWND h, int count = 10) {
        for (int i = 0; i < count; ++i) SendMessage(h, LB_ADDSTRING, 0, POINTER_LPARAM(kLines[i]));
        UpdateWindow(parent);
        Pump();
        Log().clear();
    }

    // The screen point in the middle of a line that shows.
    POINT LinePoint(HWND h, int index) {
        // LB_GETITEMRECT answers in client coordinates, while the queued mouse input takes screen
        // coordinates, hence the conversion at the end. The line has to be in view, or the point
        // falls outside the list.
        RECT r{};
        EXPECT_NE(SendMessage(h, LB_GETITEMRECT, static_cast<WPARAM>(index), POINTER_LPARAM(&r)),
                  LB_ERR);
        POINT p{static_cast<int16_t>((r.left + r.right) / 2),
                static_cast<int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(h, &p);
        return p;
    }

    // What the list told its parent, in order.
    std::vector<int> Notifications(HWND h) {
        std::vector<int> codes;
        // The parent gets WM_COMMAND with the control id in wParam, the list's handle in the low
        // word of lParam and the code in the high word. The code is read as a signed 16-bit
        // number, so that a negative one would keep its value.
        for (const auto& r : Only(parent, WM_COMMAND))
            if (LOWORD(r.lParam) == h) {
                EXPECT_EQ(r.wParam, kListId);
                codes.push_back(static_cast<int16_t>(HIWORD(r.lParam)));
            }
        return codes;
    }

    // The cut to a signed 16-bit number makes "no selection" come out as -1, which is how the case
    // tables write it.
    int Selection(HWND h) { return static_cast<int16_t>(SendMessage(h, LB_GETCURSEL, 0, 0)); }
    int Top(HWND h) { return static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0)); }

    HWND parent = 0;
    HWND list = 0;
};

// One row of the table: a selection to start from, the input to play, and the state expected once
// the queue is empty. Every row begins with all ten lines in the list, so rows do not depend on
// each other.
struct InputCase {
    const char* name;
    int startSelection;                      // -1: none
    std::function<void(ListBoxTest&)> input; // queued through the input path
    std::vector<int> told;                   // the notifications, in order
    int selection;                           // LB_GETCURSEL afterwards
    int top;                                 // LB_GETTOPINDEX afterwards
};

TEST_F(ListBoxTest, TheUsersClicksAndKeysMoveTheSelectionAndAreToldInWindowsOrder) {
    Fill(list);
    // Whole lines that fit in the client area, by integer division. It is asserted, not just
    // expected, because the selections and top indexes in the table are worked out for five
    // visible lines.
    int visible = [&] {
        RECT c;
        GetClientRect(list, &c);
        return c.bottom / static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    }();
    ASSERT_EQ(visible, 5) << "the box shows whole lines only";
    const InputCase cases[] = {
        {"a click selects at the release",
         -1,
         [](ListBoxTest& t) {
             POINT p = t.LinePoint(t.list, 2);
             Click(p.x, p.y);
         },
         {LBN_SELCHANGE},
         2,
         0},
        {"a click on the selected line is told again",
         2,
         [](ListBoxTest& t) {
             POINT p = t.LinePoint(t.list, 2);
             Click(p.x, p.y);
         },
         {LBN_SELCHANGE},
         2,
         0},
        {"a double click: the first click's change, the double click, the second release",
         -1,
         [](ListBoxTest& t) {
             POINT p = t.LinePoint(t.list, 3);
             DoubleClick(p.x, p.y);
         },
         {LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCHANGE},
         3,
         0},
        {"a drag: the selection follows, told once at the release",
         0,
         [](ListBoxTest& t) {
             // The drag runs from the first to the fifth visible line and passes over the lines
             // between, yet just one change is expected, with the line under the release selected.
             POINT a = t.LinePoint(t.list, 0), b = t.LinePoint(t.list, 4);
             Drag(a.x, a.y, b.x, b.y);
         },
         {LBN_SELCHANGE},
         4,
         0},
        {"a click below the last line selects nothing",
         1,
         [](ListBoxTest& t) {
             SendMessage(t.list, LB_DELETESTRING, 9, 0);
             for (int i = 8; i >= 2; --i) SendMessage(t.list, LB_DELETESTRING, i, 0);
             POINT p = t.LinePoint(t.list, 1);
             // Thirty pixels under the middle of the last line is past its lower edge, in the
             // empty part of the box.
             Click(p.x, p.y + 30);
         },
         {},
         1,
         0},
        {"Down moves one line", 2, [](ListBoxTest&) { Keys({VK_DOWN}); }, {LBN_SELCHANGE}, 3, 0},
        {"Down from no selection selects the first line",
         -1,
         [](ListBoxTest&) { Keys({VK_DOWN}); },
         {LBN_SELCHANGE},
         0,
         0},
        {"Up at the first line changes nothing", 0, [](ListBoxTest&) { Keys({VK_UP}); }, {}, 0, 0},
        {"End goes to the last line and scrolls it into view",
         1,
         [](ListBoxTest&) { Keys({VK_END}); },
         {LBN_SELCHANGE},
         9,
         5},
        {"Home goes back to the first",
         9,
         [](ListBoxTest&) { Keys({VK_HOME}); },
         {LBN_SELCHANGE},
         0,
         0},
        {"Page Down moves a page less one line",
         0,
         [](ListBoxTest&) { Keys({VK_NEXT}); },
         {LBN_SELCHANGE},
         4,
         0},
        {"each key is told at once",
         0,
         [](ListBoxTest&) {
             Keys({VK_DOWN, VK_DOWN, VK_DOWN});
         },
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE},
         3,
         0},
        {"a letter selects the next line that begins with it",
         0,
         [](ListBoxTest&) {
             // The key goes in as a press and a release through the queue, so the list sees the
             // character the way it would from typing.
             QueueKey('H', true, false, false);
             QueueKey('H', false, false, false);
         },
         {LBN_SELCHANGE},
         7,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        Fill(list);
        // A start of -1 becomes the all-ones WPARAM, with which LB_SETCURSEL clears the selection.
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(c.startSelection), 0);
        SetFocus(list);
        Pump();
        // A second apart, so that no case's click makes a double click of the one before.
        win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + 1000);
        // Cleared after the focus change and the pump, so that LBN_SETFOCUS from the preparation
        // is not counted among the codes of the case.
        Log().clear();
        c.input(*this);
        Pump();
        EXPECT_EQ(Notifications(list), c.told);
        EXPECT_EQ(Selection(list), c.selection);
        EXPECT_EQ(Top(list), c.top);
        EXPECT_EQ(GetCapture(), 0) << "the list lets go of the mouse";
    }
}

TEST_F(ListBoxTest, FocusIsAlwaysToldAndSelectionsOnlyWithNotify) {
    // Without LBS_NOTIFY this list must keep its selection changes to itself, while the focus
    // codes still reach the parent.
    HWND quiet = MakeList(WS_BORDER);
    // The fixture's list covers x from 10 to 130 in the parent, so 150 puts this one clear of it
    // and the click lands in the right window. SWP_NOZORDER makes the zero in the second argument
    // count for nothing.
    SetWindowPos(quiet, 0, 150, 10, 100, 90, SWP_NOZORDER);
    Fill(quiet, 3);
    POINT p = LinePoint(quiet, 1);
    Click(p.x, p.y);
    Keys({VK_DOWN});
    Pump();
    EXPECT_EQ(Notifications(quiet), (std::vector<int>{LBN_SETFOCUS}));
    EXPECT_EQ(Selection(quiet), 2) << "the selection moves all the same";
    Log().clear();
    // Focus messages are sent, not posted, so both codes are in the log as soon as the call
    // returns and no pump is needed.
    SetFocus(list);
    EXPECT_EQ(Notifications(quiet), (std::vector<int>{LBN_KILLFOCUS}));
    EXPECT_EQ(Notifications(list), (std::vector<int>{LBN_SETFOCUS}));

    // What the program does is not told.
    Log().clear();
    // Fill clears the log when it is done, so the check below covers the two messages that select.
    Fill(list, 3);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    // Starting from -1 searches from the first line, and "ch" is enough to match "charlie" at
    // index 2.
    SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), POINTER_LPARAM("ch"));
    EXPECT_TRUE(Notifications(list).empty());
    EXPECT_EQ(Selection(list), 2);
    EXPECT_EQ(SendMessage(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, TheMessagesFillSearchAndReadTheLines) {
    HWND sorted = MakeList(LBS_SORT | LBS_NOTIFY);
    for (const char* s : {"delta", "Alpha", "charlie", "bravo", "alpha"})
        SendMessage(sorted, LB_ADDSTRING, 0, POINTER_LPARAM(s));
    std::vector<std::string> order;
    char buffer[64];
    for (int i = 0; i < SendMessage(sorted, LB_GETCOUNT, 0, 0); ++i) {
        // The filler makes sure that a terminating zero in the buffer was written by the list.
        // Without one, strlen would not agree with the length answered.
        std::memset(buffer, 0xCC, sizeof buffer);
        LRESULT length =
            SendMessage(sorted, LB_GETTEXT, static_cast<WPARAM>(i), POINTER_LPARAM(buffer));
        EXPECT_EQ(length, static_cast<LRESULT>(std::strlen(buffer)));
        EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0), length);
        order.push_back(buffer);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "bravo", "charlie", "delta"}))
        << "sorted without regard to case; an equal string goes after the ones there";

    // One message with its expected answer. The rows form a sequence: each works on the list as
    // the rows before left it, so adding, removing or reordering a row changes the indexes that
    // later rows expect.
    struct Call {
        const char* name;
        UINT message;
        WPARAM wParam;
        const char* text; // the lParam string, or null for the number below
        LPARAM number;
        LRESULT answer;
    };
    // The unsorted list: alpha, bravo, charlie, delta, echo.
    Fill(list, 5);
    const Call calls[] = {
        {"find a prefix from the start", LB_FINDSTRING, static_cast<WPARAM>(-1), "CH", 0, 2},
        {"find after a line, going round", LB_FINDSTRING, 3, "al", 0, 0},
        {"find the line itself last", LB_FINDSTRING, 2, "charlie", 0, 2},
        {"find nothing", LB_FINDSTRING, static_cast<WPARAM>(-1), "zulu", 0, LB_ERR},
        {"an exact find wants the whole line", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "del",
         0, LB_ERR},
        {"an exact find ignores case", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "DELTA", 0, 3},
        {"insert at a place", LB_INSERTSTRING, 1, "apple", 0, 1},
        {"insert at the end", LB_INSERTSTRING, static_cast<WPARAM>(-1), "zulu", 0, 6},
        {"insert beyond the end", LB_INSERTSTRING, 20, "x", 0, LB_ERR},
        {"select a line", LB_SETCURSEL, 4, nullptr, 0, 4},
        {"deleting a line before the selection moves it", LB_DELETESTRING, 0, nullptr, 0, 6},
        {"the selection moved with its line", LB_GETCURSEL, 0, nullptr, 0, 3},
        {"deleting the selected line leaves none", LB_DELETESTRING, 3, nullptr, 0, 5},
        {"nothing selected", LB_GETCURSEL, 0, nullptr, 0, LB_ERR},
        {"delete beyond the end", LB_DELETESTRING, 5, nullptr, 0, LB_ERR},
        {"select beyond the end", LB_SETCURSEL, 5, nullptr, 0, LB_ERR},
        {"clearing the selection answers LB_ERR", LB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, 0,
         LB_ERR},
        {"a line's value", LB_SETITEMDATA, 2, nullptr, 0x12345678, 0},
        {"reads back", LB_GETITEMDATA, 2, nullptr, 0, 0x12345678},
        {"the text of a line beyond the end", LB_GETTEXTLEN, 9, nullptr, 0, LB_ERR},
        {"the count", LB_GETCOUNT, 0, nullptr, 0, 5},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        LPARAM l = c.text != nullptr ? POINTER_LPARAM(c.text) : c.number;
        // Compared as 32 bits, unlike in Selection, because one answer is the full item value
        // 0x12345678.
        EXPECT_EQ(static_cast<int32_t>(SendMessage(list, c.message, c.wParam, l)),
                  static_cast<int32_t>(c.answer));
    }
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(static_cast<int16_t>(SendMessage(list, LB_GETCURSEL, 0, 0)), LB_ERR);
}

TEST_F(ListBoxTest, ItsScrollBarShowsWhileTheLinesDoNotFitAndScrollsThem) {
    Fill(list, 5);
    // The list was created with WS_VSCROLL, so the style bit read here tells whether the bar shows
    // at the moment, not what was asked for at creation.
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) << "five lines fit";
    SendMessage(list, LB_ADDSTRING, 0, POINTER_LPARAM("foxtrot"));
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    int low = -1, high = -1;
    // The upper end of the range is the highest top index, which is the line count less the five
    // that show: 6 - 5 = 1 here, and 10 - 5 = 5 once all ten lines are in.
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(high, 1) << "one line more than shows";

    // Filling with redrawing off leaves the bar alone until redrawing is on again.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 6; i < 10; ++i) SendMessage(list, LB_ADDSTRING, 0, POINTER_LPARAM(kLines[i]));
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(high, 1);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(high, 5);

    // The bar's down arrow, through the mouse: a line further, and the thumb follows.
    UpdateWindow(parent);
    Pump();
    RECT w;
    GetWindowRect(list, &w);
    // Eight pixels in from the lower right corner of the window is past the border and on the
    // arrow button at the bottom of the bar.
    Click(w.right - 8, w.bottom - 8);
    Pump();
    EXPECT_EQ(Top(list), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    SendMessage(list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Top(list), 5);
    // A page is the visible lines less one, so from 5 the top goes to 5 - 4 = 1.
    SendMessage(list, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(Top(list), 1);
    SendMessage(list, LB_SETTOPINDEX, 9, 0);
    EXPECT_EQ(Top(list), 5) << "the last page stays full";

    // Deleting lines until they fit hides the bar again.
    for (int i = 0; i < 5; ++i) SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    // Five lines left and five visible make 5 - 5 = 0 the only possible top index, so the list has
    // to come back from 5 by itself.
    EXPECT_EQ(Top(list), 0);
}

TEST_F(ListBoxTest, AnOwnerDrawnListMeasuresOnceAndHasEachLineDrawn) {
    std::vector<UINT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    // Returning true means that the message was handled here and r is its answer; false lets it
    // take its usual way. The hook must be in place before MakeList, since the list asks for its
    // line height while it is being created.
    Override() = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (m == WM_MEASUREITEM) {
            auto* mi = LPARAM_POINTER(MEASUREITEMSTRUCT, l);
            measured.push_back(mi->CtlType);
            mi->itemHeight = 20;
            r = TRUE;
            return true;
        }
        if (m == WM_DRAWITEM) {
            // The structure is copied because the pointer in lParam is only good while the message
            // is being handled.
            drawn.push_back(*LPARAM_POINTER(DRAWITEMSTRUCT, l));
            r = TRUE;
            return true;
        }
        return false;
    };
    HWND owner = MakeList(LBS_OWNERDRAWFIXED | LBS_NOTIFY, 100);
    EXPECT_EQ(measured, (std::vector<UINT>{ODT_LISTBOX}));
    EXPECT_EQ(SendMessage(owner, LB_GETITEMHEIGHT, 0, 0), 20);
    // An owner-drawn list without LBS_HASSTRINGS keeps the lParam itself as the item's value, so
    // plain numbers can be passed where a string pointer would otherwise stand.
    SendMessage(owner, LB_ADDSTRING, 0, 0x1111);
    SendMessage(owner, LB_ADDSTRING, 0, 0x2222);
    EXPECT_EQ(SendMessage(owner, LB_GETITEMDATA, 1, 0), 0x2222) << "no strings: the value";
    UpdateWindow(parent);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].itemID, 1u);
    EXPECT_EQ(drawn[1].itemData, 0x2222u);
    EXPECT_EQ(drawn[1].rcItem.top, 20);
    EXPECT_EQ(drawn[1].itemAction, ODA_DRAWENTIRE);
    // Forgets the first full painting, so that what follows holds only the drawing that the
    // selection causes.
    drawn.clear();
    SendMessage(owner, LB_SETCURSEL, 1, 0);
    // Asserted because calling back() on an empty vector is undefined.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().itemID, 1u);
    EXPECT_EQ(drawn.back().itemAction, ODA_SELECT);
    EXPECT_EQ(drawn.back().itemState & ODS_SELECTED, ODS_SELECTED);
    // The lambda holds references to measured and drawn, which end with this function, while the
    // windows may still get messages during the teardown.
    Override() = nullptr;
}

// Adds a temporary folder tree, mapped as drive Q, to the list fixture. File names are written in
// mixed case on purpose, as the lines are expected in lower case.
class ListBoxDirTest : public ListBoxTest {
  protected:
    void SetUp() override {
        ListBoxTest::SetUp();
        // Taken before the drives are mapped, because TearDown hands this path to MapDrives when
        // it undoes the mapping.
        saved = std::filesystem::current_path();
        for (const char* f : {"mail/READ.ME", "mail/box.mbx", "mail/.hidden", "mail/Notes.txt"})
            dir.Write(f, "x");
        std::filesystem::create_directories(dir.path() / "mail" / "Inbox");
        std::filesystem::create_directories(dir.path() / "sounds");
        testing_support::MapDrives("Q=" + dir.path().string(), dir.path());
    }
    void TearDown() override {
        // The mapping goes first, while dir still exists; the member is destroyed only with the
        // fixture object, after TearDown has run.
        testing_support::MapDrives("", saved);
        ListBoxTest::TearDown();
    }
    std::vector<std::string> Lines(HWND h) {
        std::vector<std::string> out;
        // LB_GETTEXT is given no buffer size, so each line must fit in 63 characters and its zero.
        char buffer[64];
        for (int i = 0; i < SendMessage(h, LB_GETCOUNT, 0, 0); ++i) {
            SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), POINTER_LPARAM(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    testing_support::TempDir dir;
    std::filesystem::path saved;
};

TEST_F(ListBoxDirTest, LbDirListsFilesFoldersAndDrivesAsWindowsWritesThem) {
    // The attributes go in wParam and the pattern in lParam of LB_DIR. DDL_EXCLUSIVE leaves out
    // the plain files that would otherwise be listed beside the kinds asked for.
    struct DirCase {
        const char* name;
        UINT attributes;
        const char* pattern;
        std::vector<std::string> lines;
    };
    const DirCase cases[] = {
        {"plain files of a pattern",
         DDL_READWRITE,
         "Q:\\MAIL\\*.*",
         {"box.mbx", "notes.txt", "read.me"}},
        {"a narrower pattern", DDL_READWRITE, "Q:\\MAIL\\*.MBX", {"box.mbx"}},
        {"files and folders, with the way up",
         DDL_DIRECTORY,
         "Q:\\MAIL\\*.*",
         {"[..]", "[inbox]", "box.mbx", "notes.txt", "read.me"}},
        {"folders only; the root has no way up",
         DDL_DIRECTORY | DDL_EXCLUSIVE,
         "Q:\\*.*",
         {"[mail]", "[sounds]"}},
        {"hidden files, by their DOS alias, when asked for",
         DDL_HIDDEN | DDL_EXCLUSIVE,
         "Q:\\MAIL\\*.*",
         {"hidd~*"}},
        {"drives alone", DDL_DRIVES | DDL_EXCLUSIVE, "Q:\\MAIL\\*.*", {"[-q-]", "[-z-]"}},
        {"nothing matches: an empty list, no error", DDL_READWRITE, "Q:\\MAIL\\*.WAV", {}},
    };
    // Sorting gives the lines one fixed order, whatever order the host's file system lists its
    // entries in.
    HWND sorted = MakeList(LBS_SORT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // LB_DIR adds to what is already there, so each case needs an empty list.
        SendMessage(sorted, LB_RESETCONTENT, 0, 0);
        LRESULT last = SendMessage(sorted, LB_DIR, c.attributes, POINTER_LPARAM(c.pattern));
        std::vector<std::string> lines = Lines(sorted);
        // An expected line ending in "*" stands for the lines that begin with the rest.
        for (size_t i = 0; i < lines.size() && i < c.lines.size(); ++i)
            if (c.lines[i].back() == '*' &&
                lines[i].rfind(c.lines[i].substr(0, c.lines[i].size() - 1), 0) == 0)
                lines[i] = c.lines[i];
        // The loop above stops at the shorter of the two lists and rewrites only lines whose
        // beginning matches, so a missing, extra or different line still fails here.
        EXPECT_EQ(lines, c.lines);
        if (c.lines.empty()) {
            EXPECT_EQ(static_cast<int16_t>(last), LB_ERR);
        } else {
            // In a sorted list the last line added can land anywhere, so the answer is held to the
            // range of valid indexes instead of to one number.
            EXPECT_GE(static_cast<int16_t>(last), 0) << "the index of the last line added";
            EXPECT_LT(static_cast<int16_t>(last), static_cast<int16_t>(lines.size()));
        }
    }
    EXPECT_EQ(static_cast<int16_t>(
                  SendMessage(sorted, LB_DIR, DDL_READWRITE, POINTER_LPARAM("Q:\\NOWHERE\\*.*"))),
              LB_ERR)
        << "a folder that does not exist";
}

TEST_F(ListBoxTest, AListWithASelectionAndAScrollBarOnTheScreen) {
    Fill(list);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    UpdateWindow(parent);
    win16::user::Window* top = win16::user::FindWindowRecord(parent);
    win16::user::Window* w = win16::user::FindWindowRecord(list);
    // The child is drawn on the surface of its top-level window, whose origin is that window's
    // outer corner. These offsets take client coordinates of the list to surface coordinates.
    int ox = w->client.left - top->window.left, oy = w->client.top - top->window.top;
    int lineHeight = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    int width = w->client.right - w->client.left;
    // Counts the pixels of exactly one colour in the band of a line, over the full client width.
    auto count = [&](int line, uint32_t colour) {
        int n = 0;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int x = 0; x < width; ++x) n += top->surface->At(ox + x, oy + y) == colour;
        return n;
    };
    uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
    // GetSysColor gives red in the lowest byte, while the surface keeps blue there, so the outer
    // two bytes are swapped: 0x800000 becomes 0x000080. The mask before it keeps the top byte out
    // of the shifted part.
    uint32_t highlightRgb = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | (highlight >> 16);
    // Half the band is enough, because the text covers some of the background.
    EXPECT_GT(count(1, highlightRgb), width * lineHeight / 2) << "the selected line";
    EXPECT_EQ(count(0, highlightRgb), 0);
    EXPECT_GT(count(0, 0x00FFFFFF), width * lineHeight / 2) << "a line on the window colour";
    EXPECT_GT(count(0, 0x00000000), 5) << "with its text";
    // The scroll bar stands right of the client area, inside the border it shares its outline
    // with: its shaft in the scroll-bar colour.
    int right = w->window.right - 1 - top->window.left;
    int middle = oy + (w->client.bottom - w->client.top) / 2;
    uint32_t shaft = GetSysColor(COLOR_SCROLLBAR) & 0xFFFFFF;
    uint32_t shaftRgb = ((shaft & 0xFF) << 16) | (shaft & 0xFF00) | (shaft >> 16);
    EXPECT_EQ(top->surface->At(right, middle), 0u) << "the border";
    int shaftPixels = 0;
    // Walks down one column through the bar. The arrows and the thumb cover part of it, so only a
    // modest number of shaft pixels is required.
    for (int y = oy; y < oy + w->client.bottom - w->client.top; ++y)
        shaftPixels += top->surface->At(right - 8, y) == shaftRgb;
    EXPECT_GT(shaftPixels, 10);
    // The columns between the client area and the border come to one less than the metric, because
    // the bar's outermost column is the border itself. A metric of 17 would leave 16.
    EXPECT_EQ(w->window.right - 1 - w->client.right, GetSystemMetrics(SM_CXVSCROLL) - 1)
        << "the bar takes its width from the client area";
}

} // namespace
