// The messages that creating, showing, minimizing, restoring and destroying a window send, in
// the order Windows 3.1 sends them, recorded by the window's procedure.
#include "window_fixture.h"

#include "support/test_support.h"

namespace {

using namespace window_tests;

// The style has no WS_VISIBLE, so the top-level window is created hidden and its list holds no
// show, paint or activation message. The child is made visible inside it afterwards. Both windows
// report to one log, and SequenceOf picks out the records of one handle.
TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
    HWND overlapped = Make(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(overlapped, 0);
    // An overlapped window learns its size when first shown.
    EXPECT_TRUE(SequenceIs(SequenceOf(overlapped), {{WM_GETMINMAXINFO, sent},
                                                    {WM_NCCREATE, sent},
                                                    {WM_NCCALCSIZE, sent | wparam, FALSE},
                                                    {WM_CREATE, sent}}));

    // Without this, the parent's own four creation messages would stand before the WM_PARENTNOTIFY
    // that is expected alone below.
    Log().clear();
    // WS_VISIBLE makes creation go on to show the child, so size, move, show and the position pair
    // follow WM_CREATE. The style has no border or caption, so the client size in WM_SIZE is the
    // full 50 by 20 asked for.
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, kClass, overlapped);
    ASSERT_NE(child, 0);
    // Its parent is hidden, so nothing is painted yet.
    EXPECT_TRUE(SequenceIs(SequenceOf(child),
                           {{WM_NCCREATE, sent},
                            {WM_NCCALCSIZE, sent | wparam, FALSE},
                            {WM_CREATE, sent},
                            {WM_SIZE, sent | wparam | lparam, SIZE_RESTORED, MAKELONG(50, 20)},
                            {WM_MOVE, sent},
                            {WM_SHOWWINDOW, sent | wparam, TRUE},
                            {WM_WINDOWPOSCHANGING, sent},
                            {WM_WINDOWPOSCHANGED, sent}}));
    // WM_PARENTNOTIFY has the event in wParam and, in lParam, the child's handle in the low word
    // and its identifier in the high word, here 0.
    EXPECT_TRUE(SequenceIs(SequenceOf(overlapped), {{WM_PARENTNOTIFY, sent | wparam | lparam,
                                                     WM_CREATE, MAKELONG(child, 0)}}));

    // A child's coordinates are its parent's client coordinates.
    RECT parentClient, childRect;
    // GetWindowRect answers in screen coordinates, so the parent's client origin is translated to
    // the screen before the offset of 10 is added. Measuring from the parent's window rectangle
    // would be off by its frame and caption.
    GetWindowRect(child, &childRect);
    POINT origin{0, 0};
    ClientToScreen(overlapped, &origin);
    EXPECT_EQ(childRect.left, origin.x + 10);
    EXPECT_EQ(childRect.top, origin.y + 10);
    GetClientRect(overlapped, &parentClient);
    EXPECT_EQ(parentClient.left, 0);
}

// An answer of -1 to WM_CREATE comes when the window already exists. Creation therefore has to
// take it down again with WM_DESTROY and WM_NCDESTROY before it returns 0.
TEST_F(WindowTest, CreateFailsWhenWmCreateAnswersMinusOne) {
    // The return value tells whether the override answered the message, and r holds the answer.
    // Messages other than WM_CREATE return false and go on as usual, so WM_NCCREATE still succeeds
    // and creation gets as far as the step under test.
    Override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CREATE) return false;
        r = -1;
        return true;
    };
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(hwnd, 0);
    ASSERT_FALSE(Log().empty());
    // Make returned 0, so the log is the one place that still has the handle of the window that
    // failed. The assertion before makes sure there is a first record to read.
    HWND failed = Log().front().hwnd;
    EXPECT_TRUE(SequenceIs(SequenceOf(failed), {{WM_GETMINMAXINFO, sent},
                                                {WM_NCCREATE, sent},
                                                {WM_NCCALCSIZE, sent},
                                                {WM_CREATE, sent},
                                                {WM_DESTROY, sent},
                                                {WM_NCDESTROY, sent}}));
    EXPECT_FALSE(IsWindow(failed));
}

