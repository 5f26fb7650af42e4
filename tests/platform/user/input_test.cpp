// Input as the program sees it: key messages with the Win16 lParam (repeat count, scan code,
// extended key, Alt context, previous state, transition), system keys for an icon without the
// focus, characters from TranslateMessage, mouse messages in client or screen coordinates with
// the hit code, double clicks only for CS_DBLCLKS classes, and what lies under a point.
#include "window_fixture.h"

namespace {

using namespace window_tests;
using win16::user::QueueKey;
using win16::user::QueueMouseButton;
using win16::user::QueueMouseMove;

// System keys and characters stop at the test's procedure: no menu opens.
bool SwallowSystemKeys(HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    // The result is zeroed for every message, but only the three system messages return true,
    // which marks them as handled. Everything else returns false and goes on its normal way.
    r = 0;
    return m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR;
}

// One key with the first message it must give. The messages for the repeat and the release are
// worked out from the same row, so a row holds only the values of the first press.
struct KeyCase {
    const char* name;
    bool minimized;
    int vk;
    bool alt;
    UINT message;
    // The value for the first press, with bits 30 and 31 clear.
    DWORD lParam;
};

TEST_F(WindowTest, KeyMessagesCarryTheWin16LParam) {
    // The low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended key and
    // bit 29 the Alt context. So 0x01480001 is one press of scan code 0x48 with the extended bit,
    // and 0x202D0001 is one press of 0x2D with Alt held.
    static const KeyCase cases[] = {
        {"F1 with the focus", false, VK_F1, false, WM_KEYDOWN, 0x003B0001},
        {"Up is an extended key", false, VK_UP, false, WM_KEYDOWN, 0x01480001},
        {"Alt+X is a system key with bit 29", false, 'X', true, WM_SYSKEYDOWN, 0x202D0001},
        {"F10 is a system key", false, VK_F10, false, WM_SYSKEYDOWN, 0x00440001},
        {"F1 on an icon: a system key without bit 29", true, VK_F1, false, WM_SYSKEYDOWN,
         0x003B0001},
    };
    Override() = SwallowSystemKeys;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        if (c.minimized) ShowWindow(hwnd, SW_SHOWMINIMIZED);
        // An icon has no focus, so its keys go to the active window as system keys. The minimized
        // case means nothing unless the icon is still the active window.
        ASSERT_EQ(GetActiveWindow(), hwnd);
        QueueKey(c.vk, true, c.alt, false);
        QueueKey(c.vk, true, c.alt, false); // held: the repeat has bit 30
        QueueKey(c.vk, false, c.alt, false);
        // The keys are queued but not yet dispatched here, so this drops only what creating and
        // minimizing the window recorded.
        Log().clear();
        Pump();
        std::vector<Recorded> keys;
        // The range from WM_KEYDOWN to WM_SYSKEYUP also takes in WM_CHAR, so characters are kept
        // out by name. Press, repeat and release must then leave exactly three records.
        for (const auto& r : Log())
            if (r.hwnd == hwnd && r.message >= WM_KEYDOWN && r.message <= WM_SYSKEYUP &&
                r.message != WM_CHAR && r.message != WM_SYSCHAR)
                keys.push_back(r);
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(keys[0].message, c.message);
        EXPECT_EQ(static_cast<DWORD>(keys[0].lParam), c.lParam);
        // For F1 the repeat is 0x003B0001 with bit 30 added, 0x403B0001, because the key was
        // already down.
        EXPECT_EQ(static_cast<DWORD>(keys[1].lParam), c.lParam | (1u << 30));
        // WM_KEYUP and WM_SYSKEYUP each follow their key-down message by one, so the release must
        // stay in the same family as the press.
        EXPECT_EQ(keys[2].message, c.message + 1);
        // A release has both the previous state (bit 30) and the transition (bit 31) set: Alt+X
        // ends as 0xE02D0001. The cast to DWORD keeps the comparison unsigned although bit 31 is
        // set.
        EXPECT_EQ(static_cast<DWORD>(keys[2].lParam), c.lParam | (3u << 30));
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowTest, TranslateMessageTypesCharactersAndSystemCharacters) {
    Override() = SwallowSystemKeys;
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    QueueKey(VK_RETURN, true, false, false);
    QueueKey(VK_RETURN, false, false, false);
    // Shift gives no character of its own, but it must be down when A is translated, or the result
    // would be 'a'. It is released before B.
    QueueKey(VK_SHIFT, true, false, false);
    QueueKey('A', true, false, false);
    QueueKey('A', false, false, false);
    QueueKey(VK_SHIFT, false, false, false);
    // A key whose character the host types itself is not typed twice.
    QueueKey('B', true, false, true);
    // This is the only source of the 'b'. If TranslateMessage also made a character for the B key,
    // the list below would have a fourth entry.
    win16::user::QueueChar('b', true);
    QueueKey('B', false, false, true);
    Log().clear();
    Pump();
    std::vector<WPARAM> chars;
    for (const auto& r : Only(hwnd, WM_CHAR)) chars.push_back(r.wParam);
    // Comparing the whole list checks the order and also that no key gave an extra character.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'\r', 'A', 'b'}));

    QueueKey(VK_MENU, true, true, false);
    QueueKey('P', true, true, false);
    QueueKey('P', false, true, false);
    // Alt is no longer held once its own release is reported, so the Alt argument is false here
    // while it is true for the press.
    QueueKey(VK_MENU, false, false, false);
    Log().clear();
    Pump();
    auto sysChars = Only(hwnd, WM_SYSCHAR);
    // Only P may give a WM_SYSCHAR; the Alt key itself gives none. The character is lower case
    // because Shift is up.
    ASSERT_EQ(sysChars.size(), 1u);
    EXPECT_EQ(sysChars[0].wParam, 'p');
}

TEST_F(WindowTest, MouseMessagesUseClientCoordinatesAndHitCodes) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    POINT origin{0, 0};
    // The client origin is asked for rather than computed, so the expected 5 and 7 do not depend
    // on the border and caption sizes.
    ClientToScreen(hwnd, &origin);
    Log().clear();
    QueueMouseMove(origin.x + 5, origin.y + 7);
    QueueMouseButton(1, true, origin.x + 5, origin.y + 7);
    QueueMouseButton(1, false, origin.x + 5, origin.y + 7);
    Pump();
    auto down = Only(hwnd, WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(LOWORD(down[0].lParam), 5);
    EXPECT_EQ(HIWORD(down[0].lParam), 7);
    // The key state in wParam already includes the button that this message reports as pressed.
    EXPECT_EQ(down[0].wParam, MK_LBUTTON);
    auto cursor = Only(hwnd, WM_SETCURSOR);
    ASSERT_FALSE(cursor.empty());
    EXPECT_EQ(LOWORD(cursor[0].lParam), HTCLIENT);

    // On the caption the messages are non-client ones with the hit code and screen points.
    Log().clear();
    // The window spans x 100 to 400 and starts at y 100, so this point is in the caption, 5 pixels
    // below the top edge. The same 250 and 105 must come back unconverted.
    QueueMouseMove(250, 105);
    Pump();
    auto nc = Only(hwnd, WM_NCMOUSEMOVE);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].wParam, HTCAPTION);
    EXPECT_EQ(LOWORD(nc[0].lParam), 250);
    EXPECT_EQ(HIWORD(nc[0].lParam), 105);

    // With the capture every message goes to the capturing window in its client coordinates.
    SetCapture(hwnd);
    Log().clear();
    // This point is 20 pixels left of the client area, where the window would get no WM_MOUSEMOVE
    // without the capture.
    QueueMouseMove(origin.x - 20, origin.y + 1);
    Pump();
    auto moves = Only(hwnd, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // LOWORD is unsigned and would read -20 as 65516, so the word is turned back into a signed
    // 16-bit value first.
    EXPECT_EQ(static_cast<int16_t>(LOWORD(moves[0].lParam)), -20);
    ReleaseCapture();
}

