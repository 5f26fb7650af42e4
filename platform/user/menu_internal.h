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
};

// Runs a popup menu until an item is chosen or the menu is cancelled; sends WM_INITMENU and
// WM_INITMENUPOPUP first and posts the chosen command to the owner. Answers the command or 0.
UINT TrackMenu(const MenuTracking& tracking);

// Runs the system menu of `window` (SC_KEYMENU, SC_MOUSEMENU, a click on an icon).
void TrackSystemMenu(Window& window, bool keyboard, LPARAM point);

// Registers the class of popup menu windows.
constexpr char kMenuClass[] = "#32768";
void RegisterMenuClass();

} // namespace win16::user
