// Message-filter hooks chain, the one set last first, and pass a message on with
// CallNextHookEx; WinHelp journals what the program asked for.
#include "window_fixture.h"

#include "support/test_support.h"

namespace {

using namespace window_tests;

// The order in which the hooks ran, one character a call. Tests clear it before the part they
// measure.
std::vector<char>& Calls() {
    static std::vector<char> calls;
    return calls;
}
// Kept outside the test because SecondHook has to give its own handle to CallNextHookEx.
HHOOK first = 0, second = 0;

// Ends the chain, as it does not call CallNextHookEx. It claims F1 key presses by answering 1 and
// lets other messages through with 0.
LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
    Calls().push_back('1');
    const MSG* msg = LPARAM_POINTER(MSG, lParam);
    return msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 ? 1 : 0;
}

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    Calls().push_back('2');
    // Returns the next hook's answer as its own, so FirstHook's 1 for F1 reaches the caller of the
    // filter.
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
    // Two messages through two hooks: '2' runs before '1' each time, although '1' was set first.
    EXPECT_EQ(Calls(), (std::vector<char>{'2', '1', '2', '1'}));
    // Removing the newer hook leaves the older one working, and the handle is good for one
    // removal.
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_FALSE(UnhookWindowsHookEx(second));
    Calls().clear();
    EXPECT_TRUE(win16::user::CallMsgFilter(f1, MSGF_DIALOGBOX));
    EXPECT_EQ(Calls(), (std::vector<char>{'1'}));
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    EXPECT_FALSE(win16::user::CallMsgFilter(f1, MSGF_DIALOGBOX));
}

TEST_F(WindowTest, WinHelpJournalsTheRequest) {
    testing_support::JournalRecorder journal;
    EXPECT_TRUE(WinHelp(0, "C:\\POSTLET.HLP", HELP_CONTEXT, 4));
    EXPECT_TRUE(WinHelp(0, "C:\\POSTLET.HLP", HELP_QUIT, 0));
    ASSERT_EQ(journal.lines().size(), 2u);
    // The comparison starts at "event", so fields written before it in the line do not matter.
    EXPECT_EQ(journal.lines()[0].substr(journal.lines()[0].find("\"event\"")),
              "\"event\":\"help\",\"file\":\"C:\\\\POSTLET.HLP\",\"command\":\"context\","
              "\"context\":4}");
    EXPECT_EQ(testing_support::JsonField(journal.lines()[1], "command"), "quit");
}

} // namespace
