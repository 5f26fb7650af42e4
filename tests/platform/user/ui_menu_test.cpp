// Menus: the system menu's standard items with states that follow the window, the calls that
// change a menu (AppendMenu, ModifyMenu by command and by position, EnableMenuItem's previous
// state, DeleteMenu, GetMenuString's cut), GetSystemMenu's revert, and the menu on the screen:
// opened with Alt+Space and driven by keys or by the mouse, WM_INITMENU before it opens and the
// chosen command after it closes, grayed items never chosen, every message past MSGF_MENU.
#include "ui_fixture.h"

#include <cstring>

namespace {

using namespace ui_tests;

struct ItemCase {
    UINT id;
    const char* text;
    UINT state; // on a restored, sizable window with both boxes
};

// The commands that the tests choose stop at the window's procedure.
bool SwallowCommands(HWND, UINT m, WPARAM w, LPARAM, LRESULT& r) {
    r = 0;
    return m == WM_SYSCOMMAND && (w & 0xFFF0) != SC_KEYMENU && (w & 0xFFF0) != SC_MOUSEMENU;
}

// Adds the program's commands below the standard ones, as the program does.
void AddCommands(HMENU menu) {
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 1, "&Poll now!");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 4, "C&lear");
    AppendMenu(menu, MF_STRING, 2, "Se&tup...");
}

TEST_F(UiTest, TheSystemMenuHasTheStandardItemsInTheWindowsState) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), menu) << "the window keeps its copy";
    static const ItemCase items[] = {
        {SC_RESTORE, "&Restore", MF_GRAYED},
        {SC_MOVE, "&Move", MF_ENABLED},
        {SC_SIZE, "&Size", MF_ENABLED},
        {SC_MINIMIZE, "Mi&nimize", MF_ENABLED},
        {SC_MAXIMIZE, "Ma&ximize", MF_ENABLED},
        {0, "", MF_SEPARATOR},
        {SC_CLOSE, "&Close\tAlt+F4", MF_ENABLED},
        {0, "", MF_SEPARATOR},
        {SC_TASKLIST, "S&witch To...\tCtrl+Esc", MF_ENABLED},
    };
    ASSERT_EQ(GetMenuItemCount(menu), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(items[i].text);
        EXPECT_EQ(GetMenuItemID(menu, i), items[i].id);
        EXPECT_EQ(GetMenuState(menu, i, MF_BYPOSITION), items[i].state);
        char text[40];
        std::memset(text, 0xCC, sizeof text);
        GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, items[i].text);
    }
    // The states follow the window: maximized it can be restored and minimized, not moved.
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    menu = GetSystemMenu(hwnd, FALSE);
    EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), MF_ENABLED);

    // A dialog-framed window without boxes has the short menu.
    HWND dialogLike =
        CreateWindowEx(WS_EX_DLGMODALFRAME, kClass, "D", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 10,
                       100, 80, 0, 0, kInstance, nullptr);
    HMENU short_ = GetSystemMenu(dialogLike, FALSE);
    ASSERT_EQ(GetMenuItemCount(short_), 4);
    EXPECT_EQ(GetMenuItemID(short_, 0), SC_MOVE);
    EXPECT_EQ(GetMenuItemID(short_, 1), SC_CLOSE);
    EXPECT_EQ(GetMenuItemID(short_, 3), SC_TASKLIST);
}

