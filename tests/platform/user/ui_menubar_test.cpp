// Menu bars: a top-level window's menu takes a band below the caption, drawn in the menu colours
// with its items side by side; the bar is run by the mouse (a click opens an item's popup, the
// pressed mouse moving along the bar opens each in turn, a second click on the item closes it)
// and by the keyboard (Alt or F10 selects the first item, Left and Right move along the bar, the
// system-menu box before its first item, and from one open popup to the next, Down and Enter open,
// a letter opens its item, Space the system menu, Escape steps back), with WM_INITMENU once for the
// bar, WM_INITMENUPOPUP for each popup and the chosen command posted as WM_COMMAND.
#include "ui_fixture.h"

#include "user/menu_internal.h"
#include "user/ui_paint.h"

namespace {

using namespace ui_tests;

constexpr UINT kOpen = 11, kExit = 12, kCopy = 21, kPaste = 22, kGo = 31;

struct Bar {
    HMENU bar, file, edit;
};

Bar MakeBar() {
    Bar b{CreateMenu(), CreatePopupMenu(), CreatePopupMenu()};
    AppendMenu(b.file, MF_STRING, kOpen, "&Open");
    AppendMenu(b.file, MF_STRING, kExit, "E&xit");
    AppendMenu(b.edit, MF_STRING, kCopy, "&Copy");
    AppendMenu(b.edit, MF_STRING | MF_GRAYED, kPaste, "&Paste");
    AppendMenu(b.bar, MF_POPUP, b.file, "&File");
    AppendMenu(b.bar, MF_POPUP, b.edit, "&Edit");
    AppendMenu(b.bar, MF_STRING, kGo, "&Go!");
    return b;
}

class MenuBarTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        menus_ = MakeBar();
        hwnd_ = CreateWindow(kClass, "Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, 0,
                             menus_.bar, kInstance, nullptr);
        Pump();
        Log().clear();
    }

    // The middle of bar item `index`, and of the first item of the popup it opens.
    POINT ItemPoint(int index) const {
        win16::user::Window* w = win16::user::FindWindowRecord(hwnd_);
        RECT r = win16::user::MenuBarItems(*w).at(static_cast<size_t>(index));
        return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                     static_cast<int16_t>((r.top + r.bottom) / 2)};
    }
    POINT FirstPopupItem(int index) const {
        win16::user::Window* w = win16::user::FindWindowRecord(hwnd_);
        RECT r = win16::user::MenuBarItems(*w).at(static_cast<size_t>(index));
        int itemHeight = std::max<int>(GetSystemMetrics(SM_CYMENU),
                                       win16::user::SystemFontMetrics().tmHeight + 2);
        return POINT{static_cast<int16_t>(r.left + 20),
                     static_cast<int16_t>(r.bottom + 2 + itemHeight / 2)};
    }

    // The popups opened and the commands chosen since the log was cleared.
    std::vector<WPARAM> Popups() const { return Params(hwnd_, WM_INITMENUPOPUP); }
    std::vector<WPARAM> Commands() const { return Params(hwnd_, WM_COMMAND); }

    Bar menus_{};
    HWND hwnd_ = 0;
};