// One window passes through four phases, each depending on the state the last one left. Restoring
// needs the icon that minimizing made, and the destroy list contains deactivation and focus
// messages because restoring made the window active again. Clearing the log between phases keeps
// each list separate.
TEST_F(WindowTest, ShowMinimizeRestoreAndDestroy) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    Log().clear();
    // SW_SHOWNORMAL also activates, and the activation messages fall between the two halves of the
    // position change. WM_SETFOCUS carries the defwinproc flag because the default handling of
    // WM_ACTIVATE is what sets the focus.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd), {{WM_SHOWWINDOW, sent | wparam, TRUE},
                                              {WM_WINDOWPOSCHANGING, sent},
                                              {WM_ACTIVATEAPP, sent | wparam, TRUE},
                                              {WM_NCACTIVATE, sent | wparam, TRUE},
                                              {WM_ACTIVATE, sent | wparam, WA_ACTIVE},
                                              {WM_SETFOCUS, sent | defwinproc},
                                              {WM_NCPAINT, sent},
                                              {WM_ERASEBKGND, sent},
                                              {WM_WINDOWPOSCHANGED, sent},
                                              // The first showing tells the window its size
                                              // and place itself.
                                              {WM_SIZE, sent | wparam, SIZE_RESTORED},
                                              {WM_MOVE, sent}}));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);

    Log().clear();
    // Focus goes first here and activation last, while destruction below deactivates before it
    // takes the focus. WM_MOVE and WM_SIZE come from the default handling of WM_WINDOWPOSCHANGED,
    // unlike at the first showing, where they are expected without the defwinproc flag.
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd), {{WM_KILLFOCUS, sent},
                                              {WM_WINDOWPOSCHANGING, sent},
                                              {WM_GETMINMAXINFO, sent | defwinproc},
                                              {WM_NCCALCSIZE, sent | wparam, TRUE},
                                              {WM_NCPAINT, sent},
                                              {WM_ERASEBKGND, sent},
                                              {WM_WINDOWPOSCHANGED, sent},
                                              {WM_MOVE, sent | defwinproc},
                                              {WM_SIZE, sent | defwinproc | wparam, SIZE_MINIMIZED},
                                              {WM_NCACTIVATE, sent | wparam, FALSE},
                                              {WM_ACTIVATE, sent | wparam, WA_INACTIVE},
                                              {WM_ACTIVATEAPP, sent | wparam, FALSE}}));
    EXPECT_TRUE(IsIconic(hwnd));
    // The test makes no second window that could take over the activation or the focus, so both
    // calls answer 0.
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);

    Log().clear();
    ShowWindow(hwnd, SW_RESTORE);
    // Restoring is checked by its main points and not by a full list. WM_QUERYOPEN has to come
    // first, because its answer decides whether the icon opens at all.
    std::vector<Recorded> restored = SequenceOf(hwnd);
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.front().message, WM_QUERYOPEN);
    auto size = Only(hwnd, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].wParam, SIZE_RESTORED);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // The placement from before minimizing must come back, left edge 100 and width 300, and not
    // that of the icon.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(GetFocus(), hwnd);

    Log().clear();
    // A visible window is hidden, deactivated and stripped of the focus before WM_DESTROY, so its
    // procedure gets those messages while the window is still whole. WM_NCDESTROY is the last
    // message it receives.
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd), {{WM_WINDOWPOSCHANGING, sent},
                                              {WM_NCACTIVATE, sent | wparam, FALSE},
                                              {WM_ACTIVATE, sent | wparam, WA_INACTIVE},
                                              {WM_ACTIVATEAPP, sent | wparam, FALSE},
                                              {WM_KILLFOCUS, sent},
                                              {WM_WINDOWPOSCHANGED, sent},
                                              {WM_DESTROY, sent},
                                              {WM_NCDESTROY, sent}}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, AnIconThatWillNotOpenStaysAnIcon) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    // Installed once the window is already an icon. Returning true says the message was answered,
    // and the FALSE in r is the answer that refuses to open.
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
    std::vector<Recorded> order;
    // Records of all three windows stay in one list in the order they arrived, which is what shows
    // the order between windows; SequenceOf would split them by handle. The zeros in the expected
    // entries only fill the places before the window handle.
    for (const auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.push_back(r);
    EXPECT_TRUE(SequenceIs(order, {{WM_DESTROY, sent, 0, 0, parent},
                                   {WM_DESTROY, sent, 0, 0, child},
                                   {WM_DESTROY, sent, 0, 0, grandchild},
                                   {WM_NCDESTROY, sent, 0, 0, grandchild},
                                   {WM_NCDESTROY, sent, 0, 0, child},
                                   {WM_NCDESTROY, sent, 0, 0, parent}}));
    // Only the parent was passed to DestroyWindow, yet the handles below it must become invalid
    // too.
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
}

