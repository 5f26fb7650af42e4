// The non-client frame: what each point of a window's frame answers to WM_NCHITTEST, the caption
// drawn in the active and inactive caption colours, and the mouse on the frame: a caption drag
// moves the window once at the release, a border drag sizes it, a caption box acts only when
// released on it, double clicks on the caption and the system-menu box maximize and close, and
// an icon opens its system menu on a click and is restored by a double click.
#include "ui_fixture.h"

#include "gdi/surface.h"

namespace {

using namespace ui_tests;

// A 200×150 WS_OVERLAPPEDWINDOW | WS_VSCROLL window at (100, 100): a 4-pixel sizing border,
// the caption's 18 rows from y 104 with its line at 122, the system-menu box at x 104..121, the
// maximize box at 277..295 and the minimize box at 258..276, the client area from (104, 123) to
// (280, 246) and the scroll bar from x 280 to 296 sharing the frame's inner line.
struct HitCase {
    const char* where;
    int x, y;
    int hit;
};

TEST_F(UiTest, HitTestingFindsEveryPartOfTheFrame) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 200, 150);
    static const HitCase cases[] = {
        {"caption", 200, 110, HTCAPTION},
        {"system-menu box", 110, 112, HTSYSMENU},
        {"minimize box", 265, 112, HTMINBUTTON},
        {"maximize box", 288, 112, HTMAXBUTTON},
        {"left border", 101, 180, HTLEFT},
        {"right border", 298, 180, HTRIGHT},
        {"top border", 200, 101, HTTOP},
        {"bottom border", 200, 248, HTBOTTOM},
        {"top-left corner", 101, 101, HTTOPLEFT},
        {"top border near the left corner", 115, 101, HTTOPLEFT},
        {"left border near the top corner", 101, 115, HTTOPLEFT},
        {"top-right corner", 298, 101, HTTOPRIGHT},
        {"bottom-left corner", 101, 248, HTBOTTOMLEFT},
        {"bottom-right corner", 298, 248, HTBOTTOMRIGHT},
        {"frame's inner line", 296, 180, HTRIGHT},
        {"scroll bar's up arrow", 288, 130, HTVSCROLL},
        {"scroll bar's shaft", 288, 180, HTVSCROLL},
        {"scroll bar's down arrow", 288, 240, HTVSCROLL},
        {"client area", 150, 180, HTCLIENT},
        {"client's first pixel", 104, 123, HTCLIENT},
        {"client's last pixel", 279, 245, HTCLIENT},
        {"outside", 50, 50, HTNOWHERE},
        {"just right of the window", 300, 180, HTNOWHERE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(static_cast<int16_t>(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELONG(c.x, c.y))),
                  c.hit);
    }

    // With both bars the square between them is the size box; an icon is caption everywhere.
    HWND both =
        Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 400, 100, 200, 150);
    RECT client;
    GetClientRect(both, &client);
    POINT corner{static_cast<int16_t>(client.right + 5), static_cast<int16_t>(client.bottom + 5)};
    ClientToScreen(both, &corner);
    EXPECT_EQ(SendMessage(both, WM_NCHITTEST, 0, MAKELONG(corner.x, corner.y)), HTSIZE);
    POINT below{static_cast<int16_t>(client.right / 2), static_cast<int16_t>(client.bottom + 5)};
    ClientToScreen(both, &below);
    EXPECT_EQ(SendMessage(both, WM_NCHITTEST, 0, MAKELONG(below.x, below.y)), HTHSCROLL);
    ShowWindow(both, SW_SHOWMINIMIZED);
    RECT icon;
    GetWindowRect(both, &icon);
    EXPECT_EQ(SendMessage(both, WM_NCHITTEST, 0, MAKELONG(icon.left + 3, icon.top + 3)), HTCAPTION);
}

TEST_F(UiTest, TheCaptionShowsTheActiveAndInactiveCaptionColours) {
    HWND first = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, kClass, 0, "A");
    auto pixel = [](HWND hwnd) {
        win16::user::Window* w = win16::user::FindWindowRecord(hwnd);
        // Just right of the system-menu box and its line, halfway down the caption.
        return w->surface->At(4 + 18 + 3, 4 + 9);
    };
    ASSERT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(pixel(first), win16::gdi::PixelOf(GetSysColor(COLOR_ACTIVECAPTION)));
    HWND second = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 150, kClass, 0, "B");
    ASSERT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(pixel(first), win16::gdi::PixelOf(GetSysColor(COLOR_INACTIVECAPTION)));
    EXPECT_EQ(pixel(second), win16::gdi::PixelOf(GetSysColor(COLOR_ACTIVECAPTION)));
}

