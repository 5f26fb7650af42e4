// The system menu: every window with WS_SYSMENU has the standard one (Restore, Move, Size,
// Minimize, Maximize, Close, Switch To...), a dialog-framed window without sizing border or
// caption boxes the short one (Move, Close, Switch To...). GetSystemMenu hands the window its own
// copy to change; with revert the copy goes and the standard menu comes back. The items follow
// the window's state each time the menu is asked for or opened: Restore only for a minimized or
// maximized window, Move not for a maximized one, Size only for a sizable restored window,
// Minimize and Maximize only where the box exists and the state is not already that; Close is
// left as the program set it, except for a class with CS_NOCLOSE.
#include "user/menu_internal.h"
#include "user/nonclient_layout.h"

namespace win16::user {
namespace {

struct StandardItem {
    UINT id;
    const char* text;
};

constexpr StandardItem kSeparator{0, nullptr};

bool IsShortMenu(const Window& window) {
    return !(window.style & WS_THICKFRAME) && !(window.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

HMENU MakeStandardMenu(const Window& window) {
    HMENU menu = CreatePopupMenu();
    if (menu == 0) return 0;
    static constexpr StandardItem kFull[] = {
        {SC_RESTORE, "&Restore"},
        {SC_MOVE, "&Move"},
        {SC_SIZE, "&Size"},
        {SC_MINIMIZE, "Mi&nimize"},
        {SC_MAXIMIZE, "Ma&ximize"},
        kSeparator,
        {SC_CLOSE, "&Close\tAlt+F4"},
        kSeparator,
        {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
    };
    static constexpr StandardItem kShort[] = {
        {SC_MOVE, "&Move"},
        {SC_CLOSE, "&Close\tAlt+F4"},
        kSeparator,
        {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
    };
    auto add = [menu](const StandardItem& item) {
        if (item.text == nullptr)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(menu, MF_STRING, item.id, item.text);
    };
    if (IsShortMenu(window))
        for (const StandardItem& item : kShort) add(item);
    else
        for (const StandardItem& item : kFull) add(item);
    return menu;
}

void SetEnabled(HMENU menu, UINT id, bool enabled) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Where the menu of a window opens: below its system-menu box, or by its icon.
void PlaceMenu(Window& window, MenuTracking& tracking) {
    if (window.IsMinimized()) {
        RECT icon = window.window;
        tracking.origin = icon;
        tracking.originDoubleClick = SC_RESTORE;
        // Above the icon, which stands at the bottom of the screen; TrackMenu keeps it there.
        tracking.position = POINT{icon.left, icon.top};
        return;
    }
    FrameLayout layout = LayoutFrame(window);
    RECT box = layout.sysBox;
    if (IsEmptyRect(box))
        box = MakeRect(window.window.left, window.window.top, window.window.left,
                       layout.caption ? layout.captionBar.bottom : window.window.top);
    tracking.origin = box;
    tracking.originDoubleClick = SC_CLOSE;
    tracking.position = POINT{box.left, static_cast<int16_t>(box.bottom + 1)};
}

} // namespace

void UpdateSystemMenu(Window& window, HMENU menu) {
    bool minimized = window.IsMinimized(), maximized = window.IsMaximized();
    SetEnabled(menu, SC_RESTORE, minimized || maximized);
    SetEnabled(menu, SC_MOVE, !maximized);
    SetEnabled(menu, SC_SIZE, (window.style & WS_THICKFRAME) && !minimized && !maximized);
    SetEnabled(menu, SC_MINIMIZE, (window.style & WS_MINIMIZEBOX) && !minimized);
    SetEnabled(menu, SC_MAXIMIZE, (window.style & WS_MAXIMIZEBOX) && !maximized);
    // Close is the program's to gray; only a class without closing grays it always.
    if (window.windowClass->style & CS_NOCLOSE) SetEnabled(menu, SC_CLOSE, false);
}

std::optional<MenuTracking> SystemMenuTracking(Window& start, bool keyboard, LPARAM point) {
    Window& window = TopLevelOf(start);
    if (!(window.style & WS_SYSMENU)) return std::nullopt;
    HMENU menu = GetSystemMenu(window.handle, FALSE);
    if (menu == 0) return std::nullopt;
    UpdateSystemMenu(window, menu);
    MenuTracking tracking;
    tracking.menu = menu;
    tracking.owner = window.handle;
    tracking.system = true;
    tracking.keyboard = keyboard;
    tracking.commandPoint = point;
    PlaceMenu(window, tracking);
    return tracking;
}

void TrackSystemMenu(Window& start, bool keyboard, LPARAM point) {
    if (auto tracking = SystemMenuTracking(start, keyboard, point)) TrackMenu(*tracking);
}

} // namespace win16::user

using namespace win16::user;

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr || hwnd == DesktopHandle()) return 0;
    if (revert) {
        if (window->systemMenu != 0) DestroyMenu(window->systemMenu);
        window->systemMenu = 0;
        return 0;
    }
    if (FindMenu(window->systemMenu) == nullptr) window->systemMenu = MakeStandardMenu(*window);
    if (window->systemMenu != 0) UpdateSystemMenu(*window, window->systemMenu);
    return window->systemMenu;
}