struct ClickCase {
    const char* className;
    DWORD secondAfter; // ms
    // Horizontal distance in pixels between the first and the second click.
    int secondDx;
    bool dblclk;
};

TEST_F(WindowTest, DoubleClicksOnlyForDblClkClassesWithinTimeAndDistance) {
    // The first row meets all conditions. Each of the others breaks just one: the time, the
    // distance or the class style.
    static const ClickCase cases[] = {
        {kDoubleClickClass, 100, 0, true},
        {kDoubleClickClass, 600, 0, false},
        {kDoubleClickClass, 100, 5, false},
        {kClass, 100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " after " + std::to_string(c.secondAfter));
        HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, c.className);
        POINT p{20, 20};
        ClientToScreen(hwnd, &p);
        QueueMouseButton(1, true, p.x, p.y);
        QueueMouseButton(1, false, p.x, p.y);
        // The first click is dispatched before the clock moves, so the gap between the two clicks
        // is exactly secondAfter. Its messages are then cleared and only the second click is
        // compared.
        Pump();
        win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + c.secondAfter);
        Log().clear();
        QueueMouseButton(1, true, p.x + c.secondDx, p.y);
        QueueMouseButton(1, false, p.x + c.secondDx, p.y);
        Pump();
        // A double click replaces the second WM_LBUTTONDOWN and does not come in addition to it;
        // the WM_LBUTTONUP follows either way.
        EXPECT_TRUE(
            SequenceIs(SequenceOf(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
                       {{static_cast<UINT>(c.dblclk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN), posted},
                        {WM_LBUTTONUP, posted}}));
        DestroyWindow(hwnd);
        // The next case clicks the same screen point, so the clock moves on by a second to keep
        // its first click from pairing with this one.
        win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + 1000);
    }
}

