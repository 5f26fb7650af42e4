// The single-line EDIT class through the real input path: what a key, a character, a click or a
// message does to the text and the selection, and the notifications the parent hears in Windows'
// order (EN_UPDATE while the old text still shows, EN_CHANGE once the new one does); the
// clipboard keys against the headless backend's clipboard; the pixels of a selection and of a
// password; scrolling and the width limit; and the caret blinking on the virtual clock.
#include "ui_fixture.h"

#include "backend/backend.h"
#include "gdi/surface.h"
#include "harness/clock.h"
#include "harness/journal.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace ui_tests;

// MakeEdit gives this id by default, and Notifications keeps the WM_COMMANDs that carry it. An
// edit made with another id, such as kEditId + 1, therefore stays out of the recorded codes.
constexpr int kEditId = 5;

// Drives edits as children of one visible parent. SetUp makes that parent, the fixture's log
// records what it hears, and a test queues input or sends messages, pumps, and then compares text,
// selection, notifications or pixels.
class EditTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        parent_ = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 200);
        Pump();
    }

    // The style argument replaces the default instead of adding to it, so a caller who wants
    // ES_PASSWORD and scrolling must name ES_AUTOHSCROLL too. The position is fixed at 10,10: a
    // second edit made while the first lives lies over it until SetWindowPos moves it. The Pump
    // lets the creation's pending messages finish before a test clears the log or reads pixels.
    HWND MakeEdit(const char* text, DWORD style = ES_AUTOHSCROLL, int width = 200,
                  int id = kEditId) {
        HWND edit = CreateWindow("EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10,
                                 width, 24, parent_, static_cast<HMENU>(id), kInstance, nullptr);
        Pump();
        return edit;
    }

    // The notification codes the parent heard from the edit since the log was cleared.
    std::vector<WORD> Notifications() const {
        std::vector<WORD> codes;
        // In 16-bit Windows WM_COMMAND carries the control's id in wParam, its window handle in
        // the low word of lParam and the notification code in the high word.
        for (const auto& r : Only(parent_, WM_COMMAND))
            if (r.wParam == kEditId) codes.push_back(HIWORD(r.lParam));
        return codes;
    }

    // Reads at most 255 characters and the terminating zero; a longer text would come back cut.
    static std::string Text(HWND edit) {
        char buffer[256];
        GetWindowText(edit, buffer, sizeof buffer);
        return buffer;
    }
    // EM_GETSEL packs both ends into one result, start in the low word and end in the high word. A
    // caret without a selection gives two equal numbers, such as {4, 4}.
    static std::pair<int, int> Selection(HWND edit) {
        LRESULT sel = SendMessage(edit, EM_GETSEL, 0, 0);
        return {LOWORD(sel), HIWORD(sel)};
    }

    // Queues characters, not key presses, so control codes reach the focused edit as characters as
    // well: "\x1a" stands for Ctrl+Z and "\x18" for Ctrl+X. The whole string is queued before the
    // one Pump handles it.
    static void Type(std::string_view text) {
        for (char c : text) win16::user::QueueChar(c, false);
        Pump();
    }
    // A key with Shift and Ctrl held as asked, through the queue.
    static void Press(int vk, bool shift = false, bool ctrl = false) {
        // The modifiers go down before the key and come up after it, in reverse order, so they are
        // held while the key is handled and none stays down for the next Press.
        if (shift) QueueKey(VK_SHIFT, true, false, false);
        if (ctrl) QueueKey(VK_CONTROL, true, false, false);
        QueueKey(vk, true, false, false);
        QueueKey(vk, false, false, false);
        if (ctrl) QueueKey(VK_CONTROL, false, false, false);
        if (shift) QueueKey(VK_SHIFT, false, false, false);
        Pump();
    }

    // The screen point of the boundary before character `index` of `text` shown in `edit`.
    static POINT BoundaryPoint(HWND edit, std::string_view text, int index) {
        HDC dc = GetDC(edit);
        // The widths must come from the font the edit draws with, which is the system font as long
        // as no WM_SETFONT has been sent. The old font goes back into the DC before its release.
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        int x = 0;
        // Adds the widths of the characters before the boundary: index 4 of "one two three" sums
        // 'o', 'n', 'e' and the space. The index must not exceed the text's length.
        for (int i = 0; i < index; ++i) x += LOWORD(GetTextExtent(dc, &text[i], 1));
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
        RECT client;
        GetClientRect(edit, &client);
        // The 1 is the left margin before the first character, the same place where the caret
        // stands at the start of the text. The result therefore holds for left-aligned text that
        // has not scrolled. The y lies halfway down the client area, and ClientToScreen then gives
        // the coordinates the queued mouse input uses.
        POINT p{static_cast<int16_t>(1 + x), static_cast<int16_t>(client.bottom / 2)};
        ClientToScreen(edit, &p);
        return p;
    }

    // The pixels of the edit's client area on its window's surface, row by row.
    static std::vector<uint32_t> Pixels(HWND edit) {
        // The edit must still exist, since its record is used directly. A child draws on its
        // top-level window's surface, which is why that window is looked up as well.
        win16::user::Window* w = win16::user::FindWindowRecord(edit);
        win16::user::Window& top = win16::user::TopLevelOf(*w);
        std::vector<uint32_t> out;
        // The client rectangle is in screen coordinates while the surface starts at the top-level
        // window's corner. With the parent at 100,100 the screen column 120 is column 20 of the
        // surface.
        for (int y = w->client.top; y < w->client.bottom; ++y)
            for (int x = w->client.left; x < w->client.right; ++x)
                out.push_back(top.surface->At(x - top.window.left, y - top.window.top));
        return out;
    }
    // The colour is translated to the surface's pixel format first, so the comparison is exact; a
    // blended shade would not be counted.
    static size_t Count(const std::vector<uint32_t>& pixels, int colorIndex) {
        uint32_t wanted = win16::gdi::PixelOf(GetSysColor(colorIndex));
        return static_cast<size_t>(std::count(pixels.begin(), pixels.end(), wanted));
    }

    // Writes straight to the backend, without OpenClipboard or an owner window, the way text from
    // another program arrives.
    static void PutHostClipboard(const char* text) {
        win16::backend::Current().SetClipboardText(std::string(text));
    }
    // The bracketed words tell a clipboard that could not be opened from one without text when a
    // comparison fails. The clipboard must be closed again on the way out, or the edit's next cut,
    // copy or paste could not open it.
    static std::string ClipboardText() {
        std::string text;
        if (!OpenClipboard(0)) return "<not open>";
        if (HANDLE block = GetClipboardData(CF_TEXT)) {
            // The assignment copies the characters up to the zero before the block is unlocked.
            // The block belongs to the clipboard, so it is not freed here.
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        } else {
            text = "<none>";
        }
        CloseClipboard();
        return text;
    }

    HWND parent_ = 0;
};

