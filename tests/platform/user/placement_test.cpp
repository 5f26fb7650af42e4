// Placement and geometry: the window placement round trip, minimized icons at the next free
// place along the bottom of the screen (or where the placement says), the "window" journal
// event, the screen following the host display's size, and window scroll bars that give their room
// to the client area when their range is empty.
#include "window_fixture.h"

#include "support/test_support.h"
#include "user/eventloop.h"

namespace {

using namespace window_tests;

// Covers the placement three ways: the rectangle while iconic, the structure read back, and the
// rectangle after a restore. The normal rectangle has to survive the time spent as an icon.
TEST_F(WindowTest, PlacementRoundTrip) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    WINDOWPLACEMENT in{};
    in.length = sizeof in;
    // Without this flag ptMinPosition is ignored and the icon would go to a place of the system's
    // choosing.
    in.flags = WPF_SETMINPOSITION;
    in.showCmd = SW_SHOWMINIMIZED;
    in.ptMinPosition = POINT{300, 600};
    in.rcNormalPosition = RECT{40, 50, 240, 190};
    // The structure has the 16-bit layout: three 2-byte fields, two 4-byte points and one 8-byte
    // rectangle, 6 + 8 + 8 = 22. A wider field type would break the length that callers pass.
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
    // An icon is centred in a cell one spacing wide, and the first cell starts at the left edge.
    // With a spacing of 75 the 32-pixel icon would begin at (75 - 32) / 2 = 21.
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
    // The first window returns to its remembered place although the third icon now sits there:
    // memory outranks the search for a free cell, and two icons may share one.
    ShowWindow(first, SW_MINIMIZE);
    GetWindowRect(first, &a);
    EXPECT_EQ(a.left, c.left);
}

TEST_F(WindowTest, ShowStatesAndRectanglesAreJournaled) {
    // The recorder has to exist before the window is made, because the creation itself gives the
    // first expected event, the hidden one.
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
    // A maximized window hangs its 4-pixel frame over each edge of the screen: on a 640 by 480
    // screen the text would be -4,-4,644,484.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    std::string maximized =
        "maximized -4,-4," + std::to_string(w + 4) + "," + std::to_string(h + 4);
    std::string hidden = "hidden -4,-4," + std::to_string(w + 4) + "," + std::to_string(h + 4);
    // Six calls give five events, as the repeated SW_SHOWNORMAL adds none. Rectangles are written
    // as edges: 10,20 with 200 by 100 becomes 10,20,210,120.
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
    // Drops the WM_SIZE messages of the creation, so that the single one counted below can come
    // from the range change alone.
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
    // SetScrollPos returns the position before the call, here 0, and not the one it set; the 25 is
    // cut to the maximum of 10.
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 25, TRUE), 0);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 10) << "the position stays within the range";
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.right, before.right) << "a real range shows the bar again";
}

TEST_F(WindowTest, DefaultPositionsCascadeAndCreationStatesApply) {
    HWND first = Make(WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100);
    // CW_USEDEFAULT in x or in the width settles both values of the pair, so the zeros for y and
    // the height are not used.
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
    // Make was given no rectangle, so 100 and 300 are its defaults for left and width, kept
    // although the window began as an icon.
    EXPECT_EQ(a.left, 100) << "restored to the rectangle it was created with";
    EXPECT_EQ(a.right - a.left, 300);
}

} // namespace

namespace {

// The host display says it has a new size, as the SDL backend does after a change of mode.
void DisplayBecomes(int width, int height) {
    win16::backend::HostEvent e;
    e.kind = win16::backend::HostEvent::Kind::DisplaySize;
    // For this kind of event x and y carry the new width and height, not a position.
    e.x = width;
    e.y = height;
    win16::user::FeedHostEvents(std::span(&e, 1), true);
}

RECT WindowRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

TEST_F(WindowTest, TheScreenFollowsTheHostDisplaysSize) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Its destructor puts the starting size back on whichever path the test leaves by. Being
    // declared before the recorder it is destroyed after it, so that last change comes when the
    // recorder is gone.
    struct Restore {
        int width, height;
        ~Restore() { DisplayBecomes(width, height); }
    } restore{width, height};
    testing_support::JournalRecorder journal;
    HWND maximized = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(maximized, SW_MAXIMIZE);
    HWND normal = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 200, 100);
    HWND bottomIcon = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(bottomIcon, SW_MINIMIZE);
    // An icon the user put near the top of the screen.
    HWND topIcon = Make(WS_OVERLAPPEDWINDOW);
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    // Sets the icon's place outright at y 20, far from the bottom row, to show that such an icon
    // does not follow the screen's edge.
    place.flags = WPF_SETMINPOSITION;
    place.showCmd = SW_SHOWMINNOACTIVE;
    place.ptMinPosition = POINT{300, 20};
    place.rcNormalPosition = RECT{0, 0, 200, 100};
    SetWindowPlacement(topIcon, &place);
    RECT bottomBefore = WindowRect(bottomIcon);

    DisplayBecomes(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT desk = WindowRect(GetDesktopWindow());
    EXPECT_EQ(desk.right, 800);
    EXPECT_EQ(desk.bottom, 600);
    RECT m = WindowRect(maximized);
    EXPECT_EQ(m.left, -4);
    EXPECT_EQ(m.top, -4);
    EXPECT_EQ(m.right, 804);
    EXPECT_EQ(m.bottom, 604);
    EXPECT_TRUE(IsZoomed(maximized));
    RECT n = WindowRect(normal);
    EXPECT_EQ(n.left, 30);
    EXPECT_EQ(n.top, 40) << "a normal window keeps its place";
    RECT b = WindowRect(bottomIcon);
    EXPECT_EQ(b.left, bottomBefore.left);
    // The icon keeps its distance to the bottom edge: from a height of 480 to 600, 480 - 600 =
    // -120, and the top moves down by 120.
    EXPECT_EQ(b.top, bottomBefore.top - (height - 600)) << "the icon stays at the bottom";
    RECT t = WindowRect(topIcon);
    EXPECT_EQ(t.left, 300);
    EXPECT_EQ(t.top, 20) << "an icon near the top stays there";
    // Restored and minimized again, the bottom icon comes back to its new place.
    ShowWindow(bottomIcon, SW_RESTORE);
    // The remembered icon place has to move along with the icon; otherwise this would bring it
    // back to where it stood on the old screen.
    ShowWindow(bottomIcon, SW_MINIMIZE);
    EXPECT_EQ(WindowRect(bottomIcon).top, b.top);

    // A size the screen cannot take, or the same size again, changes nothing.
    DisplayBecomes(100, 50);
    // This is the same size again only because 100 by 50 was refused. Had that been taken, both
    // calls would have changed the screen and the count below would be 3.
    DisplayBecomes(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    int screens = 0;
    for (const auto& line : journal.lines())
        if (testing_support::JsonField(line, "event") == "screen") ++screens;
    EXPECT_EQ(screens, 1);
}

} // namespace