TEST_F(WindowTest, AClickActivatesTheWindowUnderIt) {
    HWND back = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND front = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 200, 200);
    ASSERT_EQ(GetActiveWindow(), front);
    Log().clear();
    // The point lies inside the back window, and the front one starts at x 400, so the click can
    // only reach the inactive window.
    QueueMouseButton(1, true, 100, 100);
    QueueMouseButton(1, false, 100, 100);
    Pump();
    // The sequence below has the whole activation sent before the posted WM_LBUTTONDOWN. The
    // release gets its own hit test and cursor message, but no second WM_MOUSEACTIVATE.
    EXPECT_EQ(GetActiveWindow(), back);
    // Within one program no WM_ACTIVATEAPP passes; the window comes to the top before it is
    // drawn active.
    EXPECT_TRUE(
        SequenceIs(SequenceOf(back), {{WM_NCHITTEST, sent},
                                      {WM_MOUSEACTIVATE, sent},
                                      {WM_WINDOWPOSCHANGING, sent},
                                      {WM_WINDOWPOSCHANGED, sent},
                                      {WM_NCACTIVATE, sent | wparam, TRUE},
                                      {WM_ACTIVATE, sent | wparam | lparam, WA_CLICKACTIVE, front},
                                      {WM_SETFOCUS, sent | defwinproc | wparam, front},
                                      {WM_SETCURSOR, sent | wparam, back},
                                      {WM_LBUTTONDOWN, posted | wparam, MK_LBUTTON},
                                      {WM_NCHITTEST, sent},
                                      {WM_SETCURSOR, sent | wparam, back},
                                      {WM_LBUTTONUP, posted | wparam, 0},
                                      {WM_PAINT, posted | optional}}));
}

TEST_F(WindowTest, WindowFromPointFindsIconsWithTheirTitlesAndElseTheDesktop) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, kClass, hwnd);
    // The child covers 10 to 60 by 10 to 30 in client coordinates, so this point belongs to both
    // windows and the child must win.
    POINT inChild{15, 15};
    ClientToScreen(hwnd, &inChild);
    EXPECT_EQ(WindowFromPoint(inChild), child);
    EXPECT_EQ(WindowFromPoint(POINT{700, 700}), GetDesktopWindow());
    ShowWindow(hwnd, SW_MINIMIZE);
    RECT icon;
    // For an icon this is the rectangle of the icon without its title. The second point below lies
    // 4 pixels under it, so a test against this rectangle alone would miss it.
    GetWindowRect(hwnd, &icon);
    EXPECT_EQ(WindowFromPoint(
                  POINT{static_cast<int16_t>(icon.left + 16), static_cast<int16_t>(icon.top + 16)}),
              hwnd);
    // The title below the icon counts as the icon.
    EXPECT_EQ(WindowFromPoint(POINT{static_cast<int16_t>(icon.left + 16),
                                    static_cast<int16_t>(icon.bottom + 4)}),
              hwnd);
}

} // namespace
