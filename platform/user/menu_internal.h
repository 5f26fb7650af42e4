// Menus as USER keeps them: a list of items, each a command, a separator or a popup, with the
// states MF_GRAYED, MF_DISABLED and MF_CHECKED; the system menu of a window; and the tracking of
// a popup menu on the screen by mouse and keyboard.
#pragma once

#include "user/window_internal.h"

#include <optional>
#include <string>
#include <vector>

namespace win16::user {

struct MenuItem {
    UINT flags = 0; // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, breaks
    UINT id = 0;    // the command, or the popup's handle
    std::string text;

    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
    bool IsEnabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0; }
};

struct Menu {
    std::vector<MenuItem> items;
};

// The menu behind a handle, or null.
Menu* FindMenu(HMENU menu);

// An item found by command (in the menu or, as Windows looks, in its popups) or by position.
struct MenuItemRef {
    Menu* menu = nullptr;
    size_t index = 0;
    MenuItem& item() const { return menu->items[index]; }
};
std::optional<MenuItemRef> FindMenuItem(HMENU menu, UINT item, UINT flags);

// The system menu's items as the window's state allows them: Restore only for a minimized or
// maximized window, Size only with a sizing border, and so on.
void UpdateSystemMenu(Window& window, HMENU menu);

// A popup opened from a menu bar tells the bar how it ended, so that the bar can open the next.
// The system-menu box stands before the bar's first item as one more place of the bar.
constexpr int kSystemBox = -2;
struct MenuBarLink {
    std::vector<RECT> items; // the bar's items, screen coordinates
    int current = -1;        // the item whose popup this is; kSystemBox for the system menu
    enum class Exit {
        Closed, // chosen, or closed by a click elsewhere, Alt or F10: the menu mode ends
        Escape, // Escape: back to the bar with the item selected
        Left,   // the Left or Right key: the neighbouring item's popup opens
        Right,
        OtherItem, // the mouse went to another item of the bar: `item` opens
    } exit = Exit::Closed;
    int item = -1;
};

// How a popup menu is run.
struct MenuTracking {
    HMENU menu = 0;
    HWND owner = 0;
    bool system = false;        // the owner's system menu: WM_SYSCOMMAND, not WM_COMMAND
    bool keyboard = false;      // opened from the keyboard: the first item is selected
    bool rightButton = false;   // TPM_RIGHTBUTTON: the right button chooses too
    POINT position{};           // where the popup opens, screen
    UINT align = TPM_LEFTALIGN; // TPM_CENTERALIGN, TPM_RIGHTALIGN: `position` is its middle, right
    RECT origin{};              // where it was opened from (the system-menu box or the icon)
    UINT originDoubleClick = 0; // the command that a double click on the origin gives, or 0
    LPARAM commandPoint = 0;    // the lParam of the command when chosen by mouse
    MenuBarLink* bar = nullptr; // opened from a menu bar
};

// Runs a popup menu until an item is chosen or the menu is cancelled; sends WM_INITMENU and
// WM_INITMENUPOPUP first and posts the chosen command to the owner. Answers the command or 0.
UINT TrackMenu(const MenuTracking& tracking);

// Runs the system menu of `window` (SC_KEYMENU, SC_MOUSEMENU, a click on an icon).
void TrackSystemMenu(Window& window, bool keyboard, LPARAM point);
// How the system menu of `window` is run, placed at its box or icon; nothing without one.
std::optional<MenuTracking> SystemMenuTracking(Window& window, bool keyboard, LPARAM point);

// The menu bar of a top-level window: where its items lie, drawing it into the non-client area
// (menu_bar.cpp) and running it from the mouse (a press on the bar) or from the keyboard (Alt or
// F10 alone: `character` 0; Alt and a letter: that letter).
std::vector<RECT> MenuBarItems(const Window& window); // screen coordinates
bool HasMenuBar(const Window& window);
void PaintMenuBar(HDC windowDc, Window& window);
void TrackMenuBarMouse(Window& window, POINT screen);
void TrackMenuBarKey(Window& window, char character);

// Registers the class of popup menu windows.
constexpr char kMenuClass[] = "#32768";
void RegisterMenuClass();

} // namespace win16::user
