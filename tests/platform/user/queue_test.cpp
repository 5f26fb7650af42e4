// The queue's order and filters: posted messages before input, paint and timers; a window or
// range filter takes only what it names and leaves the rest; PM_NOREMOVE leaves the message;
// WM_QUIT comes after the posted messages. And the event loop's waiting: a watched descriptor
// wakes it, and while the network is pending the virtual clock waits for real quiet first.
// Registered messages: one number a name, in any letter case, posted to every top-level window.
#include "window_fixture.h"

#include "user/eventloop.h"

#include <chrono>
#include <unistd.h>

namespace {

using namespace window_tests;

TEST_F(WindowTest, FiltersTakeOnlyWhatTheyNameInOrder) {
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_POPUP);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    PostQuitMessage(7);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u) << "PM_NOREMOVE left it in the queue";
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE)) << "WM_QUIT comes once";
    EXPECT_FALSE(PostMessage(0x7FFE, WM_USER, 0, 0)) << "no such window";
}

TEST_F(WindowTest, ARegisteredMessageIsOneNumberANameAndReachesEveryTopLevelWindow) {
    UINT created = RegisterWindowMessage("TaskbarCreated");
    EXPECT_GE(created, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("taskbarcreated"), created);
    UINT other = RegisterWindowMessage("Postlet test message");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, created);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);

    HWND a = Make(WS_OVERLAPPEDWINDOW);
    HWND b = Make(WS_POPUP);
    HWND child = Make(WS_CHILD, 0, 0, 10, 10, kClass, a);
    ASSERT_TRUE(PostMessage(HWND_BROADCAST, other, 1, 2));
    Pump();
    EXPECT_EQ(Only(a, other).size(), 1u);
    EXPECT_EQ(Only(b, other).size(), 1u);
    EXPECT_TRUE(Only(child, other).empty());
}

TEST_F(WindowTest, TopmostWindowsStayInFront) {
    HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    HWND c = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    BringWindowToTop(b);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b) << "in front of the others, behind the topmost";
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), a);
}

TEST_F(WindowTest, AnOwnDcIsTheSameEachTime) {
    ASSERT_TRUE(RecordingClass("RecordingOwnDC", CS_OWNDC));
    HWND own = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, "RecordingOwnDC");
    HDC first = GetDC(own);
    SetTextColor(first, RGB(1, 2, 3));
    ReleaseDC(own, first);
    HDC second = GetDC(own);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetTextColor(second), RGB(1, 2, 3)) << "the DC keeps what was set";
    ReleaseDC(own, second);
}

TEST_F(WindowTest, AWatchedDescriptorWakesTheLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HWND hwnd = Make(WS_POPUP);
    SetTimer(hwnd, 1, 5000, nullptr);
    int id = win16::service::RegisterWaitSource(fds[0], true, false, [&](bool readable, bool) {
        char c;
        if (readable && read(fds[0], &c, 1) == 1) PostMessage(hwnd, WM_USER, c, 0);
    });
    ASSERT_NE(id, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    win16::service::SetNetworkPending(true);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(m.wParam, 'x');
    EXPECT_EQ(win16::harness::ClockNow(), 0u) << "the answer came before any time-out";

    // With nothing arriving, the clock moves on only after the real-time grace.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(win16::harness::ClockNow(), 5000u);
    EXPECT_GE(waited, win16::user::kNetworkGrace - std::chrono::milliseconds(20));
    win16::service::SetNetworkPending(false);
    win16::service::UnregisterWaitSource(id);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