TEST_F(MenuBarTest, TheBarTakesItsBandAndIsDrawnThere) {
    EXPECT_EQ(GetMenu(hwnd_), menus_.bar);
    RECT client, window;
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    win16::user::Window* w = win16::user::FindWindowRecord(hwnd_);
    std::vector<RECT> items = win16::user::MenuBarItems(*w);
    ASSERT_EQ(items.size(), 3u);
    // The band lies right above the client area, one line between them.
    EXPECT_EQ(items[0].bottom + 1, origin.y);
    EXPECT_EQ(items[0].bottom - items[0].top, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(items[0].left, origin.x);
    EXPECT_EQ(items[1].left, items[0].right) << "items stand side by side";

    HDC dc = GetWindowDC(hwnd_);
    auto at = [&](int x, int y) { return GetPixel(dc, x - window.left, y - window.top); };
    // Past the last item the band is bare menu colour; within an item there is its text.
    EXPECT_EQ(at(items[2].right + 10, items[2].top + 3), GetSysColor(COLOR_MENU));
    int text = 0;
    for (int y = items[0].top; y < items[0].bottom; ++y)
        for (int x = items[0].left; x < items[0].right; ++x)
            if (at(x, y) == GetSysColor(COLOR_MENUTEXT)) ++text;
    EXPECT_GT(text, 10) << "the item's label is drawn";
    EXPECT_EQ(at(origin.x + 5, origin.y - 1), GetSysColor(COLOR_WINDOWFRAME)) << "the line below";
    ReleaseDC(hwnd_, dc);

    // Without the bar the client area grows by the band and its line.
    int height = client.bottom;
    EXPECT_TRUE(SetMenu(hwnd_, 0));
    GetClientRect(hwnd_, &client);
    EXPECT_EQ(client.bottom, height + GetSystemMetrics(SM_CYMENU) + 1);
    EXPECT_EQ(GetMenu(hwnd_), 0);
    EXPECT_TRUE(SetMenu(hwnd_, menus_.bar));
    EXPECT_EQ(GetSubMenu(menus_.bar, 1), menus_.edit);
    EXPECT_EQ(GetSubMenu(menus_.bar, 2), 0) << "a command item has no popup";
}

struct BarKeys {
    const char* name;
    int entry;               // VK_MENU or VK_F10 alone, or a letter with Alt
    std::vector<int> keys;   // then these
    std::vector<int> popups; // 0 File, 1 Edit, -1 the system menu, in the order they opened
    UINT chosen;             // 0: nothing
};

TEST_F(MenuBarTest, TheKeyboardRunsTheBar) {
    static const BarKeys cases[] = {
        {"Alt, Enter opens File, Enter chooses its first item",
         VK_MENU,
         {VK_RETURN, VK_RETURN},
         {0},
         kOpen},
        {"F10 enters the bar as Alt does", VK_F10, {VK_DOWN, VK_DOWN, VK_RETURN}, {0}, kExit},
        {"Right moves along the bar, Down opens",
         VK_MENU,
         {VK_RIGHT, VK_DOWN, VK_RETURN},
         {1},
         kCopy},
        {"Left from the first item selects the system-menu box, Left again the last item",
         VK_MENU,
         {VK_LEFT, VK_LEFT, VK_RETURN},
         {},
         kGo},
        {"Down on the system-menu box opens its menu, Right goes on to File",
         VK_MENU,
         {VK_LEFT, VK_DOWN, VK_RIGHT, VK_RETURN},
         {-1, 0},
         kOpen},
        {"Right in an open popup opens the next",
         VK_MENU,
         {VK_DOWN, VK_RIGHT, VK_RETURN},
         {0, 1},
         kCopy},
        {"a grayed item is not chosen",
         VK_MENU,
         {'E', VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE},
         {1},
         0},
        {"Escape steps back to the bar, and out", VK_MENU, {VK_DOWN, VK_ESCAPE, VK_ESCAPE}, {0}, 0},
        {"a letter on the bar opens its item", VK_MENU, {'E', VK_RETURN}, {1}, kCopy},
        {"Alt leaves the bar", VK_MENU, {VK_MENU}, {}, 0},
        {"Space on the bar opens the system menu, Escape steps back to the bar",
         VK_MENU,
         {VK_SPACE, VK_ESCAPE, VK_ESCAPE},
         {-1},
         0},
        {"Alt and a letter open that item at once", 'F', {'X'}, {0}, kExit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        if (c.entry == VK_MENU) {
            QueueKey(VK_MENU, true, true, false);
            QueueKey(VK_MENU, false, false, false);
        } else if (c.entry == VK_F10) {
            Keys({VK_F10});
        } else
            AltKey(c.entry);
        Keys(c.keys);
        Pump();
        std::vector<WPARAM> popups;
        for (int p : c.popups)
            popups.push_back(p == 0   ? menus_.file
                             : p == 1 ? menus_.edit
                                      : GetSystemMenu(hwnd_, FALSE));
        EXPECT_EQ(Popups(), popups);
        EXPECT_EQ(Commands(),
                  c.chosen != 0 ? std::vector<WPARAM>{c.chosen} : std::vector<WPARAM>{});
        EXPECT_EQ(Params(hwnd_, WM_INITMENU), std::vector<WPARAM>{menus_.bar})
            << "WM_INITMENU once, for the bar";
        EXPECT_EQ(FindWindow("#32768", nullptr), 0) << "no popup is left open";
    }
}

TEST_F(MenuBarTest, TheMouseRunsTheBar) {
    // A click opens File's popup, a click on its first item chooses it.
    POINT file = ItemPoint(0), edit = ItemPoint(1);
    Click(file.x, file.y);
    POINT open = FirstPopupItem(0);
    Click(open.x, open.y);
    Pump();
    EXPECT_EQ(Popups(), (std::vector<WPARAM>{menus_.file}));
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{kOpen}));

    // The pressed mouse moves along the bar to Edit, down to Copy, and lets go there.
    Log().clear();
    POINT copy = FirstPopupItem(1);
    QueueMouseMove(file.x, file.y);
    QueueMouseButton(1, true, file.x, file.y);
    QueueMouseMove(edit.x, edit.y);
    QueueMouseMove(copy.x, copy.y);
    QueueMouseButton(1, false, copy.x, copy.y);
    Pump();
    EXPECT_EQ(Popups(), (std::vector<WPARAM>{menus_.file, menus_.edit}));
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{kCopy}));

    // A second click on the open item closes it (the two clicks, quick and in one place, make a
    // double click: its second press counts as a press); a click in the client area closes it.
    for (POINT second : {file, POINT{200, 250}}) {
        Log().clear();
        Click(file.x, file.y);
        Click(second.x, second.y);
        Pump();
        EXPECT_EQ(Popups(), (std::vector<WPARAM>{menus_.file}));
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(FindWindow("#32768", nullptr), 0);
    }
    // The command item of the bar is chosen by a click of its own.
    Log().clear();
    POINT go = ItemPoint(2);
    Click(go.x, go.y);
    Pump();
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{kGo}));
}

} // namespace
