// Popup menus on the screen: the popup window (the system font, "&" mnemonics underlined, the
// selected item in the highlight colours, grayed items in gray, check marks at the left and the
// text after a tab in a column of its own) and the modal loop that runs it. The mouse selects
// what it points at and chooses on release; the keyboard moves with Up, Down, Home and End,
// chooses with Enter or an item's mnemonic letter and leaves with Escape, F10 or Alt. Grayed and
// disabled items can be selected but never chosen. The owner hears WM_INITMENU and
// WM_INITMENUPOPUP before the popup opens, WM_MENUSELECT as the selection moves, and gets the
// chosen command posted (WM_SYSCOMMAND for the system menu, WM_COMMAND otherwise), as Windows
// posts it once the menu has closed.
#include "user/control_data.h"
#include "user/menu_internal.h"
#include "user/modal_loop.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <cctype>

namespace win16::user {
namespace {

// The popup's own record: its menu, the selected item and where every item lies.
struct MenuPopup final : WindowData {
    // The handle is kept, not the Menu itself, so Paint looks the menu up again each time and
    // draws no items once it is gone.
    HMENU menu = 0;
    // The index into the menu's items, or -1 when nothing is selected; Select never stores a
    // separator's index here.
    int selected = -1;
    // One rectangle for each menu item in the same order, separators included, so one index serves
    // both lists. They date from LayOut and do not follow later changes to the menu.
    std::vector<RECT> items; // client coordinates
    int labelLeft = 0;
    int acceleratorLeft = 0;
};

MenuPopup* PopupOf(HWND hwnd) {
    return FindControlData<MenuPopup>(hwnd);
}

// A text without a tab is all label: find then gives npos, and substr takes the whole string. The
// view points into the item's text and must not outlive it.
std::string_view LabelOf(const MenuItem& item) {
    std::string_view text = item.text;
    return text.substr(0, text.find('\t'));
}

std::string_view AcceleratorOf(const MenuItem& item) {
    std::string_view text = item.text;
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
}

// Lays the items out; answers the popup's size.
SIZE LayOut(MenuPopup& popup, const Menu& menu) {
    TEXTMETRIC tm = SystemFontMetrics();
    int itemHeight = std::max<int>(GetSystemMetrics(SM_CYMENU), tm.tmHeight + 2);
    int separatorHeight = itemHeight / 2;
    int margin = std::max<int>(tm.tmAveCharWidth * 2, 12); // room for a check mark
    int widestLabel = 0, widestAccelerator = 0;
    for (const MenuItem& item : menu.items) {
        if (item.IsSeparator()) continue;
        widestLabel = std::max<int>(widestLabel, MeasureText(0, LabelOf(item), false).cx);
        std::string_view accelerator = AcceleratorOf(item);
        if (!accelerator.empty())
            widestAccelerator =
                std::max<int>(widestAccelerator, MeasureText(0, accelerator, false).cx);
    }
    popup.labelLeft = 1 + margin;
    popup.acceleratorLeft = popup.labelLeft + widestLabel + tm.tmAveCharWidth * 3;
    int width = (widestAccelerator > 0 ? popup.acceleratorLeft + widestAccelerator
                                       : popup.labelLeft + widestLabel) +
                margin + 1;
    // One pixel is left free on every side for the frame that Paint draws. With items 20 high, an
    // item, a separator and an item lie at 1 to 21, 21 to 31 and 31 to 51, and the popup is 52
    // high.
    int y = 1;
    popup.items.clear();
    for (const MenuItem& item : menu.items) {
        int height = item.IsSeparator() ? separatorHeight : itemHeight;
        popup.items.push_back(MakeRect(1, y, width - 1, y + height));
        y += height;
    }
    return SIZE{static_cast<int16_t>(width), static_cast<int16_t>(y + 1)};
}

void PaintItem(HDC dc, const MenuPopup& popup, const MenuItem& item, size_t index) {
    const RECT& r = popup.items[index];
    // A separator returns before any fill of its own; its background is the COLOR_MENU that Paint
    // has already laid over the whole client area.
    if (item.IsSeparator()) {
        HorizontalLine(dc, r.left, r.right, (r.top + r.bottom) / 2, COLOR_MENUTEXT);
        return;
    }
    bool selected = static_cast<int>(index) == popup.selected;
    FillSys(dc, r, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    // Disabled wins over selected: a grayed item under the selection gets the highlight background
    // but keeps its gray text, and its check mark takes the same colour.
    int color = !item.IsEnabled() ? COLOR_GRAYTEXT
                : selected        ? COLOR_HIGHLIGHTTEXT
                                  : COLOR_MENUTEXT;
    if (item.flags & MF_CHECKED)
        DrawCheckMark(dc, MakeRect(r.left, r.top, popup.labelLeft, r.bottom), color);
    SetTextColor(dc, GetSysColor(color));
    // The views have no c_str of their own, so each part is copied into a string for DrawText.
    std::string label(LabelOf(item)), accelerator(AcceleratorOf(item));
    RECT labelRect = MakeRect(popup.labelLeft, r.top, r.right, r.bottom);
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &labelRect,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accelerator.empty()) {
        RECT acceleratorRect = MakeRect(popup.acceleratorLeft, r.top, r.right, r.bottom);
        DrawText(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &acceleratorRect,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    FillSys(dc, client, COLOR_MENU);
    FrameRect(dc, &client, SysBrush(COLOR_WINDOWFRAME));
    MenuPopup* popup = PopupOf(hwnd);
    const Menu* menu = popup != nullptr ? FindMenu(popup->menu) : nullptr;
    if (menu != nullptr) {
        HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        // The text must not paint its own background, or it would cover the highlight that
        // PaintItem fills first.
        SetBkMode(dc, TRANSPARENT);
        // The owner may add or delete items while the popup is open, so the menu and the laid-out
        // rectangles can differ in length; only indexes that both have are drawn.
        size_t count = std::min(menu->items.size(), popup->items.size());
        for (size_t i = 0; i < count; ++i) PaintItem(dc, *popup, menu->items[i], i);
        if (font != 0) SelectObject(dc, font);
    }
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return TRUE; // WM_PAINT fills the whole popup
    // A click in the popup must not activate it; the activation stays where it was while the menu
    // runs.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// One run of a popup menu.
class MenuLoop {
  public:
    explicit MenuLoop(const MenuTracking& tracking) : t_(tracking) {}
    UINT Run();

  private:
    bool Open();
    void Close();
    void Select(int index, bool byMouse);
    int ItemAt(POINT screen) const;
    bool InsidePopup(POINT screen) const;
    int BarItemAt(POINT screen) const;
    void LeaveFor(MenuBarLink::Exit exit, int item = -1);
    const Menu* MenuRecord() const { return FindMenu(t_.menu); }
    bool Choose(int index);
    void MoveSelection(int step);
    void Mnemonic(char character);
    void Mouse(const MSG& msg);
    void Key(const MSG& msg);

    // A copy of the caller's settings, but its bar pointer still leads to the caller's
    // MenuBarLink, which must outlive the run.
    MenuTracking t_;
    HWND popup_ = 0;
    // The popup's window rectangle in screen coordinates, taken once in Open; all hit tests use
    // it.
    RECT popupRect_{};
    bool done_ = false;
    // The answer of Run, which stays 0 unless Choose accepts an item. A double click on the origin
    // sets only command_, so a command is then posted while Run still answers 0.
    UINT chosen_ = 0;
    UINT command_ = 0; // what is posted to the owner when the menu closes
    LPARAM commandParam_ = 0;
    // True while the last key pressed is Alt. It starts false, so releasing the Alt that was held
    // when the menu opened does not close it.
    bool altArmed_ = false;
    // Set once the pointer has been inside the popup; before that, mouse moves outside leave a
    // selection made by keyboard alone.
    bool mouseEntered_ = false;
    // Tells the release of the opening click from a drag: set when a move reports a point other
    // than openPointer_, or at any button press.
    bool pointerMoved_ = false;
    POINT openPointer_{};
    LONG openTime_ = 0;
};

// The messages sent here let the owner change or destroy its menu and even itself, so both are
// looked up again after each one. The layout comes after WM_INITMENUPOPUP so that it measures the
// items as the owner left them.
bool MenuLoop::Open() {
    Window* owner = FindWindowRecord(t_.owner);
    if (owner == nullptr || MenuRecord() == nullptr) return false;
    // A popup of a menu bar: the bar has had its WM_INITMENU, and the popup is told its place.
    if (t_.bar == nullptr) {
        Send(*owner, WM_INITMENU, t_.menu, 0);
        owner = FindWindowRecord(t_.owner);
        if (owner == nullptr || MenuRecord() == nullptr) return false;
    }
    int index = t_.bar != nullptr ? t_.bar->current : 0;
    Send(*owner, WM_INITMENUPOPUP, t_.menu, MAKELONG(index, t_.system ? 1 : 0));
    if (FindWindowRecord(t_.owner) == nullptr || MenuRecord() == nullptr) return false;

    auto record = std::make_unique<MenuPopup>();
    record->menu = t_.menu;
    SIZE size = LayOut(*record, *MenuRecord());
    int x = t_.position.x, y = t_.position.y;
    if (t_.align & TPM_CENTERALIGN)
        x -= size.cx / 2;
    else if (t_.align & TPM_RIGHTALIGN)
        x -= size.cx;
    const ScreenSize& screen = Screen();
    // A popup that would leave the screen at the bottom opens above where it came from.
    if (y + size.cy > screen.height) {
        // Say the screen is 480 high and the popup 100: opening at 400 would end at 500, so with
        // an origin whose top is 380 it goes to 280, and without an origin to 400 - 100 = 300. If
        // there is no room above either, it is pushed up against the bottom edge, and the later
        // max with 0 keeps the top of a popup taller than the screen visible.
        int above = (IsEmptyRect(t_.origin) ? y : t_.origin.top) - size.cy;
        y = above >= 0 ? above : screen.height - size.cy;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a popup wider than the screen starts at 0.
    x = std::clamp(x, 0, std::max(0, screen.width - size.cx));
    y = std::max(y, 0);

    popup_ = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, x, y, size.cx, size.cy,
                            t_.owner, 0, 0, nullptr);
    Window* popupWindow = FindWindowRecord(popup_);
    if (popupWindow == nullptr) return false;
    // The window owns the record from here on. Until this line PopupOf finds none, so the
    // selection, the painting and the hit tests work only after it.
    popupWindow->control = std::move(record);
    popupRect_ = popupWindow->window;

    if (t_.system) {
        CaptionHighlightState() = CaptionHighlight{t_.owner, HTNOWHERE, true};
        if (Window* w = FindWindowRecord(t_.owner)) RepaintFrame(*w);
    }
    SetWindowPos(popup_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(popup_);
    // With nothing selected yet, a step down lands on the first item that is not a separator. It
    // needs the record and the window to be in place already.
    if (t_.keyboard) MoveSelection(1);
    SetCapture(popup_);
    // Where and when the menu opened, for Mouse to compare with: the point tells a drag from a
    // still pointer, and the time of the message last retrieved starts the double-click interval.
    openPointer_ = CursorPosition();
    openTime_ = GetMessageTime();
    return true;
}

// The popup goes away before the owner hears of the end, and the command is posted last. The
// capture is released only if it is still the popup's, so that a window that took it meanwhile
// keeps it.
void MenuLoop::Close() {
    if (GetCapture() == popup_) ReleaseCapture();
    if (popup_ != 0) DestroyWindow(popup_);
    popup_ = 0;
    if (t_.system) {
        CaptionHighlightState() = CaptionHighlight{};
        if (Window* w = FindWindowRecord(t_.owner)) RepaintFrame(*w);
    }
    // The bar tells the end of the menu mode itself, once its last popup has closed.
    if (t_.bar == nullptr)
        if (Window* owner = FindWindowRecord(t_.owner))
            Send(*owner, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
    // Handling WM_MENUSELECT may have destroyed the owner, hence the fresh test. An item whose id
    // is 0 closes the menu but posts nothing.
    if (command_ != 0 && IsWindow(t_.owner))
        PostMessage(t_.owner, t_.system ? WM_SYSCOMMAND : WM_COMMAND, command_, commandParam_);
}

void MenuLoop::Select(int index, bool byMouse) {
    MenuPopup* popup = PopupOf(popup_);
    const Menu* menu = MenuRecord();
    if (popup == nullptr || menu == nullptr) return;
    // A separator or an index past the end counts as no item, so pointing at a separator clears
    // the selection.
    if (index >= 0 && (static_cast<size_t>(index) >= menu->items.size() ||
                       menu->items[static_cast<size_t>(index)].IsSeparator()))
        index = -1;
    // Mouse moves within one item stop here, which spares the owner a repeated WM_MENUSELECT and
    // the popup a repaint.
    if (index == popup->selected) return;
    // Both the item losing the selection and the one gaining it need repainting; -1 on either side
    // is skipped. The new index must be stored before UpdateWindow, since PaintItem reads it.
    for (int changed : {popup->selected, index})
        if (changed >= 0 && static_cast<size_t>(changed) < popup->items.size())
            InvalidateRect(popup_, &popup->items[static_cast<size_t>(changed)], FALSE);
    popup->selected = index;
    UpdateWindow(popup_);
    if (index < 0) return;
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    UINT flags = (item.flags & 0xFF) | MF_HILITE | (t_.system ? MF_SYSMENU : 0) |
                 (byMouse ? MF_MOUSESELECT : 0);
    if (Window* owner = FindWindowRecord(t_.owner))
        Send(*owner, WM_MENUSELECT, item.id, MAKELONG(flags, t_.menu));
}

int MenuLoop::ItemAt(POINT screen) const {
    MenuPopup* popup = PopupOf(popup_);
    if (popup == nullptr || !InsidePopup(screen)) return -1;
    // The popup window has no border of its own, so subtracting its top left corner turns a screen
    // point into the client coordinates of the items.
    POINT local{static_cast<int16_t>(screen.x - popupRect_.left),
                static_cast<int16_t>(screen.y - popupRect_.top)};
    for (size_t i = 0; i < popup->items.size(); ++i)
        if (Contains(popup->items[i], local)) return static_cast<int>(i);
    return -1;
}

bool MenuLoop::InsidePopup(POINT screen) const {
    return Contains(popupRect_, screen);
}

int MenuLoop::BarItemAt(POINT screen) const {
    if (t_.bar == nullptr) return -1;
    for (size_t i = 0; i < t_.bar->items.size(); ++i)
        if (Contains(t_.bar->items[i], screen)) return static_cast<int>(i);
    return -1;
}

// Tells the bar, if there is one, what to do next and ends the loop. Paths that only set done_
// leave the link at Closed, its starting value, which ends the whole menu mode. Without a bar this
// is a plain close.
void MenuLoop::LeaveFor(MenuBarLink::Exit exit, int item) {
    if (t_.bar != nullptr) {
        t_.bar->exit = exit;
        t_.bar->item = item;
    }
    done_ = true;
}

bool MenuLoop::Choose(int index) {
    const Menu* menu = MenuRecord();
    if (menu == nullptr || index < 0 || static_cast<size_t>(index) >= menu->items.size())
        return false;
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    // A refusal leaves the menu open. Popup items are refused because their id holds a menu
    // handle, not a command.
    if (item.IsSeparator() || !item.IsEnabled() || (item.flags & MF_POPUP)) return false;
    chosen_ = command_ = item.id;
    done_ = true;
    return true;
}

void MenuLoop::MoveSelection(int step) {
    const Menu* menu = MenuRecord();
    MenuPopup* popup = PopupOf(popup_);
    if (menu == nullptr || popup == nullptr || menu->items.empty()) return;
    int count = static_cast<int>(menu->items.size());
    int index = popup->selected;
    // With nothing selected the walk starts just outside the list: stepping down goes from -1 to
    // 0, stepping up from count to count - 1.
    if (index < 0) index = step > 0 ? -1 : count;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count before the second remainder brings a negative one back into range: of 5
        // items, one step up from 0 gives -1, then 4, then 4. At most count steps are tried, so a
        // menu of nothing but separators ends the walk with no selection.
        index = ((index + step) % count + count) % count;
        if (!menu->items[static_cast<size_t>(index)].IsSeparator()) {
            Select(index, false);
            return;
        }
    }
}

void MenuLoop::Mnemonic(char character) {
    const Menu* menu = MenuRecord();
    MenuPopup* popup = PopupOf(popup_);
    if (menu == nullptr || popup == nullptr) return;
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    std::vector<int> matches;
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (!menu->items[i].IsSeparator() && MnemonicOf(menu->items[i].text) == wanted)
            matches.push_back(static_cast<int>(i));
    // Select comes first so that the owner hears WM_MENUSELECT for the item; Choose then looks the
    // menu up anew. A disabled match is selected but not chosen.
    if (matches.size() == 1) {
        Select(matches[0], false);
        Choose(matches[0]);
        return;
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press selects the next, none is chosen.
        auto next = std::upper_bound(matches.begin(), matches.end(), popup->selected);
        Select(next != matches.end() ? *next : matches.front(), false);
        return;
    }
    Window* owner = FindWindowRecord(t_.owner);
    if (owner == nullptr) return;
    LRESULT answer = Send(*owner, WM_MENUCHAR, static_cast<WPARAM>(character),
                          MAKELONG(MF_POPUP | (t_.system ? MF_SYSMENU : 0), t_.menu));
    // The high word of the owner's WM_MENUCHAR answer decides: 1 closes the menu, 2 picks the item
    // whose position is in the low word, and anything else beeps.
    switch (HIWORD(answer)) {
    case 1: done_ = true; break;
    case 2:
        Select(LOWORD(answer), false);
        Choose(LOWORD(answer));
        break;
    default: MessageBeep(0); break;
    }
}

void MenuLoop::Mouse(const MSG& msg) {
    POINT p = MessageScreenPoint(msg);
    UINT m = msg.message;
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
        if (p.x != openPointer_.x || p.y != openPointer_.y) pointerMoved_ = true;
        if (InsidePopup(p)) {
            mouseEntered_ = true;
            Select(ItemAt(p), true);
            return;
        }
        // Along a menu bar the mouse opens each item's popup in turn.
        if (int item = BarItemAt(p); item >= 0 && item != t_.bar->current) {
            LeaveFor(MenuBarLink::Exit::OtherItem, item);
            return;
        }
        if (mouseEntered_) Select(-1, true);
        return;
    }
    bool left = m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_NCLBUTTONDOWN ||
                m == WM_NCLBUTTONDBLCLK;
    bool right = m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK || m == WM_NCRBUTTONDOWN ||
                 m == WM_NCRBUTTONDBLCLK;
    if (left || right || m == WM_MBUTTONDOWN || m == WM_NCMBUTTONDOWN) {
        pointerMoved_ = true;
        if (InsidePopup(p)) {
            mouseEntered_ = true;
            Select(ItemAt(p), true);
            return;
        }
        // A press on the bar item whose popup is open does not match here and goes on to the plain
        // close below.
        if (int item = BarItemAt(p); item >= 0 && item != t_.bar->current) {
            LeaveFor(MenuBarLink::Exit::OtherItem, item);
            return;
        }
        // Taking the difference as a DWORD keeps the interval right when the message time wraps
        // round.
        if (left && Contains(t_.origin, p) && t_.originDoubleClick != 0 &&
            static_cast<DWORD>(msg.time - openTime_) <= GetDoubleClickTime()) {
            // The second click of a double click on the box (or icon) the menu came from.
            command_ = t_.originDoubleClick;
            commandParam_ = LParamOfPoint(p);
        }
        done_ = true; // a press anywhere else closes the menu, and is used up
        return;
    }
    bool release = m == WM_LBUTTONUP || m == WM_NCLBUTTONUP ||
                   (t_.rightButton && (m == WM_RBUTTONUP || m == WM_NCRBUTTONUP));
    // The right button's release counts only with rightButton set, though a right press selects or
    // closes in either case.
    if (!release) return;
    if (InsidePopup(p)) {
        int index = ItemAt(p);
        // Only a system menu command carries the mouse position in its lParam. A release on a
        // separator or a disabled item chooses nothing and keeps the menu open.
        if (Choose(index)) commandParam_ = t_.system ? LParamOfPoint(p) : 0;
        return;
    }
    // The release of the press that opened the menu leaves it open for a click.
    if (!pointerMoved_ || Contains(t_.origin, p)) return;
    done_ = true;
}

void MenuLoop::Key(const MSG& msg) {
    UINT m = msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        int key = msg.wParam;
        // Any other key pressed while Alt is down disarms it, so Alt with a letter does not close
        // the menu when Alt is released.
        altArmed_ = key == VK_MENU;
        switch (key) {
        case VK_UP: MoveSelection(-1); break;
        case VK_DOWN: MoveSelection(1); break;
        case VK_HOME:
            // Clearing the selection first makes MoveSelection start from the end of the list, so
            // leading separators are skipped; End does the same from the bottom.
            Select(-1, false);
            MoveSelection(1);
            break;
        case VK_END:
            Select(-1, false);
            MoveSelection(-1);
            break;
        case VK_RETURN: {
            MenuPopup* popup = PopupOf(popup_);
            int selected = popup != nullptr ? popup->selected : -1;
            // Enter with nothing selected closes the menu without a command; on a disabled item it
            // does nothing.
            if (selected < 0)
                done_ = true;
            else if (Choose(selected))
                commandParam_ = 0;
            break;
        }
        case VK_LEFT:
        case VK_RIGHT:
            if (t_.bar != nullptr)
                LeaveFor(key == VK_LEFT ? MenuBarLink::Exit::Left : MenuBarLink::Exit::Right);
            break;
        case VK_ESCAPE: LeaveFor(MenuBarLink::Exit::Escape); break;
        case VK_F10: done_ = true; break;
        default: break;
        }
        // Letters become characters for the mnemonics.
        TranslateMessage(&msg);
        return;
    }
    if (m == WM_KEYUP || m == WM_SYSKEYUP) {
        // Alt pressed and released on its own leaves the menu, as it entered it.
        if (msg.wParam == VK_MENU && altArmed_) done_ = true;
        return;
    }
    if (m == WM_CHAR || m == WM_SYSCHAR) {
        auto c = static_cast<unsigned char>(msg.wParam);
        // Enter, Escape, Tab and Space also arrive as characters and are dropped here, so they
        // neither beep nor reach the owner as WM_MENUCHAR. The unsigned type lets letters above
        // 127 pass.
        if (c > ' ') Mnemonic(static_cast<char>(c));
    }
}

UINT MenuLoop::Run() {
    // A failed Open skips Close, so the owner gets neither the closing WM_MENUSELECT nor a
    // command.
    if (!Open()) {
        if (popup_ != 0) DestroyWindow(popup_);
        return 0;
    }
    MSG msg;
    while (!done_) {
        // Each message handled may destroy the owner, the popup or the menu, so all three are
        // tested before the next is fetched. Breaking out still goes through Close.
        if (!IsWindow(t_.owner) || !IsWindow(popup_) || MenuRecord() == nullptr) break;
        if (GetCapture() != popup_) break; // someone else took the mouse: the menu ends
        if (!NextModalMessage(msg)) break;
        if (CallMsgFilter(msg, MSGF_MENU)) continue;
        if (IsMouseMessage(msg.message) || IsNonClientMouse(msg.message))
            Mouse(msg);
        else if (IsKeyMessage(msg.message))
            Key(msg);
        else
            DispatchMessage(&msg);
    }
    Close();
    return chosen_;
}

} // namespace

void RegisterMenuClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuPopupProc;
    wc.lpszClassName = kMenuClass;
    RegisterSystemClass(wc);
}

UINT TrackMenu(const MenuTracking& tracking) {
    return MenuLoop(tracking).Run();
}

} // namespace win16::user

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           const RECT FAR* rect) {
    using namespace win16::user;
    // The answer tells only whether the menu could be tried, not whether an item was chosen; the
    // choice reaches the owner as a posted WM_COMMAND.
    if (FindMenu(menu) == nullptr || FindWindowRecord(owner) == nullptr) return FALSE;
    MenuTracking tracking;
    tracking.menu = menu;
    tracking.owner = owner;
    tracking.rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    tracking.align = flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN);
    tracking.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    // The caller's rectangle serves as the origin: a button released inside it leaves the menu
    // open, and a popup too low for the screen opens above its top.
    if (rect != nullptr) tracking.origin = *rect;
    TrackMenu(tracking);
    return TRUE;
}