// One row of the change table: the edit's initial text, style, limit and selection, the action
// done to it, and then the exact sequence of notification codes and the text that must result. An
// empty list of codes means that the parent must hear nothing.
struct ChangeCase {
    const char* name;
    const char* initial;
    DWORD style;
    int limit; // 0: the default
    std::pair<int, int> selection;
    std::function<void(HWND)> act;
    std::vector<WORD> notifications;
    const char* text;
};

// Puts a fresh edit through each row. A change gives EN_UPDATE and then EN_CHANGE, a key with
// nothing to delete gives neither, and input that the limit refuses adds EN_MAXTEXT. In the Ctrl+Z
// row one undo removes both typed letters, so "abcd" goes back to "ab" with a single third pair.
TEST_F(EditTest, ChangesNotifyTheParentInWindowsOrder) {
    // These build the actions for the table. The edit's handle is ignored because queued input
    // goes to the window with the focus, which the loop has set beforehand.
    const auto type = [](const char* s) { return [s](HWND) { Type(s); }; };
    const auto key = [](int vk) { return [vk](HWND) { Press(vk); }; };
    const std::vector<WORD> once = {EN_UPDATE, EN_CHANGE};
    // The limit rows differ in what is refused. With limit 2, 'a' and 'b' give a pair each and 'c'
    // just EN_MAXTEXT. With limit 4, "ab" has room for two of the four characters in "cdef", so
    // "cd" goes in with one pair and EN_MAXTEXT follows. WM_SETTEXT does not obey the limit: six
    // characters stay in an edit limited to 2.
    const ChangeCase cases[] = {
        {"a typed character", "", ES_AUTOHSCROLL, 0, {0, 0}, type("a"), once, "a"},
        {"each typed character",
         "",
         ES_AUTOHSCROLL,
         0,
         {0, 0},
         type("ab"),
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE},
         "ab"},
        {"typing replaces the selection",
         "hello",
         ES_AUTOHSCROLL,
         0,
         {1, 4},
         type("X"),
         once,
         "hXo"},
        {"Backspace at the start", "ab", ES_AUTOHSCROLL, 0, {0, 0}, key(VK_BACK), {}, "ab"},
        {"Backspace", "ab", ES_AUTOHSCROLL, 0, {2, 2}, key(VK_BACK), once, "a"},
        {"Delete at the end", "ab", ES_AUTOHSCROLL, 0, {2, 2}, key(VK_DELETE), {}, "ab"},
        {"Delete", "ab", ES_AUTOHSCROLL, 0, {0, 0}, key(VK_DELETE), once, "b"},
        {"Delete of a selection", "abcd", ES_AUTOHSCROLL, 0, {1, 3}, key(VK_DELETE), once, "ad"},
        {"the limit cuts typing",
         "",
         ES_AUTOHSCROLL,
         2,
         {0, 0},
         type("abc"),
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT},
         "ab"},
        {"the limit cuts EM_REPLACESEL",
         "ab",
         ES_AUTOHSCROLL,
         4,
         {2, 2},
         [](HWND e) { SendMessage(e, EM_REPLACESEL, 0, MakeFarPointer("cdef")); },
         {EN_UPDATE, EN_CHANGE, EN_MAXTEXT},
         "abcd"},
        {"WM_SETTEXT",
         "x",
         ES_AUTOHSCROLL,
         2,
         {1, 1},
         [](HWND e) { SetWindowText(e, "longer"); },
         once,
         "longer"},
        {"ES_UPPERCASE",
         "",
         ES_AUTOHSCROLL | ES_UPPERCASE,
         0,
         {0, 0},
         type("a\xe9"),
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE},
         "A\xc9"},
        {"ES_READONLY",
         "ab",
         ES_AUTOHSCROLL | ES_READONLY,
         0,
         {2, 2},
         [](HWND) {
             // The caret stands after "ab", where an ordinary edit would take the letter and
             // Backspace would delete the 'b'.
             Type("c");
             Press(VK_BACK);
             Press(VK_DELETE, true);
         },
         {},
         "ab"},
        {"control characters", "ab", ES_AUTOHSCROLL, 0, {1, 1}, type("\r\t\x1b"), {}, "ab"},
        {"Ctrl+Z takes back a run of typing",
         "ab",
         ES_AUTOHSCROLL,
         0,
         {2, 2},
         [](HWND) { Type("cd\x1a"); },
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE},
         "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.initial, c.style);
        ASSERT_NE(edit, 0);
        // Zero is kept out because EM_LIMITTEXT gives it a meaning of its own; in the table it
        // means that no message is sent.
        if (c.limit != 0) SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, MAKELONG(c.selection.first, c.selection.second));
        Pump();
        // Cleared after SetFocus, whose EN_SETFOCUS would otherwise head the list and fail the
        // comparison.
        Log().clear();
        c.act(edit);
        EXPECT_EQ(Notifications(), c.notifications);
        EXPECT_EQ(Text(edit), c.text);
        // The length is asked for in two more ways, by the window call and by the edit's own
        // message, so a stored text and a stored length that drift apart are noticed.
        EXPECT_EQ(GetWindowTextLength(edit), static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 0, 0),
                  static_cast<LRESULT>(std::strlen(c.text)));
        // The next row's edit takes the same place and the same id, so this one has to go first.
        DestroyWindow(edit);
    }
}

