// Placement and geometry: the window placement round trip, minimized icons at the next free
// place along the bottom of the screen (or where the placement says), the "window" journal
// event, and window scroll bars that give their room to the client area when their range is
// empty.
#include "window_fixture.h"

#include "support/test_support.h"

namespace {

using namespace window_tests;

TEST_F(WindowTest, PlacementRoundTrip) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    WINDOWPLACEMENT in{};
    in.length = sizeof in;
    in.flags = WPF_SETMINPOSITION;
    in.showCmd = SW_SHOWMINIMIZED;
    in.ptMinPosition = POINT{300, 600};
    in.rcNormalPosition = RECT{40, 50, 240, 190};
    ASSERT_EQ(sizeof in, 22u);
    ASSERT_TRUE(SetWindowPlacement(hwnd, &in));
    EXPECT_TRUE(IsIconic(hwnd));
    RECT icon;
    GetWindowRect(hwnd, &icon);
    EXPECT_EQ(icon.left, 300);
    EXPECT_EQ(icon.top, 600);
    EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXICON));

    WINDOWPLACEMENT out{};
    ASSERT_TRUE(GetWindowPlacement(hwnd, &out));
    EXPECT_EQ(out.length, 22);
    EXPECT_EQ(out.showCmd, SW_SHOWMINIMIZED);
    EXPECT_EQ(out.ptMinPosition.x, 300);
    EXPECT_EQ(out.ptMinPosition.y, 600);
    EXPECT_EQ(out.rcNormalPosition.left, 40);
    EXPECT_EQ(out.rcNormalPosition.bottom, 190);

    ShowWindow(hwnd, SW_RESTORE);
    RECT normal;
    GetWindowRect(hwnd, &normal);
    EXPECT_EQ(normal.left, 40);
    EXPECT_EQ(normal.top, 50);
    EXPECT_EQ(normal.right, 240);
    EXPECT_EQ(normal.bottom, 190);

    // A placement of a shown window moves it without another show state.
    in.showCmd = SW_SHOWNA;
    in.flags = 0;
    in.rcNormalPosition = RECT{10, 20, 210, 220};
    SetWindowPlacement(hwnd, &in);
    GetWindowRect(hwnd, &normal);
    EXPECT_EQ(normal.left, 10);
    EXPECT_FALSE(IsIconic(hwnd));
}

TEST_F(WindowTest, IconsTakeTheNextFreePlaceAlongTheBottom) {
    int height = GetSystemMetrics(SM_CYSCREEN);
    int spacing = GetSystemMetrics(SM_CXICONSPACING);
    HWND first = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND second = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(first, SW_MINIMIZE);
    ShowWindow(second, SW_MINIMIZE);
    RECT a, b;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    EXPECT_EQ(a.left, (spacing - 32) / 2);
    EXPECT_GT(a.top, height - spacing);
    EXPECT_LT(a.bottom, height);
    EXPECT_EQ(b.left - a.left, spacing);
    EXPECT_EQ(b.top, a.top);

    // An icon keeps its place: restored and minimized again, it comes back to it.
    ShowWindow(first, SW_RESTORE);
    HWND third = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(third, SW_MINIMIZE);
    RECT c;
    GetWindowRect(third, &c);
    EXPECT_EQ(c.left, a.left) << "the place the first icon left is free again";
    ShowWindow(first, SW_MINIMIZE);
    GetWindowRect(first, &a);
    EXPECT_EQ(a.left, c.left);
}

TEST_F(WindowTest, ShowStatesAndRectanglesAreJournaled) {
    testing_support::JournalRecorder journal;
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW, 10, 20, 200, 100);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ShowWindow(hwnd, SW_SHOWNORMAL); // no change, no event
    MoveWindow(hwnd, 30, 40, 200, 100, TRUE);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    ShowWindow(hwnd, SW_HIDE);
    std::vector<std::string> events;
    for (const auto& line : journal.lines())
        if (testing_support::JsonField(line, "event") == "window")
            events.push_back(testing_support::JsonField(line, "show") + " " +
                             testing_support::JsonField(line, "rect"));
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    std::string maximized =
        "maximized -4,-4," + std::to_string(w + 4) + "," + std::to_string(h + 4);
    std::string hidden = "hidden -4,-4," + std::to_string(w + 4) + "," + std::to_string(h + 4);
    EXPECT_EQ(events, (std::vector<std::string>{"hidden 10,20,210,120", "normal 10,20,210,120",
                                                "normal 30,40,230,140", maximized, hidden}));
}

TEST_F(WindowTest, AnEmptyScrollRangeHidesTheBarAndWidensTheClientArea) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE);
    int minimum = -1, maximum = -1;
    GetScrollRange(hwnd, SB_VERT, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    RECT before;
    GetClientRect(hwnd, &before);
    Log().clear();
    SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    RECT after;
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.right - before.right, GetSystemMetrics(SM_CXVSCROLL) - 1);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL, 0);
    auto size = Only(hwnd, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(LOWORD(size[0].lParam), after.right);

    SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 25, TRUE), 0);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 10) << "the position stays within the range";
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.right, before.right) << "a real range shows the bar again";
}

TEST_F(WindowTest, DefaultPositionsCascadeAndCreationStatesApply) {
    HWND first = Make(WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100);
    HWND second = Make(WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
    RECT a, b;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(b.left - a.left, step);
    EXPECT_EQ(b.top - a.top, step);
    EXPECT_EQ(a.right - a.left, 200);
    EXPECT_EQ(b.right - b.left, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);

    HWND zoomed = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(zoomed));
    GetWindowRect(zoomed, &a);
    EXPECT_EQ(a.right - a.left, GetSystemMetrics(SM_CXSCREEN) + 2 * GetSystemMetrics(SM_CXFRAME));
    HWND iconic = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MINIMIZE);
    EXPECT_TRUE(IsIconic(iconic));
    EXPECT_TRUE(IsWindowVisible(iconic));
    ShowWindow(iconic, SW_RESTORE);
    GetWindowRect(iconic, &a);
    EXPECT_EQ(a.left, 100) << "restored to the rectangle it was created with";
    EXPECT_EQ(a.right - a.left, 300);
}

} // namespace