TEST_F(UiTest, DraggingTheCaptionMovesTheWindowOnceAtTheRelease) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    Log().clear();
    Drag(180, 110, 280, 160);
    Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 200);
    auto moves = Only(hwnd, WM_MOVE);
    ASSERT_EQ(moves.size(), 1u) << "one WM_MOVE, at the end of the drag";
    EXPECT_EQ(LOWORD(moves[0].lParam), 204);
    EXPECT_EQ(HIWORD(moves[0].lParam), 173);

    // A click without movement moves nothing; Escape in the middle of a drag cancels it.
    Log().clear();
    Click(250, 160);
    QueueMouseMove(300, 162);
    QueueMouseButton(1, true, 300, 162);
    QueueMouseMove(350, 260);
    Keys({VK_ESCAPE});
    QueueMouseButton(1, false, 350, 260);
    Pump();
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_TRUE(Only(hwnd, WM_MOVE).empty());
}

TEST_F(UiTest, DraggingTheBorderSizesTheWindowWithinItsLimits) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    Log().clear();
    Drag(298, 180, 348, 180);
    Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 350);
    EXPECT_EQ(r.bottom, 250);
    EXPECT_FALSE(Only(hwnd, WM_SIZE).empty());

    // The top-left corner, pushed far inward, stops at the smallest window.
    Drag(101, 101, 340, 240);
    Pump();
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK));
    EXPECT_EQ(r.right, 350);
    EXPECT_EQ(r.bottom, 250);
}

TEST_F(UiTest, ACaptionBoxActsOnlyWhenReleasedOnIt) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    // Pressed on the maximize box, released beside it: nothing.
    Drag(288, 112, 200, 112);
    Pump();
    EXPECT_FALSE(IsZoomed(hwnd));
    Click(288, 112);
    Pump();
    EXPECT_TRUE(IsZoomed(hwnd));
    // Maximized, the same box restores.
    RECT r;
    GetWindowRect(hwnd, &r);
    Click(r.right - GetSystemMetrics(SM_CXFRAME) - 9, r.top + GetSystemMetrics(SM_CYFRAME) + 9);
    Pump();
    EXPECT_FALSE(IsZoomed(hwnd));
    Click(265, 112);
    Pump();
    EXPECT_TRUE(IsIconic(hwnd));
}

TEST_F(UiTest, DoubleClicksOnTheCaptionAndTheSystemMenuBox) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    DoubleClick(200, 110);
    Pump();
    EXPECT_TRUE(IsZoomed(hwnd));
    RECT r;
    GetWindowRect(hwnd, &r);
    DoubleClick((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + 9);
    Pump();
    EXPECT_FALSE(IsZoomed(hwnd));

    Log().clear();
    DoubleClick(110, 112);
    Pump();
    EXPECT_FALSE(Only(hwnd, WM_INITMENU).empty()) << "the first click opened the menu";
    EXPECT_FALSE(Only(hwnd, WM_CLOSE).empty());
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(UiTest, AnIconOpensItsSystemMenuOnAClickAndIsRestoredByADoubleClick) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    Pump();
    RECT icon;
    GetWindowRect(hwnd, &icon);
    int x = icon.left + 10, y = icon.top + 10;

    Log().clear();
    Click(x, y);
    Keys({VK_ESCAPE});
    Pump();
    EXPECT_EQ(Only(hwnd, WM_INITMENU).size(), 1u);
    EXPECT_TRUE(IsIconic(hwnd));

    Log().clear();
    DoubleClick(x, y);
    Pump();
    EXPECT_FALSE(IsIconic(hwnd));
    bool restored = false;
    for (WPARAM command : Params(hwnd, WM_SYSCOMMAND)) restored |= command == SC_RESTORE;
    EXPECT_TRUE(restored) << "the double click is SC_RESTORE, which the window may handle itself";

    // Dragged, an icon moves and keeps its new place.
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    GetWindowRect(hwnd, &icon);
    Log().clear();
    Drag(icon.left + 10, icon.top + 10, icon.left + 110, icon.top - 190);
    Pump();
    RECT moved;
    GetWindowRect(hwnd, &moved);
    EXPECT_EQ(moved.left, icon.left + 100);
    EXPECT_EQ(moved.top, icon.top - 200);
    EXPECT_TRUE(Only(hwnd, WM_INITMENU).empty()) << "a drag opens no menu";
    ShowWindow(hwnd, SW_RESTORE);
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    GetWindowRect(hwnd, &icon);
    EXPECT_EQ(icon.left, moved.left);
    EXPECT_EQ(icon.top, moved.top);
}

} // namespace