// Takes the edit's pixels from inside the parent's handling of the two notifications. This works
// because SetWindowText sends them before it returns, so each snapshot shows the surface at that
// very moment.
TEST_F(EditTest, UpdateComesBeforeTheNewTextShowsAndChangeAfter) {
    HWND edit = MakeEdit("old");
    SetFocus(edit);
    Pump();
    std::vector<uint32_t> before = Pixels(edit);
    std::vector<uint32_t> atUpdate, atChange;
    // Returning false lets the message continue to its normal handling, so the hook just watches.
    // It holds references to local variables and must be cleared before they go out of scope.
    Override() = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        if (hwnd == parent_ && message == WM_COMMAND && HIWORD(lParam) == EN_UPDATE)
            atUpdate = Pixels(edit);
        if (hwnd == parent_ && message == WM_COMMAND && HIWORD(lParam) == EN_CHANGE)
            atChange = Pixels(edit);
        return false;
    };
    SetWindowText(edit, "new text");
    Override() = nullptr;
    EXPECT_EQ(atUpdate, before) << "EN_UPDATE: the old text still shows";
    EXPECT_NE(atChange, before) << "EN_CHANGE: the new text shows";
    // The picture at EN_CHANGE is already the final one: nothing is drawn later that the parent
    // could have missed.
    EXPECT_EQ(atChange, Pixels(edit));
}

TEST_F(EditTest, FocusNotifiesAndCarriesTheCaret) {
    HWND edit = MakeEdit("abc");
    // The different id keeps this edit's own EN_SETFOCUS out of Notifications, so that after the
    // focus moves here just the first edit's EN_KILLFOCUS is left.
    HWND other = MakeEdit("", ES_AUTOHSCROLL, 200, kEditId + 1);
    Log().clear();
    SetFocus(edit);
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_SETFOCUS}));
    // Starts at a position no caret has here, so a GetCaretPos that filled in nothing would fail
    // the comparison.
    POINT caret{-1, -1};
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, 1) << "the caret stands before the first character";
    Log().clear();
    SetFocus(other);
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_KILLFOCUS}));
    // This answer is what a dialog's keyboard handling asks for: the edit keeps characters and
    // arrows for itself, and its text is to be selected when Tab reaches it. Tab is not among the
    // keys it claims.
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

// One row of the key table: the keys pressed in order, starting with the caret at 0, and the
// selection they must leave.
struct KeyCase {
    const char* name;
    std::vector<std::tuple<int, bool, bool>> keys; // key, Shift, Ctrl
    std::pair<int, int> selection;
};

