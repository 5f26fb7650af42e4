// The messages that creating, showing, minimizing, restoring and destroying a window send, in
// the order Windows 3.1 sends them, recorded by the window's procedure.
#include "window_fixture.h"

#include "support/test_support.h"

namespace {

using namespace window_tests;

TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
    HWND overlapped = Make(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(overlapped, 0);
    // An overlapped window learns its size when first shown.
    EXPECT_MESSAGES(MessagesOf(overlapped), WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE,
                    WM_CREATE);

    Log().clear();
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, kClass, overlapped);
    ASSERT_NE(child, 0);
    // Its parent is hidden, so nothing is painted yet.
    EXPECT_MESSAGES(MessagesOf(child), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                    WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED);
    EXPECT_MESSAGES(MessagesOf(overlapped), WM_PARENTNOTIFY);
    auto notify = Only(overlapped, WM_PARENTNOTIFY);
    ASSERT_EQ(notify.size(), 1u);
    EXPECT_EQ(notify[0].wParam, WM_CREATE);
    EXPECT_EQ(LOWORD(notify[0].lParam), child);

    // A child's coordinates are its parent's client coordinates.
    RECT parentClient, childRect;
    GetWindowRect(child, &childRect);
    POINT origin{0, 0};
    ClientToScreen(overlapped, &origin);
    EXPECT_EQ(childRect.left, origin.x + 10);
    EXPECT_EQ(childRect.top, origin.y + 10);
    GetClientRect(overlapped, &parentClient);
    EXPECT_EQ(parentClient.left, 0);
}

TEST_F(WindowTest, CreateFailsWhenWmCreateAnswersMinusOne) {
    Override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CREATE) return false;
        r = -1;
        return true;
    };
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(hwnd, 0);
    ASSERT_FALSE(Log().empty());
    HWND failed = Log().front().hwnd;
    EXPECT_MESSAGES(MessagesOf(failed), WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                    WM_DESTROY, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(failed));
}

TEST_F(WindowTest, ShowMinimizeRestoreAndDestroy) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    Log().clear();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_MESSAGES(MessagesOf(hwnd), WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP,
                    WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_NCPAINT, WM_ERASEBKGND,
                    WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);

    Log().clear();
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_MESSAGES(MessagesOf(hwnd), WM_KILLFOCUS, WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO,
                    WM_NCCALCSIZE, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE,
                    WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP);
    auto size = Only(hwnd, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);

    Log().clear();
    ShowWindow(hwnd, SW_RESTORE);
    std::vector<UINT> restored = MessagesOf(hwnd);
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.front(), WM_QUERYOPEN);
    size = Only(hwnd, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].wParam, SIZE_RESTORED);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(GetFocus(), hwnd);

    Log().clear();
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_MESSAGES(MessagesOf(hwnd), WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE,
                    WM_ACTIVATEAPP, WM_KILLFOCUS, WM_WINDOWPOSCHANGED, WM_DESTROY, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, AnIconThatWillNotOpenStaysAnIcon) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    Override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_QUERYOPEN) return false;
        r = FALSE;
        return true;
    };
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(IsIconic(hwnd));
}

TEST_F(WindowTest, DestroyingAParentSendsDestroyDownAndNcDestroyUp) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW);
    HWND child = Make(WS_CHILD, 0, 0, 10, 10, kClass, parent);
    HWND grandchild = Make(WS_CHILD, 0, 0, 5, 5, kClass, child);
    Log().clear();
    DestroyWindow(parent);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY)
            order.push_back({r.hwnd, r.message});
    std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY},       {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(WindowTest, ClassesAreKeptPerInstance) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "PerInstance";
    wc.hInstance = 0x3100;
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc)) << "the same instance registers a name once";
    wc.hInstance = 0x3200;
    EXPECT_TRUE(RegisterClass(&wc)) << "another instance has a class of its own";
    WNDCLASS info{};
    EXPECT_TRUE(GetClassInfo(0x3100, "perinstance", &info));
    EXPECT_EQ(info.lpfnWndProc, RecordingProc);
    EXPECT_FALSE(GetClassInfo(0x3300, "PerInstance", &info));
    EXPECT_EQ(CreateWindow("PerInstance", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0x3300, nullptr), 0);
    HWND hwnd = CreateWindow("PerInstance", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0x3100, nullptr);
    ASSERT_NE(hwnd, 0);
    EXPECT_FALSE(UnregisterClass("PerInstance", 0x3100)) << "a class with windows stays";
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass("PerInstance", 0x3100));
    EXPECT_TRUE(UnregisterClass("PerInstance", 0x3200));
}

TEST_F(WindowTest, WindowWordsLongsAndSubclassing) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW);
    HWND child = CreateWindow(kClass, "", WS_CHILD, 0, 0, 5, 5, parent, 42, kInstance, nullptr);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 42);
    EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), parent);
    EXPECT_EQ(GetWindowWord(child, GWW_HINSTANCE), kInstance);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_EQ(GetWindowLong(child, GWL_STYLE) & WS_CHILD, WS_CHILD);

    static int subclassed = 0;
    static WNDPROCFN previous = nullptr;
    struct Sub {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_USER) ++subclassed;
            return CallWindowProc(previous, h, m, w, l);
        }
    };
    LONG old =
        SetWindowLong(child, GWL_WNDPROC, MakeFarPointer(reinterpret_cast<const void*>(Sub::Proc)));
    previous = reinterpret_cast<WNDPROCFN>(ResolveFarPointer(old));
    EXPECT_EQ(previous, RecordingProc);
    Log().clear();
    SendMessage(child, WM_USER, 0, 0);
    EXPECT_EQ(subclassed, 1);
    // The old procedure still gets the message.
    EXPECT_MESSAGES(MessagesOf(child), WM_USER);
    EXPECT_EQ(SubclassWindow(child, RecordingProc), Sub::Proc);
}

TEST_F(WindowTest, TextGoesThroughTheWindowProcedureAndIsJournaled) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    Log().clear();
    testing_support::JournalRecorder journal;
    SetWindowText(hwnd, "Postlet - 3 new");
    EXPECT_MESSAGES(MessagesOf(hwnd), WM_SETTEXT);
    ASSERT_EQ(journal.lines().size(), 1u);
    EXPECT_EQ(testing_support::JsonField(journal.lines()[0], "event"), "title");
    EXPECT_EQ(testing_support::JsonField(journal.lines()[0], "text"), "Postlet - 3 new");
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), '\xCC');
    EXPECT_EQ(GetWindowText(hwnd, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Postlet") << "the text is cut to the buffer";
    EXPECT_EQ(GetWindowTextLength(hwnd), 15);
    EXPECT_EQ(FindWindow(kClass, "postlet - 3 NEW"), hwnd);
    EXPECT_EQ(FindWindow(nullptr, "nothing"), 0);
}

} // namespace
