// What every control shares (see controls.h): colours from the parent, the fonts, the class
// test and the groups of a dialog's controls.
#include "user/controls.h"

#include "user/ui_paint.h"

#include <array>
#include <cctype>

namespace win16::user {

// Slots fill on first request, so a brush keeps the colour that was current then. The brush is
// shared by later callers, who must not delete it. An index outside 0 to COLOR_BTNHIGHLIGHT
// answers 0.
HBRUSH SysColorBrush(int colorIndex) {
    static std::array<HBRUSH, COLOR_BTNHIGHLIGHT + 1> brushes{};
    if (colorIndex < 0 || colorIndex > COLOR_BTNHIGHLIGHT) return 0;
    HBRUSH& brush = brushes[static_cast<size_t>(colorIndex)];
    if (brush == 0) brush = CreateSolidBrush(GetSysColor(colorIndex));
    return brush;
}

HBRUSH ControlColor(Window& control, HDC dc, int type) {
    // The defaults go in before the parent is asked, so that its WM_CTLCOLOR handler can replace
    // either colour on the same DC.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HBRUSH brush = 0;
    if (control.IsChild())
        if (Window* parent = FindWindowRecord(control.parent))
            brush =
                static_cast<HBRUSH>(Send(*parent, WM_CTLCOLOR, dc, MAKELONG(control.handle, type)));
    // A parent that gives no brush leaves the window colour.
    return brush != 0 ? brush : SysColorBrush(COLOR_WINDOW);
}

HFONT ControlFont(HFONT font) {
    return font != 0 ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

bool IsClass(const Window& window, std::string_view name) {
    const std::string& mine = window.windowClass->name;
    if (mine.size() != name.size()) return false;
    // The casts matter: toupper is undefined for a negative char, which a class name with accented
    // letters could hold.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(mine[i])) !=
            std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::vector<HWND> GroupOf(HWND hwnd) {
    std::vector<HWND> group;
    Window* control = FindWindowRecord(hwnd);
    if (control == nullptr || !control->IsChild()) return group;
    Window* parent = FindWindowRecord(control->parent);
    if (parent == nullptr) return group;
    const std::vector<HWND>& siblings = parent->children;
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != hwnd) ++at;
    if (at == siblings.size()) return group;
    size_t start = at;
    // Without a WS_GROUP control before it, the walk ends at the first sibling. With A (WS_GROUP),
    // B, C, D (WS_GROUP) and C asked for, start goes from 2 to 0 and the loop below collects A, B
    // and C.
    while (start > 0) {
        Window* w = FindWindowRecord(siblings[start]);
        if (w != nullptr && (w->style & WS_GROUP)) break;
        --start;
    }
    for (size_t i = start; i < siblings.size(); ++i) {
        Window* w = FindWindowRecord(siblings[i]);
        if (w == nullptr) continue;
        // The starting control usually carries WS_GROUP itself, so it must not end its own group.
        if (i != start && (w->style & WS_GROUP)) break;
        group.push_back(siblings[i]);
    }
    return group;
}

} // namespace win16::user