// In "one two three" the words start at 0, 4 and 8 and the text ends at 13. Ctrl+Right twice goes
// to 4 and 8, and Ctrl+Left back to 4. An unshifted arrow on a selection collapses it without a
// further step: End and two Shift+Left select 11 to 13, and Left then gives 11, not 10.
TEST_F(EditTest, KeysMoveTheCaretAndShiftExtendsTheSelection) {
    const KeyCase cases[] = {
        {"End", {{VK_END, false, false}}, {13, 13}},
        {"Shift+Home from the end", {{VK_END, false, false}, {VK_HOME, true, false}}, {0, 13}},
        {"Shift+Right twice", {{VK_RIGHT, true, false}, {VK_RIGHT, true, false}}, {0, 2}},
        {"Left ends a selection at its start",
         {{VK_END, false, false},
          {VK_LEFT, true, false},
          {VK_LEFT, true, false},
          {VK_LEFT, false, false}},
         {11, 11}},
        {"Right ends a selection at its end",
         {{VK_RIGHT, true, false}, {VK_RIGHT, true, false}, {VK_RIGHT, false, false}},
         {2, 2}},
        {"Ctrl+Right to the next word", {{VK_RIGHT, false, true}}, {4, 4}},
        {"Ctrl+Right twice and Ctrl+Left",
         {{VK_RIGHT, false, true}, {VK_RIGHT, false, true}, {VK_LEFT, false, true}},
         {4, 4}},
        {"Shift+Ctrl+Left from the end", {{VK_END, false, false}, {VK_LEFT, true, true}}, {8, 13}},
        {"Left at the start", {{VK_LEFT, false, false}}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit("one two three");
        SetFocus(edit);
        Pump();
        Log().clear();
        for (const auto& [vk, shift, ctrl] : c.keys) Press(vk, shift, ctrl);
        EXPECT_EQ(Selection(edit), c.selection);
        EXPECT_TRUE(Notifications().empty()) << "moving the caret changes no text";
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, TheMousePlacesTheCaretDragsAndSelectsWords) {
    const char* text = "one two three";
    HWND edit = MakeEdit(text);
    // The boundaries 4 and 7 enclose the word "two". Both points are measured up front, which is
    // sound because this short text does not scroll.
    POINT four = BoundaryPoint(edit, text, 4), seven = BoundaryPoint(edit, text, 7);
    Click(four.x, four.y);
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(4, 4)) << "a click selects nothing";
    Drag(four.x, four.y, seven.x, seven.y);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(4, 7));
    // The edit captures the mouse for a drag and has to release it when the button comes up.
    EXPECT_EQ(GetCapture(), 0);
    // Shift+click moves the selection's moving end, the anchor stays.
    POINT one = BoundaryPoint(edit, text, 1);
    // The drag left the anchor at 4 and the moving end at 7. Shift+click at 1 moves that end
    // across the anchor, so the selection reads 1 to 4, with the smaller number first.
    QueueKey(VK_SHIFT, true, false, false);
    Click(one.x, one.y);
    QueueKey(VK_SHIFT, false, false, false);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(1, 4));
    // Boundary 10 lies inside "three", which spans 8 to 13, so the double-click has to find the
    // word's limits in both directions.
    POINT inThree = BoundaryPoint(edit, text, 10);
    DoubleClick(inThree.x, inThree.y);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(8, 13)) << "a double-click selects the word";
}

// One edit goes through the key and character forms of the clipboard commands, each step building
// on the text and clipboard left by the one before.
TEST_F(EditTest, TheClipboardKeysCutCopyAndPaste) {
    HWND edit = MakeEdit("hello world");
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 5));
    Press('C', false, true); // Ctrl+C
    EXPECT_EQ(ClipboardText(), "hello");
    EXPECT_EQ(Text(edit), "hello world");

    Log().clear();
    // Positions 5 to 11 hold " world" with its leading space, which is why the later paste at 0
    // gives " worldhello".
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(5, 11));
    Press(VK_DELETE, true); // Shift+Del cuts
    EXPECT_EQ(Text(edit), "hello");
    EXPECT_EQ(ClipboardText(), " world");
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0));
    Press(VK_INSERT, true); // Shift+Ins pastes
    EXPECT_EQ(Text(edit), " worldhello");
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 6));
    Press(VK_INSERT, false, true); // Ctrl+Ins copies
    EXPECT_EQ(ClipboardText(), "world");
    // "world" is still selected, because copying leaves the selection alone; the cut therefore
    // turns " worldhello" into " hello" with the caret at 1.
    Type("\x18"); // Ctrl+X
    EXPECT_EQ(Text(edit), " hello");

    // Text that another program put on the host's clipboard is pasted, up to its line break.
    PutHostClipboard("from the host\r\nsecond line");
    // Pasted at caret 1, the 13 characters before the line break move the caret to 14. A
    // single-line edit takes nothing from the break onwards.
    Type("\x16"); // Ctrl+V
    EXPECT_EQ(Text(edit), " from the hosthello");
    EXPECT_EQ(Selection(edit), std::make_pair(14, 14));
}

