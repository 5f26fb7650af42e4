// Menu objects and the calls that build and query them: CreatePopupMenu, AppendMenu, ModifyMenu,
// DeleteMenu, EnableMenuItem, GetMenuState, GetMenuItemCount, GetMenuItemID, GetMenuString and
// DestroyMenu. Items are found by position or by command; by command the search goes into the
// popups as well, as Windows does.
#include "user/menu_internal.h"
#include <win16/handle_table.h>

#include <algorithm>
#include <cstring>

namespace win16::user {
namespace {

// Keeps menus in one handle table and answers the menu API from it. Handles become Menu pointers
// through FindMenu, and calls that name an item go through FindMenuItem, which yields a menu and
// an index into its items. A popup item stores the handle of its submenu in its id, so nested
// menus are reached by looking that id up in the same table. AppendMenu and ModifyMenu both build
// their items with MakeItem.
struct MenuState {
    HandleTable<Menu> menus;
};

// The table is built on the first call, so it exists whenever a menu function first needs it.
MenuState& State() {
    static MenuState state;
    return state;
}

// The item bits that a menu keeps; MF_BYPOSITION and the ChangeMenu verbs only steer a call.
constexpr UINT kKeptFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK;

MenuItem MakeItem(UINT flags, UINT id, LPCSTR text) {
    MenuItem item;
    item.flags = flags & kKeptFlags;
    if (item.IsSeparator()) {
        // Without MF_POPUP no later call takes the id of a separator for a submenu handle.
        item.flags &= ~MF_POPUP;
        return item; // a separator has neither command nor text
    }
    item.id = id;
    if (text != nullptr) item.text = text;
    return item;
}

// Searches depth first in item order, so the first match wins, even one inside a popup that stands
// before a direct item with the same id. A popup item never matches itself, because its id is a
// handle and not a command.
std::optional<MenuItemRef> FindByCommand(Menu& menu, UINT id, int depth) {
    if (depth > 8) return std::nullopt; // menus that contain themselves end the search
    for (size_t i = 0; i < menu.items.size(); ++i) {
        MenuItem& item = menu.items[i];
        if (item.flags & MF_POPUP) {
            if (Menu* popup = FindMenu(static_cast<HMENU>(item.id)))
                if (auto found = FindByCommand(*popup, id, depth + 1)) return found;
            continue;
        }
        if (!item.IsSeparator() && item.id == id) return MenuItemRef{&menu, i};
    }
    return std::nullopt;
}

// The popup handles are copied out before the menu leaves the table, so the recursion does not
// read the removed menu. The depth limit bounds the descent.
void DestroyMenuTree(HMENU handle, int depth) {
    Menu* menu = FindMenu(handle);
    if (menu == nullptr || depth > 8) return;
    std::vector<HMENU> popups;
    for (const MenuItem& item : menu->items)
        if (item.flags & MF_POPUP) popups.push_back(static_cast<HMENU>(item.id));
    State().menus.Remove(handle);
    for (HMENU popup : popups) DestroyMenuTree(popup, depth + 1);
}

} // namespace

Menu* FindMenu(HMENU menu) {
    return State().menus.Get(menu);
}

// By command the result may lie in a nested popup, so callers must change found->menu and not the
// menu they passed in. The index holds only until that menu's items change.
std::optional<MenuItemRef> FindMenuItem(HMENU handle, UINT item, UINT flags) {
    Menu* menu = FindMenu(handle);
    if (menu == nullptr) return std::nullopt;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return std::nullopt;
        return MenuItemRef{menu, item};
    }
    return FindByCommand(*menu, item, 0);
}

} // namespace win16::user

using win16::user::FindMenu;
using win16::user::FindMenuItem;
using win16::user::Menu;
using win16::user::MenuItem;

HMENU WINAPI CreatePopupMenu(void) {
    return win16::user::State().menus.Add(std::make_unique<Menu>());
}

BOOL WINAPI DestroyMenu(HMENU menu) {
    if (FindMenu(menu) == nullptr) return FALSE;
    win16::user::DestroyMenuTree(menu, 0);
    return TRUE;
}

BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* record = FindMenu(menu);
    if (record == nullptr) return FALSE;
    record->items.push_back(win16::user::MakeItem(flags, id, text));
    return TRUE;
}

BOOL WINAPI ModifyMenu(HMENU menu, UINT item, UINT flags, UINT id, LPCSTR text) {
    auto found = FindMenuItem(menu, item, flags);
    if (!found) return FALSE;
    // The whole item is replaced: state bits such as MF_CHECKED are lost unless passed again, and
    // null text does not keep the old text.
    found->item() = win16::user::MakeItem(flags, id, text);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT item, UINT flags) {
    auto found = FindMenuItem(menu, item, flags);
    if (!found) return FALSE;
    // Copied because the flags and id are still needed after the erase.
    MenuItem removed = found->item();
    found->menu->items.erase(found->menu->items.begin() + static_cast<long>(found->index));
    // A popup that is deleted (not merely removed) goes with its item.
    if (removed.flags & MF_POPUP) DestroyMenu(static_cast<HMENU>(removed.id));
    return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    auto found = FindMenuItem(menu, item, flags);
    if (!found) return -1;
    MenuItem& target = found->item();
    UINT previous = target.flags & (MF_GRAYED | MF_DISABLED);
    // Only the two enable bits change, so a check mark stays. Enabling a grayed item returns
    // MF_GRAYED; -1 means that no item was found.
    target.flags =
        (target.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

// The popup branch is reached only by position, since a search by command skips popup items.
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
    auto found = FindMenuItem(menu, item, flags);
    if (!found) return static_cast<UINT>(-1);
    const MenuItem& target = found->item();
    if (target.flags & MF_POPUP) {
        // A popup answers its item count in the high byte.
        const Menu* popup = FindMenu(static_cast<HMENU>(target.id));
        UINT count =
            popup != nullptr ? static_cast<UINT>(std::min<size_t>(popup->items.size(), 255)) : 0;
        // A popup with 5 items and only MF_POPUP (0x10) set gives 0x0510; the cap of 255 keeps the
        // count within its byte.
        return static_cast<UINT>((count << 8) | (target.flags & 0xFF));
    }
    return target.flags;
}

int WINAPI GetMenuItemCount(HMENU menu) {
    const Menu* record = FindMenu(menu);
    // -1 tells an unknown handle from an empty menu, which gives 0.
    return record != nullptr ? static_cast<int>(record->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU menu, int position) {
    const Menu* record = FindMenu(menu);
    if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = record->items[static_cast<size_t>(position)];
    // The id here is a submenu handle, which must not pass for a command.
    if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
    return item.id;
}

int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    auto found = FindMenuItem(menu, item, flags);
    // Emptied before the lookup result is tested, so a failed call still leaves a valid empty
    // string.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (!found || buffer == nullptr || size <= 0) return 0;
    const std::string& text = found->item().text;
    // The text is cut to the buffer, which always ends with a zero.
    size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    // With size 5, "Open file" is copied as "Open" plus the zero, and 4 is returned.
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
    const Menu* record = FindMenu(menu);
    if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size())
        return 0;
    const MenuItem& item = record->items[static_cast<size_t>(position)];
    // An item that opens no popup gives 0, the same answer as a bad handle or position.
    return (item.flags & MF_POPUP) ? static_cast<HMENU>(item.id) : 0;
}
