// Menu bars: the band below a top-level window's caption that shows its menu's items side by
// side in the system font, each "&" mnemonic underlined, grayed items in gray and the item in use
// in the highlight colours; and the menu mode that runs it. A press on an item opens its popup
// below it, and the mouse moving along the bar opens each item's popup in turn; Alt or F10 alone
// selects the first item, Left and Right move along the bar, Down, Up or Enter open the popup,
// a letter opens the item it marks, Space the system menu, and Escape steps back from a popup to
// the bar and from the bar out of the menu mode. An item without a popup is a command of its own.
// The popups are the popup menus of menu_track.cpp; the bar's owner hears WM_INITMENU once for the
// bar, then WM_INITMENUPOPUP for each popup, and WM_MENUSELECT as the selection moves and when it
// ends.
#include "user/menu_internal.h"
#include "user/modal_loop.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <cctype>

namespace win16::user {
namespace {

// Which item of whose bar is drawn selected.
struct BarHighlight {
    HWND window = 0;
    int item = -1;
};

BarHighlight& Highlight() {
    static BarHighlight highlight;
    return highlight;
}

// The band between the caption's lower line and the line above the client area.
RECT BandOf(const Window& window) {
    int bottom = window.client.top - 1;
    int top = bottom - GetSystemMetrics(SM_CYMENU);
    return MakeRect(window.client.left, top, window.client.right, bottom);
}

void Repaint(HWND hwnd) {
    if (Window* window = FindWindowRecord(hwnd)) RepaintFrame(*window);
}

void SetHighlight(HWND hwnd, int item) {
    BarHighlight& highlight = Highlight();
    if (highlight.window == hwnd && highlight.item == item) return;
    HWND before = highlight.window;
    highlight = BarHighlight{item >= 0 ? hwnd : static_cast<HWND>(0), item};
    if (before != 0 && before != hwnd) Repaint(before);
    Repaint(hwnd);
}

// One run of the menu mode on a window's bar.
class BarLoop {
  public:
    explicit BarLoop(Window& window) : hwnd_(window.handle), menu_(window.menu) {}
    void Run(int item, bool open, bool keyboard);

  private:
    const Menu* MenuRecord() const { return FindMenu(menu_); }
    int Count() const {
        return MenuRecord() != nullptr ? static_cast<int>(MenuRecord()->items.size()) : 0;
    }
    void Select(int item);
    bool OpenSelected(bool keyboard); // false: the menu mode ends
    int Step(int from, int step) const;
    int ItemOfMnemonic(char character) const;
    int ItemAt(POINT screen) const;
    bool HasSystemBox() const;
    bool WaitOnBar(); // the bar selected, no popup: false when the menu mode ends

