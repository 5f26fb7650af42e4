// Message-filter and get-message hooks chain by kind, the one set last first, and pass a
// message on with CallNextHookEx.
#include "window_fixture.h"

#include "support/test_support.h"

namespace {

using namespace window_tests;

// Collects one character for each hook call in this file: '1' and '2' from the filter hooks, 'g'
// from the get-message hook.
std::vector<char>& Calls() {
    static std::vector<char> calls;
    return calls;
}
// The handles are global so that a hook procedure can reach them; it receives just the code and
// the two parameters.
HHOOK first = 0, second = 0;

// The end of the filter chain: it answers for itself and does not ask a next hook. A null message
// counts as not handled.
LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
    Calls().push_back('1');
    const MSG* msg = LPARAM_POINTER(MSG, lParam);
    return msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 ? 1 : 0;
}

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    Calls().push_back('2');
    // Passing on the result is what lets the older hook decide: F1 comes back as 1, F2 as 0.
    return CallNextHookEx(second, code, wParam, lParam);
}

TEST_F(WindowTest, MessageFilterHooksChainNewestFirst) {
    first = SetWindowsHookEx(WH_MSGFILTER, FirstHook, kInstance, GetCurrentTask());
    second = SetWindowsHookEx(WH_MSGFILTER, SecondHook, kInstance, 0);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, FirstHook, kInstance, 0), 0) << "not offered";
    MSG f1{0, WM_KEYDOWN, VK_F1, 0, 0, {}};
    MSG other{0, WM_KEYDOWN, VK_F2, 0, 0, {}};
    Calls().clear();
    EXPECT_TRUE(win16::user::CallMsgFilter(f1, MSGF_DIALOGBOX));
    EXPECT_FALSE(win16::user::CallMsgFilter(other, MSGF_DIALOGBOX));
    EXPECT_EQ(Calls(), (std::vector<char>{'2', '1', '2', '1'}));
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_FALSE(UnhookWindowsHookEx(second));
    Calls().clear();
    EXPECT_TRUE(win16::user::CallMsgFilter(f1, MSGF_DIALOGBOX));
    EXPECT_EQ(Calls(), (std::vector<char>{'1'}));
    // With the last filter hook gone nobody claims F1, so the same message is no longer filtered.
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    EXPECT_FALSE(win16::user::CallMsgFilter(f1, MSGF_DIALOGBOX));
}

// RewriteHook needs this to find the hook after it, so it must hold the handle before a message is
// fetched.
HHOOK getMessageHook = 0;

// Turns WM_USER into WM_USER + 5 on its way out of the queue, and passes every message on.
LRESULT CALLBACK RewriteHook(int code, WPARAM wParam, LPARAM lParam) {
    Calls().push_back('g');
    MSG* msg = LPARAM_POINTER(MSG, lParam);
    // The change is made through the pointer, in the message the queue is handing out, so it also
    // reaches the next hook and the caller of GetMessage.
    if (msg != nullptr && msg->message == WM_USER) msg->message = WM_USER + 5;
    return CallNextHookEx(getMessageHook, code, wParam, lParam);
}

TEST_F(WindowTest, GetMessageHooksSeeWhatTheQueueHandsOutAndMayChangeIt) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    // Set as a decoy of another kind: a '1' in the calls would show that the kinds are mixed up.
    first = SetWindowsHookEx(WH_MSGFILTER, FirstHook, kInstance, 0);
    getMessageHook = SetWindowsHookEx(WH_GETMESSAGE, RewriteHook, kInstance, GetCurrentTask());
    ASSERT_NE(getMessageHook, 0);
    Calls().clear();
    PostMessage(hwnd, WM_USER, 1, 0);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, hwnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER) << "a look that leaves the message sees it unchanged";
    EXPECT_TRUE(Calls().empty());
    // Taking the message out runs the hook, so WM_USER arrives as WM_USER + 5 while wParam keeps
    // its 1.
    ASSERT_TRUE(GetMessage(&m, hwnd, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 5);
    EXPECT_EQ(m.wParam, 1);
    // Only the hooks of its kind see it: the message filter is not asked, and the hook chain's
    // fixture hook (set first) is still called through CallNextHookEx.
    EXPECT_EQ(Calls(), (std::vector<char>{'g'}));
    EXPECT_EQ(Arrivals().message.message, WM_USER + 5) << "the next hook saw the changed message";
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    // A peek that removes the message counts as taking it, so the hook runs here as well. WM_USER
    // + 1 is not one it rewrites.
    ASSERT_TRUE(PeekMessage(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    // The list was not cleared since the first message, so it holds one 'g' for each of the two
    // removals.
    EXPECT_EQ(Calls(), (std::vector<char>{'g', 'g'}));
    EXPECT_TRUE(UnhookWindowsHookEx(getMessageHook));
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    // Without the hook the same message comes out as it was posted.
    PostMessage(hwnd, WM_USER, 0, 0);
    ASSERT_TRUE(GetMessage(&m, hwnd, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
}

} // namespace