// Walks through the clipboard's states: closed, opened, emptied, filled, closed, and emptied by
// another window. Opening it a second time fails even for the window that has it open.
TEST_F(EditTest, TheClipboardCallsKeepTheirRules) {
    EXPECT_FALSE(EmptyClipboard()) << "only an open clipboard is emptied";
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);
    ASSERT_TRUE(OpenClipboard(parent_));
    EXPECT_FALSE(OpenClipboard(parent_)) << "open once at a time";
    EXPECT_EQ(GetOpenClipboardWindow(), parent_);
    // Emptying makes the window that opened the clipboard its owner, and this ownership outlasts
    // CloseClipboard, as the later GetClipboardOwner shows.
    ASSERT_TRUE(EmptyClipboard());
    // Eight bytes hold "abc", a zero, "xyz" and the closing zero. The zero in the middle shows
    // that the text handed to the backend ends after three characters, whatever the block's size.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(block), "abc\0xyz", 8);
    GlobalUnlock(block);
    // From here the clipboard owns the block, so the test neither frees nor changes it. It was
    // unlocked first, as a block handed to the clipboard must be.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_EQ(GetClipboardData(CF_TEXT), block) << "the clipboard's own block is lent";
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), parent_);
    EXPECT_EQ(win16::backend::Current().ClipboardText(), std::optional<std::string>("abc"))
        << "CF_TEXT reaches the backend up to its zero";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    // The next owner's EmptyClipboard tells the last one.
    HWND edit = MakeEdit("x");
    Log().clear();
    // Opening with a different window makes that window the next owner; EmptyClipboard then sends
    // WM_DESTROYCLIPBOARD to the parent, the owner until now.
    ASSERT_TRUE(OpenClipboard(edit));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Only(parent_, WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(EditTest, APasswordShowsAsterisksAndStaysOffTheClipboardAndTheJournal) {
    std::vector<std::string> journal;
    // The observer is in place before the edit exists, so the lines for its creation and typing
    // are collected too. It refers to the local vector and is therefore removed before the test
    // returns.
    win16::harness::SetJournalObserver([&](const std::string& line) { journal.push_back(line); });
    HWND password = MakeEdit("", ES_AUTOHSCROLL | ES_PASSWORD);
    SetFocus(password);
    Type("s3cret");
    // An ordinary edit holding six asterisks is the reference picture for six typed characters. It
    // is moved down to y 50 because MakeEdit put it on top of the password edit.
    HWND plain = MakeEdit("******");
    SetWindowPos(plain, 0, 10, 50, 200, 24, SWP_NOZORDER);
    EXPECT_EQ(Text(password), "s3cret") << "the program reads the real text";
    EXPECT_EQ(SendMessage(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    // Takes the focus away so that both edits are compared in the same unfocused state.
    SetFocus(0);
    Pump();
    EXPECT_EQ(Pixels(password), Pixels(plain)) << "six asterisks, pixel for pixel";

    // A known text on the clipboard makes a wrong copy or cut visible: anything they put there
    // would replace it. The end 0x7FFF lies far past the text, so the selection covers the whole
    // of it.
    PutHostClipboard("before");
    SendMessage(password, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SendMessage(password, WM_COPY, 0, 0);
    SendMessage(password, WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(Text(password), "s3cret");
    win16::harness::SetJournalObserver({});
    for (const auto& line : journal) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

// Two edits with the same text and selection, 1 to 3 or "bc", differ in ES_NOHIDESEL. The focus
// goes to one and then the other, and the highlight is looked for in their pixels.
TEST_F(EditTest, ASelectionShowsInTheHighlightColoursOnlyWithTheFocus) {
    HWND edit = MakeEdit("abcdef");
    HWND noHide = MakeEdit("abcdef", ES_AUTOHSCROLL | ES_NOHIDESEL);
    SetWindowPos(noHide, 0, 10, 50, 200, 24, SWP_NOZORDER);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 3));
    SendMessage(noHide, EM_SETSEL, 0, MAKELONG(1, 3));
    SetFocus(edit);
    Pump();
    std::vector<uint32_t> px = Pixels(edit);
    RECT client;
    GetClientRect(edit, &client);
    int width = client.right;
    POINT from = BoundaryPoint(edit, "abcdef", 1), to = BoundaryPoint(edit, "abcdef", 3);
    // BoundaryPoint answers in screen coordinates, while the pixel array is indexed from the
    // client area's corner.
    ScreenToClient(edit, &from);
    ScreenToClient(edit, &to);
    uint32_t highlight = win16::gdi::PixelOf(GetSysColor(COLOR_HIGHLIGHT));
    uint32_t window = win16::gdi::PixelOf(GetSysColor(COLOR_WINDOW));
    uint32_t text = win16::gdi::PixelOf(GetSysColor(COLOR_WINDOWTEXT));
    // The band of the selection: highlight with its text between the two boundaries, on the
    // line's rows only; the window's colours on both sides of it.
    int row = client.bottom / 2;
    // The band is half open: the column at the first boundary belongs to it and the one at the
    // second does not. Inside it no pixel may have the normal text colour, outside it none the
    // highlight. Pixel x of a row lies at row * width + x.
    for (int x = 0; x < width; ++x) {
        uint32_t p = px[static_cast<size_t>(row * width + x)];
        if (x >= from.x && x < to.x)
            EXPECT_NE(p, text) << "x " << x;
        else
            EXPECT_NE(p, highlight) << "x " << x;
    }
    RECT line;
    SendMessage(edit, EM_GETRECT, 0, MakeFarPointer(&line));
    // A later check reads the row above the line, at line.top - 1, which exists only if the line
    // does not start at row 0.
    ASSERT_GT(line.top, 0);
    EXPECT_EQ(px[static_cast<size_t>(line.top * width + from.x)], highlight) << "the band's corner";
    EXPECT_EQ(px[static_cast<size_t>((line.top - 1) * width + from.x)], window) << "above it";
    EXPECT_EQ(px[static_cast<size_t>(line.top * width + to.x)], window) << "after it";
    EXPECT_GT(Count(px, COLOR_HIGHLIGHT), 0u);
    EXPECT_GT(Count(px, COLOR_HIGHLIGHTTEXT), 0u);
    // Without the focus the selection hides, unless ES_NOHIDESEL keeps it.
    EXPECT_GT(Count(Pixels(noHide), COLOR_HIGHLIGHT), 0u);
    // Moving the focus to the other edit takes it from the first, which must be repainted before
    // its pixels are read.
    SetFocus(noHide);
    Pump();
    EXPECT_EQ(Count(Pixels(edit), COLOR_HIGHLIGHT), 0u);
    EXPECT_EQ(Selection(edit), std::make_pair(1, 3)) << "hidden, not lost";
}

// Sixty wide letters overflow an edit 100 pixels wide. With ES_AUTOHSCROLL they are kept and the
// view follows the caret; without the style the typing is refused once the width is full.
TEST_F(EditTest, AutoScrollKeepsTheCaretInViewAndWithoutItTheWidthLimitsTheText) {
    std::string longText(60, 'w');
    HWND scrolling = MakeEdit("", ES_AUTOHSCROLL, 100);
    SetFocus(scrolling);
    Type(longText);
    EXPECT_EQ(Text(scrolling), longText);
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_GT(caret.x, 50);
    EXPECT_LT(caret.x, 100) << "the caret stays in view at the end";
    Press(VK_HOME);
    GetCaretPos(&caret);
    // Home scrolls the view back, so the caret stands at the left margin again.
    EXPECT_EQ(caret.x, 1);
    DestroyWindow(scrolling);

    HWND fixed = MakeEdit("", 0, 100);
    SetFocus(fixed);
    Log().clear();
    Type(longText);
    std::string kept = Text(fixed);
    EXPECT_GT(kept.size(), 3u);
    EXPECT_LT(kept.size(), longText.size()) << "typing stops where the width ends";
    std::vector<WORD> codes = Notifications();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), EN_MAXTEXT);
    // A kept character brings two codes and a refused one a single EN_MAXTEXT. If 8 of the 60
    // fitted, that would make 16 + 52 = 68. The count also shows that refusals go on for the rest
    // of the typing.
    EXPECT_EQ(codes.size(), kept.size() * 2 + (longText.size() - kept.size()));
}

TEST_F(EditTest, RightAlignedTextEndsAtTheRightEdge) {
    HWND edit = MakeEdit("42", ES_RIGHT, 120);
    Pump();
    std::vector<uint32_t> px = Pixels(edit);
    RECT client;
    GetClientRect(edit, &client);
    uint32_t text = win16::gdi::PixelOf(GetSysColor(COLOR_WINDOWTEXT));
    // The starting values lie outside the client area. If no text pixel were found, rightmost
    // would stay -1 and the last check would fail.
    int leftmost = client.right, rightmost = -1;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (px[static_cast<size_t>(y * client.right + x)] == text) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GT(leftmost, client.right / 2);
    EXPECT_GE(rightmost, client.right - 6);
}

// Moves the virtual clock by the blink time and looks at one pixel where the caret stands, so the
// result does not depend on real time.
TEST_F(EditTest, TheCaretBlinksOnTheClockAndHidesAsOftenAsItIsHidden) {
    HWND edit = MakeEdit("");
    SetFocus(edit);
    Pump();
    POINT at{0, 0};
    ClientToScreen(edit, &at);
    // The caret of an empty edit stands at x 1, just after the margin, and 12 rows down is about
    // the middle of an edit 24 high.
    at.x += 1;
    at.y += 12;
    // Looks at the composed screen, because the caret is added there; the window's own surface,
    // which Pixels reads, does not contain it.
    auto shown = [&] {
        win16::gdi::Surface screen = win16::user::ComposeScreen();
        return screen.At(at.x, at.y) != win16::gdi::PixelOf(GetSysColor(COLOR_WINDOW));
    };
    auto advance = [](UINT ms) {
        // Advancing the clock makes the blink due, and the Pump gives it the chance to be handled.
        win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + ms);
        Pump();
    };
    EXPECT_TRUE(shown()) << "a fresh caret is drawn";
    UINT blink = GetCaretBlinkTime();
    EXPECT_EQ(blink, 530u);
    advance(blink);
    EXPECT_FALSE(shown());
    advance(blink);
    EXPECT_TRUE(shown());
    EXPECT_EQ(Pixels(edit), Pixels(edit));
    EXPECT_EQ(Count(Pixels(edit), COLOR_WINDOWTEXT), 0u) << "the window's own pixels hold no caret";

    // Hiding counts: two HideCaret calls and one ShowCaret leave one hide outstanding, and a blink
    // period passing does not bring the caret back. The second ShowCaret settles the count and it
    // appears.
    HideCaret(edit);
    HideCaret(edit);
    ShowCaret(edit);
    EXPECT_FALSE(shown()) << "hidden twice, shown once";
    advance(blink);
    EXPECT_FALSE(shown());
    ShowCaret(edit);
    EXPECT_TRUE(shown());
    DestroyWindow(edit);
    EXPECT_FALSE(shown()) << "the caret goes with its window";
}

// A program filters what a field takes by subclassing it: its procedure sees every message first
// and hands the rest to the edit's own with CallWindowProc.
WNDPROCFN& EditsOwnProc() {
    // The window procedure's signature has no room for extra data, so the edit's former procedure
    // is kept in a static. It is null until the test stores it, which has to happen before
    // messages reach DigitsOnly.
    static WNDPROCFN proc = nullptr;
    return proc;
}

LRESULT CALLBACK DigitsOnly(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Drops printable characters that are not digits: '-' lies below '0' and letters lie above
    // '9'. Codes below the space pass on, which keeps Backspace working.
    if (message == WM_CHAR && wParam >= ' ' && (wParam < '0' || wParam > '9')) return 0;
    return CallWindowProc(EditsOwnProc(), hwnd, message, wParam, lParam);
}

// Puts DigitsOnly before the edit's own procedure, types through it, and then takes it out again.
TEST_F(EditTest, ASubclassedEditSeesEveryMessageFirst) {
    HWND edit = MakeEdit("");
    SetFocus(edit);
    WNDPROCFN filter = MakeProcInstance(DigitsOnly, kInstance);
    // GWL_WNDPROC holds a far pointer in a LONG, so the native function pointer is converted on
    // the way in and the returned one is resolved before it can be called.
    LONG own =
        SetWindowLong(edit, GWL_WNDPROC, MakeFarPointer(reinterpret_cast<const void*>(filter)));
    EditsOwnProc() = reinterpret_cast<WNDPROCFN>(ResolveFarPointer(own));
    WNDCLASS cls{};
    ASSERT_TRUE(GetClassInfo(0, "EDIT", &cls));
    EXPECT_EQ(EditsOwnProc(), cls.lpfnWndProc) << "the class's procedure was the window's";
    EXPECT_EQ(GetWindowLong(edit, GWL_WNDPROC),
              MakeFarPointer(reinterpret_cast<const void*>(filter)));
    Log().clear();
    // The letter and the hyphen are dropped, leaving "123", and Backspace makes it "12". That is
    // four changes with two notifications each, hence 8.
    Type("1a2-3");
    Press(VK_BACK);
    EXPECT_EQ(Text(edit), "12");
    EXPECT_EQ(Notifications().size(), 8u)
        << "three digits and a Backspace, each EN_UPDATE and EN_CHANGE";
    // The former procedure must be back in the window before the instance is freed; otherwise the
    // next message would go through a freed pointer.
    SetWindowLong(edit, GWL_WNDPROC, own);
    FreeProcInstance(filter);
    Type("b");
    EXPECT_EQ(Text(edit), "12b") << "the edit's own procedure takes letters again";
}

// One row of the message table: what is sent to the edit and the exact value it must return.
struct AnswerCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
};