// A class is found by its instance and name together, and the case of the name does not count. The
// instance values need only differ: 0x3100 and 0x3200 register the name, and 0x3300 does not, so
// both lookup and creation fail for it.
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
    // The refusal must leave the class in place, since the same call succeeds once the window is
    // destroyed.
    EXPECT_FALSE(UnregisterClass("PerInstance", 0x3100)) << "a class with windows stays";
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass("PerInstance", 0x3100));
    EXPECT_TRUE(UnregisterClass("PerInstance", 0x3200));
}

TEST_F(WindowTest, WindowWordsLongsAndSubclassing) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW);
    // For a child window the menu parameter carries its identifier, which GWW_ID reads back as 42.
    HWND child = CreateWindow(kClass, "", WS_CHILD, 0, 0, 5, 5, parent, 42, kInstance, nullptr);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 42);
    EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), parent);
    EXPECT_EQ(GetWindowWord(child, GWW_HINSTANCE), kInstance);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_EQ(GetWindowLong(child, GWL_STYLE) & WS_CHILD, WS_CHILD);

    // These are static because a member function of a local class cannot use the test's automatic
    // variables, and a window procedure has no parameter for them.
    static int subclassed = 0;
    static WNDPROCFN previous = nullptr;
    struct Sub {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_USER) ++subclassed;
            return CallWindowProc(previous, h, m, w, l);
        }
    };
    // Window longs hold a procedure as a 32-bit far pointer, so the native address is converted on
    // the way in and resolved on the way out. The variable previous must be set before the next
    // message reaches the child, because Sub::Proc passes everything on to it.
    LONG old =
        SetWindowLong(child, GWL_WNDPROC, MakeFarPointer(reinterpret_cast<const void*>(Sub::Proc)));
    previous = reinterpret_cast<WNDPROCFN>(ResolveFarPointer(old));
    EXPECT_EQ(previous, RecordingProc);
    Log().clear();
    SendMessage(child, WM_USER, 0, 0);
    EXPECT_EQ(subclassed, 1);
    // The old procedure still gets the message.
    EXPECT_TRUE(SequenceIs(SequenceOf(child), {{WM_USER, sent}}));
    // SubclassWindow returns the procedure it replaces. Putting RecordingProc back also ends the
    // use of Sub::Proc for this window.
    EXPECT_EQ(SubclassWindow(child, RecordingProc), Sub::Proc);
}

TEST_F(WindowTest, TextGoesThroughTheWindowProcedureAndIsJournaled) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    Log().clear();
    // The recorder has to exist before the title is set, as the single line expected below is the
    // one that SetWindowText causes.
    testing_support::JournalRecorder journal;
    SetWindowText(hwnd, "Postlet - 3 new");
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd), {{WM_SETTEXT, sent}}));
    ASSERT_EQ(journal.lines().size(), 1u);
    EXPECT_EQ(testing_support::JsonField(journal.lines()[0], "event"), "title");
    EXPECT_EQ(testing_support::JsonField(journal.lines()[0], "text"), "Postlet - 3 new");
    // Eight bytes hold seven characters and the terminator, so "Postlet - 3 new" is cut to exactly
    // "Postlet". The fill leaves no zero byte behind, so the comparison succeeds only if the call
    // wrote the terminator itself.
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), '\xCC');
    EXPECT_EQ(GetWindowText(hwnd, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Postlet") << "the text is cut to the buffer";
    // Cutting affects the caller's copy alone: the stored title still has all 15 characters. The
    // search below then matches that full title without regard to case.
    EXPECT_EQ(GetWindowTextLength(hwnd), 15);
    EXPECT_EQ(FindWindow(kClass, "postlet - 3 NEW"), hwnd);
    EXPECT_EQ(FindWindow(nullptr, "nothing"), 0);
}

} // namespace