    HWND hwnd_;
    HMENU menu_;
    int selected_ = -1;
};

bool BarLoop::HasSystemBox() const {
    Window* window = FindWindowRecord(hwnd_);
    return window != nullptr && (window->style & WS_SYSMENU) &&
           (window->style & WS_CAPTION) == WS_CAPTION;
}

// The places of the bar in the order Left and Right go through them: the system-menu box, when
// the window has one, and then the items, round and round.
int BarLoop::Step(int from, int step) const {
    int count = Count();
    if (count == 0) return from;
    bool box = HasSystemBox();
    int places = count + (box ? 1 : 0);
    // Place 0 is the box when there is one; the items follow it.
    int place = from == kSystemBox ? 0 : from + (box ? 1 : 0);
    for (int tries = 0; tries < places; ++tries) {
        place = ((place + step) % places + places) % places;
        if (box && place == 0) return kSystemBox;
        int index = place - (box ? 1 : 0);
        if (!MenuRecord()->items[static_cast<size_t>(index)].IsSeparator()) return index;
    }
    return from;
}

int BarLoop::ItemOfMnemonic(char character) const {
    const Menu* menu = MenuRecord();
    if (menu == nullptr) return -1;
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (!menu->items[i].IsSeparator() && MnemonicOf(menu->items[i].text) == wanted)
            return static_cast<int>(i);
    return -1;
}

int BarLoop::ItemAt(POINT screen) const {
    Window* window = FindWindowRecord(hwnd_);
    if (window == nullptr) return -1;
    std::vector<RECT> items = MenuBarItems(*window);
    for (size_t i = 0; i < items.size(); ++i)
        if (Contains(items[i], screen)) return static_cast<int>(i);
    return -1;
}

void BarLoop::Select(int item) {
    selected_ = item;
    SetHighlight(hwnd_, item);
    // The system-menu box is drawn selected while it is the bar's place.
    CaptionHighlight& caption = CaptionHighlightState();
    bool box = item == kSystemBox;
    if (box || (caption.window == hwnd_ && caption.sysBoxSelected)) {
        caption = box ? CaptionHighlight{hwnd_, HTNOWHERE, true} : CaptionHighlight{};
        Repaint(hwnd_);
    }
    const Menu* menu = MenuRecord();
    Window* window = FindWindowRecord(hwnd_);
    if (menu == nullptr || window == nullptr || item < 0 || item >= Count()) return;
    const MenuItem& entry = menu->items[static_cast<size_t>(item)];
    UINT flags = (entry.flags & 0xFF) | MF_HILITE;
    Send(*window, WM_MENUSELECT, entry.id, MAKELONG(flags, menu_));
}

bool BarLoop::OpenSelected(bool keyboard) {
    while (true) {
        const Menu* menu = MenuRecord();
        Window* window = FindWindowRecord(hwnd_);
        if (menu == nullptr || window == nullptr) return false;
        MenuBarLink link;
        link.items = MenuBarItems(*window);
        link.current = selected_;
        if (selected_ == kSystemBox) {
            std::optional<MenuTracking> system = SystemMenuTracking(*window, keyboard, 0);
            if (!system) return false;
            system->bar = &link;
            TrackMenu(*system);
        } else {
            if (selected_ < 0 || selected_ >= Count()) return false;
            const MenuItem& entry = menu->items[static_cast<size_t>(selected_)];
            if (!(entry.flags & MF_POPUP)) {
                // A command on the bar itself is chosen when it is opened.
                if (entry.IsEnabled()) PostMessage(hwnd_, WM_COMMAND, entry.id, 0);
                return false;
            }
            const RECT& item = link.items[static_cast<size_t>(selected_)];
            MenuTracking tracking;
            tracking.menu = static_cast<HMENU>(entry.id);
            tracking.owner = hwnd_;
            tracking.keyboard = keyboard;
            tracking.position = POINT{item.left, static_cast<int16_t>(item.bottom + 1)};
            tracking.origin = item;
            tracking.bar = &link;
            TrackMenu(tracking);
        }
        switch (link.exit) {
        case MenuBarLink::Exit::Closed: return false;
        case MenuBarLink::Exit::Escape:
            Select(selected_); // the popup's closing took the box's mark with it
            return true;
        case MenuBarLink::Exit::Left: Select(Step(selected_, -1)); break;
        case MenuBarLink::Exit::Right: Select(Step(selected_, 1)); break;
        case MenuBarLink::Exit::OtherItem: Select(link.item); break;
        }
    }
}

bool BarLoop::WaitOnBar() {
    bool altDown = false;
    MSG msg;
    while (true) {
        if (FindWindowRecord(hwnd_) == nullptr || MenuRecord() == nullptr) return false;
        if (!NextModalMessage(msg)) return false;
        if (CallMsgFilter(msg, MSGF_MENU)) continue;
        UINT m = msg.message;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            int key = msg.wParam;
            altDown = key == VK_MENU;
            switch (key) {
            case VK_LEFT: Select(Step(selected_, -1)); continue;
            case VK_RIGHT: Select(Step(selected_, 1)); continue;
            case VK_RETURN:
            case VK_UP:
            case VK_DOWN:
                if (!OpenSelected(true)) return false;
                continue;
            case VK_ESCAPE:
            case VK_F10: return false;
            default: TranslateMessage(&msg); continue;
            }
        }
        if (m == WM_KEYUP || m == WM_SYSKEYUP) {
            if (msg.wParam == VK_MENU && altDown) return false;
            continue;
        }
        if (m == WM_CHAR || m == WM_SYSCHAR) {
            // Space is the system menu's letter, on the bar as with Alt.
            if (msg.wParam == ' ' && HasSystemBox()) {
                Select(kSystemBox);
                if (!OpenSelected(true)) return false;
                continue;
            }
            int item = ItemOfMnemonic(static_cast<char>(msg.wParam));
            if (item < 0) {
                MessageBeep(0);
                continue;
            }
            Select(item);
            if (!OpenSelected(true)) return false;
            continue;
        }
        if (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_RBUTTONDOWN ||
            m == WM_NCRBUTTONDOWN) {
            int item = ItemAt(MessageScreenPoint(msg));
            if (item >= 0 && (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN)) {
                Select(item);
                if (!OpenSelected(false)) return false;
                continue;
            }
            // A click elsewhere ends the menu mode and then does what it does.
            SetHighlight(hwnd_, -1);
            DispatchMessage(&msg);
            return false;
        }
        if (IsMouseMessage(m) || IsNonClientMouse(m)) continue;
        DispatchMessage(&msg);
    }
}

void BarLoop::Run(int item, bool open, bool keyboard) {
    Window* window = FindWindowRecord(hwnd_);
    if (window == nullptr || MenuRecord() == nullptr || item < 0 || item >= Count()) return;
    Send(*window, WM_INITMENU, menu_, 0);
    if (FindWindowRecord(hwnd_) == nullptr || MenuRecord() == nullptr) return;
    Select(item);
    bool stay = open ? OpenSelected(keyboard) : true;
    if (stay) WaitOnBar();
    Select(-1);
    if (Window* w = FindWindowRecord(hwnd_)) Send(*w, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
}

} // namespace

bool HasMenuBar(const Window& window) {
    return window.menu != 0 && !window.IsChild() && !window.IsMinimized() &&
           FindMenu(window.menu) != nullptr;
}

std::vector<RECT> MenuBarItems(const Window& window) {
    std::vector<RECT> items;
    const Menu* menu = HasMenuBar(window) ? FindMenu(window.menu) : nullptr;
    if (menu == nullptr) return items;
    RECT band = BandOf(window);
    int pad = SystemFontMetrics().tmAveCharWidth;
    int x = band.left;
    // FIXME: a bar too narrow for its items does not wrap them onto a second line; the items
    // past its right end are cut off.
    for (const MenuItem& item : menu->items) {
        int width = item.IsSeparator() ? 0 : MeasureText(0, item.text, false).cx + 2 * pad;
        int right = std::min<int>(x + width, band.right);
        items.push_back(MakeRect(x, band.top, std::max(x, right), band.bottom));
        x = right;
    }
    return items;
}

void PaintMenuBar(HDC dc, Window& window) {
    if (!HasMenuBar(window)) return;
    int dx = -window.window.left, dy = -window.window.top;
    RECT band = BandOf(window);
    FillSys(dc, Shifted(band, dx, dy), COLOR_MENU);
    HorizontalLine(dc, band.left + dx, band.right + dx, band.bottom + dy, COLOR_WINDOWFRAME);
    const Menu* menu = FindMenu(window.menu);
    std::vector<RECT> items = MenuBarItems(window);
    const BarHighlight& highlight = Highlight();
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int mode = SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < items.size() && i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.IsSeparator() || IsEmptyRect(items[i])) continue;
        RECT r = Shifted(items[i], dx, dy);
        bool selected = highlight.window == window.handle && highlight.item == static_cast<int>(i);
        if (selected) FillSys(dc, r, COLOR_HIGHLIGHT);
        int color = !item.IsEnabled() ? COLOR_GRAYTEXT
                    : selected        ? COLOR_HIGHLIGHTTEXT
                                      : COLOR_MENUTEXT;
        SetTextColor(dc, GetSysColor(color));
        DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &r,
                 DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SetBkMode(dc, mode);
    if (font != 0) SelectObject(dc, font);
}