TEST_F(UiTest, MenuItemsChangeByCommandAndByPosition) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    AddCommands(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 13);

    EXPECT_EQ(EnableMenuItem(menu, 4, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED)
        << "EnableMenuItem answers the previous state";
    EXPECT_EQ(EnableMenuItem(menu, 4, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED), -1) << "no such item";
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));

    // The Clear item becomes Show, by its command; its old id is gone.
    ASSERT_TRUE(ModifyMenu(menu, 4, MF_BYCOMMAND | MF_STRING, 5, "Sh&ow"));
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(menu, 5, MF_BYCOMMAND), MF_ENABLED);
    char text[16];
    EXPECT_EQ(GetMenuString(menu, 5, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "Sh&ow");
    EXPECT_EQ(GetMenuItemID(menu, 11), 5);

    // By position, checked and grayed; a short buffer gets a cut text.
    ASSERT_TRUE(
        ModifyMenu(menu, 10, MF_BYPOSITION | MF_STRING | MF_CHECKED | MF_GRAYED, 7, "&Poll now!"));
    EXPECT_EQ(GetMenuState(menu, 7, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
    char cut[5];
    std::memset(cut, 0xCC, sizeof cut);
    EXPECT_EQ(GetMenuString(menu, 7, cut, sizeof cut, MF_BYCOMMAND), 4);
    EXPECT_STREQ(cut, "&Pol");
    EXPECT_FALSE(ModifyMenu(menu, 40, MF_BYPOSITION | MF_STRING, 8, "x"));

    ASSERT_TRUE(DeleteMenu(menu, 2, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(menu), 12);
    EXPECT_FALSE(DeleteMenu(menu, 2, MF_BYCOMMAND));

    // Reverting gives the standard menu back; the program's items are gone.
    EXPECT_EQ(GetSystemMenu(hwnd, TRUE), 0);
    EXPECT_EQ(GetMenuItemCount(menu), -1) << "the old copy is destroyed";
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(hwnd, FALSE)), 9);

    HMENU popup = CreatePopupMenu();
    EXPECT_EQ(GetMenuItemCount(popup), 0);
    EXPECT_TRUE(DestroyMenu(popup));
    EXPECT_FALSE(DestroyMenu(popup));
}

struct KeyChoice {
    const char* name;
    std::vector<int> keys; // after Alt+Space
    UINT chosen;           // 0: nothing
};

TEST_F(UiTest, AltSpaceOpensTheSystemMenuAndKeysChooseFromIt) {
    static const KeyChoice cases[] = {
        {"Down to Move, Enter", {VK_DOWN, VK_RETURN}, SC_MOVE},
        {"End wraps to the last item", {VK_END, VK_RETURN}, 2},
        {"Up from the first wraps to the last", {VK_UP, VK_RETURN}, 2},
        {"a mnemonic chooses at once", {'P'}, 1},
        {"Enter on grayed Restore chooses nothing", {VK_RETURN, VK_ESCAPE}, 0},
        {"the mnemonic of a grayed item chooses nothing", {'L', VK_ESCAPE}, 0},
        {"Escape leaves", {VK_DOWN, VK_ESCAPE}, 0},
        {"F10 leaves", {VK_F10}, 0},
        {"Alt pressed and released leaves", {VK_MENU}, 0},
    };
    Override() = SwallowCommands;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        AddCommands(GetSystemMenu(hwnd, FALSE));
        Pump();
        Log().clear();
        AltKey(VK_SPACE);
        Keys(c.keys);
        Pump();
        std::vector<Recorded> order;
        for (const auto& r : SequenceOf(hwnd))
            if (r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP ||
                r.message == WM_SYSCOMMAND)
                order.push_back(r);
        std::vector<ExpectedMessage> expected = {
            {WM_SYSCOMMAND, sent | defwinproc | wparam, SC_KEYMENU},
            {WM_INITMENU, sent | defwinproc | wparam, GetSystemMenu(hwnd, FALSE)},
            {WM_INITMENUPOPUP, sent | defwinproc}};
        if (c.chosen != 0) expected.push_back({WM_SYSCOMMAND, posted | wparam, c.chosen});
        EXPECT_TRUE(SequenceIs(order, expected));
        EXPECT_EQ(FindWindow("#32768", nullptr), 0) << "the popup is gone";
        DestroyWindow(hwnd);
    }
}

std::vector<int>& FilterCodes() {
    static std::vector<int> codes;
    return codes;
}

// Records the filter codes and, once the popup is open, clicks its first and its last item.
LRESULT CALLBACK ClickPopupItems(int code, WPARAM, LPARAM) {
    FilterCodes().push_back(code);
    HWND popup = FindWindow("#32768", nullptr);
    if (code != MSGF_MENU || popup == 0 || FilterCodes().size() != 1) return 0;
    RECT r;
    GetWindowRect(popup, &r);
    for (int y : {r.top + 4, r.bottom - 4}) {
        QueueMouseMove(r.left + 20, y);
        QueueMouseButton(1, true, r.left + 20, y);
        QueueMouseButton(1, false, r.left + 20, y);
    }
    return 0;
}

TEST_F(UiTest, TheMouseChoosesFromTheSystemMenuButNotAGrayedItem) {
    Override() = SwallowCommands;
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, ClickPopupItems, kInstance, GetCurrentTask());
    FilterCodes().clear();
    Log().clear();
    // A click on the system-menu box opens the menu and leaves it open. Its first item
    // (Restore) is grayed, its last (Switch To...) is not: only the second click chooses.
    Click(110, 112);
    Pump();
    UnhookWindowsHookEx(hook);
    std::vector<WPARAM> commands;
    for (WPARAM w : Params(hwnd, WM_SYSCOMMAND)) commands.push_back(w & 0xFFF0);
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MOUSEMENU, SC_TASKLIST}));
    ASSERT_FALSE(FilterCodes().empty());
    for (int code : FilterCodes()) EXPECT_EQ(code, MSGF_MENU);
    EXPECT_EQ(FindWindow("#32768", nullptr), 0);
}

TEST_F(UiTest, F10SelectsTheSystemMenuBoxAndEnterOpensItsMenu) {
    Override() = SwallowCommands;
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    Log().clear();
    Keys({VK_F10, VK_RETURN, VK_DOWN, VK_RETURN});
    Pump();
    std::vector<WPARAM> commands;
    for (WPARAM w : Params(hwnd, WM_SYSCOMMAND)) commands.push_back(w);
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, SC_MOVE}));
    EXPECT_EQ(Only(hwnd, WM_INITMENU).size(), 1u);

    // Escape leaves the selected box without opening anything.
    Log().clear();
    Keys({VK_F10, VK_ESCAPE});
    Pump();
    EXPECT_TRUE(Only(hwnd, WM_INITMENU).empty());
}

TEST_F(UiTest, TrackPopupMenuPostsTheChosenCommand) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 101, "&First");
    AppendMenu(popup, MF_STRING | MF_GRAYED, 102, "&Second");
    AppendMenu(popup, MF_STRING, 103, "&Third");
    Pump();
    Log().clear();
    Keys({VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN});
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 300, 300, 0, hwnd, nullptr));
    EXPECT_TRUE(Only(hwnd, WM_COMMAND).empty()) << "the command is posted, after the menu";
    Pump();
    EXPECT_EQ(Params(hwnd, WM_COMMAND), (std::vector<WPARAM>{103}));
    EXPECT_EQ(Only(hwnd, WM_INITMENUPOPUP).size(), 1u);
    DestroyMenu(popup);
}

} // namespace
