// Timers on the virtual clock: a 1000 ms timer ticks at 1000, 2000, 3000 while the loop jumps
// the clock from deadline to deadline; a timer with a procedure is dispatched to it; a window's
// timers end with the window; and the system refuses a timer when all are in use.
#include "window_fixture.h"

namespace {

using namespace window_tests;

std::vector<std::pair<UINT, DWORD>>& Ticks() {
    static std::vector<std::pair<UINT, DWORD>> ticks;
    return ticks;
}

void CALLBACK TickProc(HWND, UINT message, UINT id, DWORD time) {
    if (message == WM_TIMER) Ticks().push_back({id, time});
}

TEST_F(WindowTest, TimersTickOnTheVirtualClockAsTheLoopJumpsToDeadlines) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    ASSERT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1);
    ASSERT_EQ(SetTimer(hwnd, 2, 1500, TickProc), 2);
    Ticks().clear();
    std::vector<DWORD> windowTicks;
    MSG m;
    while (windowTicks.size() < 3 && GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == 1)
            windowTicks.push_back(win16::harness::ClockNow());
        DispatchMessage(&m);
    }
    while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_EQ(windowTicks, (std::vector<DWORD>{1000, 2000, 3000}));
    EXPECT_EQ(Ticks(), (std::vector<std::pair<UINT, DWORD>>{{2, 1500}, {2, 3000}}))
        << "the procedure gets its ticks, the window does not";
    for (const auto& r : Only(hwnd, WM_TIMER))
        EXPECT_EQ(r.wParam, 1) << "a timer with a procedure does not tick at the window";
    EXPECT_EQ(Only(hwnd, WM_TIMER).size(), 3u);

    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    DestroyWindow(hwnd);
    EXPECT_EQ(win16::user::NextTimerDeadline(), -1) << "the window's timers end with it";
}

TEST_F(WindowTest, ATickThatWaitedIsNotCountedTwice) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    SetTimer(hwnd, 7, 1000, nullptr);
    win16::harness::ClockAdvanceTo(3500);
    int ticks = 0;
    MSG m;
    while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) ++ticks;
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(win16::user::NextTimerDeadline(), 4500);
}

// 49.7 days after start the tick count wraps to 0 as Windows' does, while the timers go on
// ticking at their period, on the loop that jumps the clock over the wrap.
TEST_F(WindowTest, TimersTickAcrossTheWrapOfTheTickCount) {
    constexpr uint64_t kWrap = uint64_t{1} << 32;
    win16::harness::ClockAdvanceTo(kWrap - 1500);
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    ASSERT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1);
    std::vector<std::pair<DWORD, DWORD>> ticks; // the message's time and GetTickCount
    MSG m;
    while (ticks.size() < 3 && GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_TIMER && m.hwnd == hwnd) ticks.emplace_back(m.time, GetTickCount());
        DispatchMessage(&m);
    }
    EXPECT_EQ(ticks, (std::vector<std::pair<DWORD, DWORD>>{
                         {4294966796u, 4294966796u}, {500, 500}, {1500, 1500}}));
    EXPECT_EQ(win16::harness::ClockNow(), kWrap + 1500);
    EXPECT_EQ(win16::user::NextTimerDeadline(), static_cast<int64_t>(kWrap + 2500));
}

TEST_F(WindowTest, AllTimersInUseRefusesTheNext) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    UINT id = 1;
    while (id < 100 && SetTimer(hwnd, id, 1000, nullptr) != 0) ++id;
    EXPECT_EQ(id, 33u) << "32 timers, then the system has none left";
    EXPECT_EQ(SetTimer(0, 0, 1000, TickProc), 0);
    KillTimer(hwnd, 5);
    UINT system = SetTimer(0, 0, 1000, TickProc);
    EXPECT_NE(system, 0) << "a freed timer can be had again";
    KillTimer(0, system);
}

} // namespace
