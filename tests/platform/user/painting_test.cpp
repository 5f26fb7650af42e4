// Painting: the update area that InvalidateRect gathers and BeginPaint hands over (with
// WM_ERASEBKGND first), ScrollWindow moving the pixels and leaving the uncovered strip to be
// painted, and an icon's background and picture (WM_ICONERASEBKGND, WM_PAINTICON).
#include "window_fixture.h"

#include "gdi/surface.h"

namespace {

using namespace window_tests;

TEST_F(WindowTest, BeginPaintHandsOverTheGatheredUpdateAreaAfterErasing) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The first painting is done here, so the update area below comes only from the two
    // InvalidateRect calls.
    Pump();
    RECT painted{};
    // Only this window's WM_PAINT is taken over, to keep the rectangle that BeginPaint reports;
    // BeginPaint also empties the update area.
    Override() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (h != hwnd || m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        r = 0;
        return true;
    };
    // The rectangles do not touch, and rcPaint is the box around both: left 10 and top 5, right 60
    // and bottom 30.
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 30};
    InvalidateRect(hwnd, &a, TRUE);
    // This call asks for no erasing, but it must not cancel the request of the first one.
    InvalidateRect(hwnd, &b, FALSE);
    RECT update;
    // FALSE keeps this query from erasing the background itself, which would use up the
    // WM_ERASEBKGND expected below.
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    Log().clear();
    // UpdateWindow sends WM_PAINT past the queue, so it is recorded as sent. The erase message has
    // no defwinproc because BeginPaint runs in the override.
    UpdateWindow(hwnd);
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd), {{WM_PAINT, sent}, {WM_ERASEBKGND, sent}}));
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 5);
    EXPECT_EQ(painted.right, 60);
    EXPECT_EQ(painted.bottom, 30);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    Log().clear();
    Pump();
    EXPECT_TRUE(Only(hwnd, WM_PAINT).empty()) << "a painted window waits for nothing";
}

TEST_F(WindowTest, ScrollWindowMovesThePixelsAndInvalidatesTheUncoveredStrip) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    RECT client;
    GetClientRect(hwnd, &client);
    HDC dc = GetDC(hwnd);
    // The red value is the row number, so a pixel tells which row it came from.
    for (int y = 0; y < 40; ++y) SetPixel(dc, 5, y, RGB(y, 0, 0));
    ReleaseDC(hwnd, dc);
    // Ten rows up: row 10 lands on row 0 and row 39 on row 29. No Pump follows before the pixels
    // are read, as painting could change them.
    ScrollWindow(hwnd, 0, -10, nullptr, nullptr);
    dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 5, 0), RGB(10, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 29), RGB(39, 0, 0));
    ReleaseDC(hwnd, dc);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    // The uncovered strip is the bottom ten rows over the full client width.
    EXPECT_EQ(update.top, client.bottom - 10);
    EXPECT_EQ(update.bottom, client.bottom);
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, client.right);
}

TEST_F(WindowTest, AnIconIsErasedAndPaintedWithItsClassIcon) {
    static HICON icon = LoadIcon(0, IDI_APPLICATION);
    ASSERT_NE(icon, 0);
    ASSERT_TRUE(RecordingClass("RecordingIcon", 0, icon));
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, "RecordingIcon");
    Pump();
    Log().clear();
    ShowWindow(hwnd, SW_MINIMIZE);
    Pump();
    // With a class icon the minimized window gets WM_PAINTICON in place of WM_PAINT, so a WM_PAINT
    // in this list would fail.
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd, {WM_PAINT, WM_ICONERASEBKGND, WM_PAINTICON}),
                           {{WM_ICONERASEBKGND, sent}, {WM_PAINTICON, posted | wparam, TRUE}}));
    // The icon's picture is on its desktop item, which is not all desktop.
    win16::user::Window* w = win16::user::FindWindowRecord(hwnd);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->surface);
    uint32_t desktop = win16::user::DesktopPixel();
    int drawn = 0;
    // Each pixel that differs from the desktop adds one. The loose limit shows that a picture was
    // drawn without fixing its exact look.
    for (uint32_t pixel : w->surface->pixels) drawn += pixel != desktop;
    EXPECT_GT(drawn, 100);
}

} // namespace