void TrackMenuBarMouse(Window& window, POINT screen) {
    BarLoop loop(window);
    std::vector<RECT> items = MenuBarItems(window);
    for (size_t i = 0; i < items.size(); ++i)
        if (Contains(items[i], screen)) {
            loop.Run(static_cast<int>(i), true, false);
            return;
        }
}

void TrackMenuBarKey(Window& window, char character) {
    const Menu* menu = FindMenu(window.menu);
    if (menu == nullptr || menu->items.empty()) return;
    BarLoop loop(window);
    if (character == 0) {
        loop.Run(0, false, true);
        return;
    }
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (!menu->items[i].IsSeparator() && MnemonicOf(menu->items[i].text) == wanted) {
            loop.Run(static_cast<int>(i), true, true);
            return;
        }
    // No item of the bar holds the letter: the window may answer for it.
    LRESULT answer =
        Send(window, WM_MENUCHAR, static_cast<WPARAM>(character), MAKELONG(0, window.menu));
    if (HIWORD(answer) == 0) MessageBeep(0);
}

} // namespace win16::user

using namespace win16::user;

HMENU WINAPI CreateMenu(void) {
    return CreatePopupMenu();
}

HMENU WINAPI GetMenu(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window != nullptr && !window->IsChild() ? window->menu : 0;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr || window->IsChild() || (menu != 0 && FindMenu(menu) == nullptr))
        return FALSE;
    // The menu that was there stays the program's to destroy, as in Windows.
    window->menu = menu;
    FrameChanged(*window);
    return TRUE;
}

void WINAPI DrawMenuBar(HWND hwnd) {
    if (Window* window = FindWindowRecord(hwnd); window != nullptr && HasMenuBar(*window))
        RepaintFrame(*window);
}