TEST_F(EditTest, TheEditMessagesAnswerAsWindowsDoes) {
    HWND edit = MakeEdit("hello world");
    // Selects "world", positions 6 to 11. The table relies on it: the EM_LINELENGTH with 0xFFFF
    // counts the characters outside the selection, 11 - 5 = 6.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(6, 11));
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE) << "WM_SETTEXT leaves it unmodified";
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), FALSE);
    const AnswerCase cases[] = {
        {"EM_GETSEL", EM_GETSEL, 0, 0, MAKELONG(6, 11)},
        {"EM_LINELENGTH of the text", EM_LINELENGTH, 0, 0, 11},
        {"EM_LINELENGTH of what the selection leaves", EM_LINELENGTH, 0xFFFF, 0, 6},
        {"EM_GETLINECOUNT", EM_GETLINECOUNT, 0, 0, 1},
        {"EM_LINEINDEX of the line", EM_LINEINDEX, 0, 0, 0},
        {"EM_LINEINDEX beyond it", EM_LINEINDEX, 1, 0, -1},
        {"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, 0, 0, 11},
        {"EM_GETPASSWORDCHAR without ES_PASSWORD", EM_GETPASSWORDCHAR, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessage(edit, c.message, c.wParam, c.lParam), c.answer);
    }
    // EM_GETLINE: the buffer's first word is its size; the line comes without a zero.
    char line[8];
    // The filler byte shows how far EM_GETLINE writes: the sixth byte must still hold it
    // afterwards, so no terminating zero was added.
    std::memset(line, 0xCC, sizeof line);
    // The two bytes form the little-endian word 5, the number of characters that may be copied.
    // The answer overwrites this word.
    line[0] = 5;
    line[1] = 0;
    EXPECT_EQ(SendMessage(edit, EM_GETLINE, 0, MakeFarPointer(line)), 5);
    EXPECT_EQ(std::string(line, 5), "hello");
    EXPECT_EQ(static_cast<unsigned char>(line[5]), 0xCC);
    // A change marks it modified and can be taken back; a second undo brings it again.
    SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("there"));
    // "there" took the place of the selected "world". The undo swaps them back, and a second undo
    // swaps again, so one level of undo also serves as redo.
    EXPECT_EQ(Text(edit), "hello there");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), TRUE);
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), TRUE);
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "hello world");
    EXPECT_EQ(Selection(edit), std::make_pair(6, 11)) << "what came back is selected";
    SendMessage(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "hello there");
    SendMessage(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), FALSE);
    SendMessage(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE);
    // EM_SETPASSWORDCHAR turns the password style on and off.
    SendMessage(edit, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '#');
    EXPECT_EQ(GetWindowLong(edit, GWL_STYLE) & ES_PASSWORD, ES_PASSWORD);
    SendMessage(edit, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(GetWindowLong(edit, GWL_STYLE) & ES_PASSWORD, 0);
    // A selection's start of -1 takes the selection away and leaves the caret.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(2, 4));
    // 0xFFFF in the low word is the start of -1. The caret was at the end of the selection 2 to 4,
    // so 4 remains as both ends.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0xFFFF, 0));
    EXPECT_EQ(Selection(edit), std::make_pair(4, 4));
}

