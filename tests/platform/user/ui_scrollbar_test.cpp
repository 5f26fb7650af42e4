// A window's own scroll bars under the mouse: a click on an arrow or a page area sends its
// SB_ code and then SB_ENDSCROLL, a held arrow repeats, and dragging the thumb sends
// SB_THUMBTRACK for each new position and SB_THUMBPOSITION at the release.
#include "ui_fixture.h"

namespace {

using namespace ui_tests;

struct Scroll {
    WPARAM code;
    int position;
};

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
        barTop = origin.y - 1;
        barBottom = corner.y + 1;
        Pump();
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
    Click(barX, barTop + 8);     // the up arrow
    Click(barX, barBottom - 40); // the shaft below the thumb
    Pump();
    EXPECT_EQ(CodesOf(ScrollsOf(hwnd, WM_VSCROLL)),
              (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_TRUE(ScrollsOf(hwnd, WM_HSCROLL).empty());
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsUntilTheRelease) {
    // The release waits behind a timer far enough for the first repeat and two more.
    QueueMouseMove(barX, barBottom - 8);
    QueueMouseButton(1, true, barX, barBottom - 8);
    static int x, y;
    x = barX;
    y = barBottom - 8;
    SetTimer(0, 0, 520, [](HWND, UINT, UINT id, DWORD) {
        KillTimer(0, id);
        QueueMouseButton(1, false, x, y);
    });
    Pump();
    MSG m;
    while (GetCapture() != 0 && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    Pump();
    auto codes = CodesOf(ScrollsOf(hwnd, WM_VSCROLL));
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                          SB_ENDSCROLL}))
        << "at 0 ms, 400, 450 and 500";
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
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
    int expected = (60 * 100 + room / 2) / room;
    EXPECT_EQ(scrolls[1].position, expected);
    EXPECT_LT(scrolls[0].position, scrolls[1].position);
    EXPECT_EQ(scrolls[2].position, expected);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0) << "the program moves the thumb, not the bar";
}

} // namespace