// The parent answers WM_CTLCOLOR for the edit with a brush and a background colour of the same
// red, and the edit's client area must then show red in place of the window colour.
TEST_F(EditTest, TheParentsColourForEditsIsHonoured) {
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    std::vector<WORD> kinds;
    // Returning true makes the hook's result the message's answer. It is set before the edit is
    // made, so the first painting asks the parent too.
    Override() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (hwnd != parent_ || message != WM_CTLCOLOR) return false;
        kinds.push_back(HIWORD(lParam));
        SetBkColor(static_cast<HDC>(wParam), RGB(200, 0, 0));
        result = red;
        return true;
    };
    HWND edit = MakeEdit("");
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    Override() = nullptr;
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), CTLCOLOR_EDIT);
    EXPECT_EQ(Count(Pixels(edit), COLOR_WINDOW), 0u);
    std::vector<uint32_t> px = Pixels(edit);
    EXPECT_EQ(px[px.size() / 2], win16::gdi::PixelOf(RGB(200, 0, 0)));
    DestroyWindow(edit);
    // The brush belongs to the test, as the edit merely paints with it, and it is deleted once the
    // edit is gone.
    DeleteObject(red);
}

// A drag leaves the edit on the right and the mouse then stays still, so further selection has to
// come from a timer.
TEST_F(EditTest, ADragPastTheEdgeGoesOnScrollingWhileTheMouseStaysThere) {
    std::string text(80, 'm');
    HWND edit = MakeEdit(text.c_str(), ES_AUTOHSCROLL, 100);
    RECT r;
    GetWindowRect(edit, &r);
    int y = (r.top + r.bottom) / 2;
    // The press lands 3 pixels from the window's left edge, at the start of the text, which puts
    // the anchor at 0. No button release is queued yet, so the drag is still going on when the
    // clock starts moving.
    QueueMouseMove(r.left + 3, y);
    QueueMouseButton(1, true, r.left + 3, y);
    QueueMouseMove(r.right + 20, y);
    Pump();
    int first = Selection(edit).second;
    EXPECT_GT(first, 0);
    // The mouse stays put past the right edge: the clock alone moves the selection on.
    for (int i = 0; i < 10; ++i) {
        // The time passes in ten steps with a Pump after each, so that timer ticks are handled one
        // by one; timer messages waiting in a queue can merge into one. At least 8 more characters
        // must be selected after the ten steps.
        win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + 100);
        Pump();
    }
    int later = Selection(edit).second;
    EXPECT_GE(later, first + 8) << "one character a tick";
    // The release comes at the same outside point, so it does not move the selection's end by
    // itself. A further second on the clock then has to change nothing.
    QueueMouseButton(1, false, r.right + 20, y);
    Pump();
    win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + 1000);
    Pump();
    EXPECT_EQ(Selection(edit).second, later) << "the button's release ends the scrolling";
    EXPECT_EQ(Selection(edit).first, 0);
}

TEST_F(EditTest, AltBackspaceUndoesAndADisabledEditGraysItsText) {
    HWND edit = MakeEdit("abc");
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(3, 3));
    Type("d");
    // With Alt held, Backspace does not delete but takes back the typed 'd'.
    AltKey(VK_BACK);
    Pump();
    EXPECT_EQ(Text(edit), "abc");
    SetFocus(0);
    // Confirms that the enabled edit draws in the window text colour; without this the zero count
    // after disabling would prove little.
    EXPECT_GT(Count(Pixels(edit), COLOR_WINDOWTEXT), 0u);
    EnableWindow(edit, FALSE);
    Pump();
    std::vector<uint32_t> px = Pixels(edit);
    EXPECT_EQ(Count(px, COLOR_WINDOWTEXT), 0u);
    EXPECT_GT(Count(px, COLOR_GRAYTEXT), 0u);
}

// Runs five ways of changing the text against both notifications, ten cases in all. In each the
// edit is destroyed while its own code is still handling the change, so that code must not touch
// the edit's data once the parent's answer returns.
TEST_F(EditTest, AParentThatDestroysTheEditWhileItHearsOfAChangeIsNoFault) {
    const std::function<void(HWND)> changes[] = {
        [](HWND) { Type("x"); },
        [](HWND e) { SendMessage(e, EM_UNDO, 0, 0); },
        [](HWND e) { SendMessage(e, WM_CUT, 0, 0); },
        [](HWND e) { SetWindowText(e, "new"); },
        [](HWND e) { SendMessage(e, EM_REPLACESEL, 0, MakeFarPointer("more")); },
    };
    for (WORD code : {EN_UPDATE, EN_CHANGE}) {
        for (const auto& change : changes) {
            HWND edit = MakeEdit("text");
            SetFocus(edit);
            // Gives EM_UNDO something to take back, and the selection after it gives WM_CUT
            // something to cut. Both come before the hook is set, so their own notifications do
            // not destroy the edit too early.
            SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("abc"));
            SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 2));
            // Destroys the window named in the low word of lParam, which is the edit that sent the
            // notification. The comparison with the code lets other notifications, such as the
            // loss of focus during the destruction, pass through.
            Override() = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
                if (hwnd == parent_ && message == WM_COMMAND && HIWORD(lParam) == code)
                    DestroyWindow(LOWORD(lParam));
                return false;
            };
            change(edit);
            Override() = nullptr;
            // This also proves that the notification arrived: without it the edit would still
            // exist.
            EXPECT_FALSE(IsWindow(edit));
        }
    }
}

} // namespace
