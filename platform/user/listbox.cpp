// The LISTBOX class as Windows 3.1 has it, for single-selection lists: strings kept in the
// order given or sorted (LBS_SORT, in lstrcmpi's order), one line each in the control's font,
// the selected line in the highlight colours and the focus as a dotted frame round the caret
// line. Its own vertical scroll bar (WS_VSCROLL) shows only while the lines do not all fit.
// Without LBS_NOINTEGRALHEIGHT the box shrinks to show whole lines only. The mouse selects (the
// selection follows the pointer while the button is held), the keys move the selection (arrows,
// Page Up and Down, Home, End, and a letter for the next line that begins with it). With
// LBS_NOTIFY the parent hears LBN_SELCHANGE when the user changed the selection (at the button's
// release, or at once for a key) and LBN_DBLCLK on a double click; LBN_SETFOCUS and
// LBN_KILLFOCUS it always hears. A selection made by the program (LB_SETCURSEL) is not told.
// LBS_OWNERDRAWFIXED lists ask their parent for the line height once (WM_MEASUREITEM) and for
// every line's picture (WM_DRAWITEM).
//
// The same procedure runs the list that a drop-down combo box shows (the "ComboLBox" class):
// there it tells the combo box, not a parent, and the combo box decides when it closes.
#include "user/control_data.h"
#include "user/controls.h"
#include "user/nonclient.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win16::user {
namespace {

struct ListItem {
    std::string text;
    DWORD data = 0;
};

struct ListBoxData final : WindowData {
    std::vector<ListItem> items;
    int selection = -1; // LB_ERR: nothing selected
    int caret = 0;      // the line the focus frame is on
    int top = 0;        // the first line shown
    int itemHeight = 0;
    HFONT font = 0;
    bool focused = false;
    bool redraw = true;    // WM_SETREDRAW
    bool tracking = false; // the mouse button holds the list
    bool hasScrollBar = false;
    HWND combo = 0; // the combo box this list drops for, or 0
};

bool OwnerDrawn(const Window& window) {
    return (window.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// Owner-drawn lines without LBS_HASSTRINGS hold the caller's value instead of a string.
bool HoldsStrings(const Window& window) {
    return !OwnerDrawn(window) || (window.style & LBS_HASSTRINGS) != 0;
}

int ClientHeight(const Window& window) {
    return window.client.bottom - window.client.top;
}
int ClientWidth(const Window& window) {
    return window.client.right - window.client.left;
}

int Count(const ListBoxData& data) {
    return static_cast<int>(data.items.size());
}

// Whole lines that the client area shows; at least one, so that a tiny box still scrolls.
int VisibleLines(const Window& window, const ListBoxData& data) {
    return std::max(1, ClientHeight(window) / std::max(1, data.itemHeight));
}

int LastTop(const Window& window, const ListBoxData& data) {
    return std::max(0, Count(data) - VisibleLines(window, data));
}

// The window that hears what the user does: the parent, or the combo box of a dropped list.
Window* Listener(const Window& window, const ListBoxData& data) {
    if (data.combo != 0) return FindWindowRecord(data.combo);
    return window.IsChild() ? FindWindowRecord(window.parent) : nullptr;
}

void Notify(Window& window, WORD code) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || data.combo != 0;
    if (!always && !(window.style & LBS_NOTIFY)) return;
    if (Window* listener = Listener(window, data))
        Send(*listener, WM_COMMAND, window.id, MAKELONG(window.handle, code));
}

int ItemHeightOf(Window& window, HFONT font) {
    TEXTMETRIC tm = FontMetrics(font);
    return std::max<int>(1, tm.tmHeight);
}

// An owner-drawn list asks its owner for the height of its lines, once.
int MeasureOwnerLines(Window& window, int fallback) {
    Window* listener = Listener(window, ControlDataOf<ListBoxData>(window));
    if (listener == nullptr) return fallback;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ControlDataOf<ListBoxData>(window).combo != 0 ? ODT_COMBOBOX : ODT_LISTBOX;
    measure.CtlID = window.id;
    measure.itemWidth = static_cast<UINT>(ClientWidth(window));
    measure.itemHeight = static_cast<UINT>(fallback);
    Send(*listener, WM_MEASUREITEM, window.id, MakeFarPointer(&measure));
    return measure.itemHeight > 0 ? static_cast<int>(measure.itemHeight) : fallback;
}

// Without LBS_NOINTEGRALHEIGHT the box loses the part of a line at its bottom.
void FitWholeLines(Window& window) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    if ((window.style & LBS_NOINTEGRALHEIGHT) || data.combo != 0) return;
    int height = ClientHeight(window);
    int spare = height % data.itemHeight;
    if (spare == 0 || height < data.itemHeight) return;
    RECT r = ScreenToParent(window, window.window);
    SetWindowPos(window.handle, 0, 0, 0, r.right - r.left, r.bottom - r.top - spare,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The scroll bar follows the lines: shown while they do not all fit, its thumb at the top line.
void UpdateScrollBar(Window& window) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    if (!data.hasScrollBar || !data.redraw) return;
    auto keep = KeepAlive(window);
    int last = LastTop(window, data);
    SetScrollRange(window.handle, SB_VERT, 0, last, FALSE);
    if (window.destroyed) return;
    SetScrollPos(window.handle, SB_VERT, data.top, TRUE);
}

RECT ItemRect(const Window& window, const ListBoxData& data, int index) {
    int y = (index - data.top) * data.itemHeight;
    return MakeRect(0, y, ClientWidth(window), y + data.itemHeight);
}

void DrawItem(Window& window, HDC dc, int index, UINT action) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    RECT r = ItemRect(window, data, index);
    bool selected = index == data.selection;
    bool focusShown = data.focused && index == data.caret && data.combo == 0;
    if (OwnerDrawn(window)) {
        Window* listener = Listener(window, data);
        if (listener == nullptr) return;
        DRAWITEMSTRUCT item{};
        item.CtlType = data.combo != 0 ? ODT_COMBOBOX : ODT_LISTBOX;
        item.CtlID = window.id;
        item.itemID = static_cast<UINT>(index);
        item.itemAction = action;
        item.itemState =
            static_cast<UINT>((selected ? ODS_SELECTED : 0) | (focusShown ? ODS_FOCUS : 0) |
                              ((window.style & WS_DISABLED) ? ODS_DISABLED : 0));
        item.hwndItem = window.handle;
        item.hDC = dc;
        item.rcItem = r;
        item.itemData = data.items[static_cast<size_t>(index)].data;
        Send(*listener, WM_DRAWITEM, window.id, MakeFarPointer(&item));
        return;
    }
    HBRUSH background = ControlColor(window, dc, CTLCOLOR_LISTBOX);
    COLORREF text = GetTextColor(dc);
    if (selected) {
        FillSys(dc, r, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        FillRect(dc, &r, background);
        if (window.style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = SelectObject(dc, ControlFont(data.font));
    const std::string& line = data.items[static_cast<size_t>(index)].text;
    RECT place = MakeRect(r.left + 2, r.top, r.right, r.bottom);
    DrawText(dc, line.c_str(), static_cast<int>(line.size()), &place,
             DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT);
    if (font != 0) SelectObject(dc, font);
    SetBkMode(dc, mode);
    SetTextColor(dc, text);
    if (focusShown) DrawFocusFrame(dc, r);
}

void DrawAll(Window& window, HDC dc) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    RECT client = MakeRect(0, 0, ClientWidth(window), ClientHeight(window));
    HBRUSH background = ControlColor(window, dc, CTLCOLOR_LISTBOX);
    FillRect(dc, &client, background);
    int visible = VisibleLines(window, data) + 1; // a part line at the bottom shows too
    for (int i = data.top; i < Count(data) && i < data.top + visible; ++i)
        DrawItem(window, dc, i, ODA_DRAWENTIRE);
    // An empty list with the focus shows the frame where its first line would be.
    if (data.items.empty() && data.focused && data.combo == 0)
        DrawFocusFrame(dc, ItemRect(window, data, 0));
}

bool CanDraw(Window& window) {
    return ControlDataOf<ListBoxData>(window).redraw && IsWindowVisible(window.handle);
}

// Lines change at once on the screen when the selection or the focus moves.
void RedrawItems(Window& window, std::initializer_list<int> indexes) {
    if (!CanDraw(window)) return;
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    HDC dc = GetDC(window.handle);
    if (dc == 0) return;
    for (int i : indexes)
        if (i >= data.top && i < Count(data) && i <= data.top + VisibleLines(window, data))
            DrawItem(window, dc, i, ODA_SELECT);
    if (data.items.empty() && data.combo == 0) DrawAll(window, dc);
    ReleaseDC(window.handle, dc);
    SceneChanged();
}

void RedrawAll(Window& window) {
    if (!CanDraw(window)) return;
    InvalidateRect(window.handle, nullptr, TRUE);
}

void SetTop(Window& window, int top) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    top = std::clamp(top, 0, LastTop(window, data));
    if (top == data.top) return;
    data.top = top;
    UpdateScrollBar(window);
    RedrawAll(window);
}

void ShowItem(Window& window, int index) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    if (index < 0) return;
    int visible = VisibleLines(window, data);
    if (index < data.top)
        SetTop(window, index);
    else if (index >= data.top + visible)
        SetTop(window, index - visible + 1);
}

// Selects a line (or none with -1) and moves the caret to it, shown on the screen at once.
void Select(Window& window, int index) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    int before = data.selection, caret = data.caret;
    data.selection = index;
    if (index >= 0) data.caret = index;
    ShowItem(window, index);
    RedrawItems(window, {before, caret, index});
}

int ItemAt(const Window& window, const ListBoxData& data, int y) {
    if (y < 0) return -1;
    int index = data.top + y / std::max(1, data.itemHeight);
    return index < Count(data) ? index : -1;
}

std::string TextOf(const Window& window, LPARAM lParam) {
    if (!HoldsStrings(window)) return std::string();
    const char* text = LPARAM_POINTER(const char, lParam);
    return text != nullptr ? std::string(text) : std::string();
}

LRESULT Insert(Window& window, int index, LPARAM lParam, bool sorted) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    ListItem item;
    item.text = TextOf(window, lParam);
    if (!HoldsStrings(window)) item.data = static_cast<DWORD>(lParam);
    if (sorted && HoldsStrings(window)) {
        // After the lines that sort before or equal to it, as Windows adds equal strings.
        index = 0;
        while (index < Count(data) && lstrcmpi(data.items[static_cast<size_t>(index)].text.c_str(),
                                               item.text.c_str()) <= 0)
            ++index;
    } else if (index < 0 || index > Count(data)) {
        if (index != -1) return LB_ERR;
        index = Count(data);
    }
    data.items.insert(data.items.begin() + index, std::move(item));
    if (data.selection >= index) ++data.selection;
    if (data.caret >= index && Count(data) > 1) ++data.caret;
    UpdateScrollBar(window);
    RedrawAll(window);
    return index;
}

LRESULT Delete(Window& window, int index) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    if (index < 0 || index >= Count(data)) return LB_ERR;
    data.items.erase(data.items.begin() + index);
    // The selected line going away leaves nothing selected, as in Windows.
    if (data.selection == index)
        data.selection = -1;
    else if (data.selection > index)
        --data.selection;
    if (data.caret > index || data.caret >= Count(data)) data.caret = std::max(0, data.caret - 1);
    data.top = std::clamp(data.top, 0, LastTop(window, data));
    UpdateScrollBar(window);
    RedrawAll(window);
    return Count(data);
}

void Reset(Window& window) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    data.items.clear();
    data.selection = -1;
    data.caret = 0;
    data.top = 0;
    UpdateScrollBar(window);
    RedrawAll(window);
}

// The first line from `start` + 1 on (wrapping round) that begins with `text` or, when `exact`,
// equals it, without regard to case.
LRESULT Find(const Window& window, const ListBoxData& data, int start, LPARAM lParam, bool exact) {
    int count = Count(data);
    if (count == 0) return LB_ERR;
    if (start < -1 || start >= count) start = -1;
    if (!HoldsStrings(window)) {
        for (int n = 1; n <= count; ++n) {
            int i = (start + n) % count;
            if (data.items[static_cast<size_t>(i)].data == static_cast<DWORD>(lParam)) return i;
        }
        return LB_ERR;
    }
    const char* wanted = LPARAM_POINTER(const char, lParam);
    if (wanted == nullptr) return LB_ERR;
    std::string key(wanted);
    for (int n = 1; n <= count; ++n) {
        int i = (start + n) % count;
        const std::string& line = data.items[static_cast<size_t>(i)].text;
        if (exact) {
            if (lstrcmpi(line.c_str(), key.c_str()) == 0) return i;
        } else if (line.size() >= key.size() &&
                   lstrcmpi(line.substr(0, key.size()).c_str(), key.c_str()) == 0) {
            return i;
        }
    }
    return LB_ERR;
}

// The user moved the selection: shown at once and told.
void UserSelect(Window& window, int index) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    if (index < 0 || index >= Count(data)) return;
    if (index == data.selection) {
        ShowItem(window, index);
        return;
    }
    Select(window, index);
    if (!window.destroyed) Notify(window, LBN_SELCHANGE);
}

void KeyDown(Window& window, WPARAM key) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    int count = Count(data);
    if (count == 0) return;
    int from = data.selection >= 0 ? data.selection : data.caret;
    bool none = data.selection < 0;
    int page = std::max(1, VisibleLines(window, data) - 1);
    int to = from;
    switch (key) {
    case VK_UP: to = none ? from : from - 1; break;
    case VK_DOWN: to = none ? from : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return;
    }
    UserSelect(window, std::clamp(to, 0, count - 1));
}

// A letter selects the next line that begins with it, going round to the first.
void CharDown(Window& window, char c) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    if (static_cast<unsigned char>(c) <= ' ' || !HoldsStrings(window)) return;
    char key[2] = {c, '\0'};
    LRESULT found = Find(window, data, data.selection >= 0 ? data.selection : data.caret - 1,
                         MakeFarPointer(key), false);
    if (found != LB_ERR) UserSelect(window, static_cast<int>(found));
}

void VScroll(Window& window, WPARAM code, int position) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    int page = std::max(1, VisibleLines(window, data) - 1);
    switch (code) {
    case SB_LINEUP: SetTop(window, data.top - 1); break;
    case SB_LINEDOWN: SetTop(window, data.top + 1); break;
    case SB_PAGEUP: SetTop(window, data.top - page); break;
    case SB_PAGEDOWN: SetTop(window, data.top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTop(window, position); break;
    case SB_TOP: SetTop(window, 0); break;
    case SB_BOTTOM: SetTop(window, LastTop(window, data)); break;
    default: break;
    }
}

// The mouse over the list while the button holds it: the selection follows the pointer, and
// the list scrolls by a line when the pointer leaves it above or below.
void Follow(Window& window, int y) {
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    int count = Count(data);
    if (count == 0) return;
    int index;
    if (y < 0)
        index = std::max(0, data.top - 1);
    else if (y >= VisibleLines(window, data) * data.itemHeight)
        index = std::min(count - 1, data.top + VisibleLines(window, data));
    else
        index = std::min(count - 1, data.top + y / data.itemHeight);
    if (index != data.selection) Select(window, index);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& window = *found;
    auto keep = KeepAlive(window);
    ListBoxData& data = ControlDataOf<ListBoxData>(window);
    switch (message) {
    case WM_CREATE:
        data.hasScrollBar = (window.style & WS_VSCROLL) != 0;
        data.itemHeight = ItemHeightOf(window, 0);
        if (OwnerDrawn(window)) data.itemHeight = MeasureOwnerLines(window, data.itemHeight);
        FitWholeLines(window);
        UpdateScrollBar(window);
        return 0;
    case WM_SIZE:
        data.top = std::clamp(data.top, 0, LastTop(window, data));
        UpdateScrollBar(window);
        return 0;
    case WM_PAINT: return PaintControl(hwnd, [&](HDC dc) { DrawAll(window, dc); });
    case WM_ERASEBKGND: return TRUE; // WM_PAINT fills every pixel
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        data.font = static_cast<HFONT>(wParam);
        if (!OwnerDrawn(window)) {
            data.itemHeight = ItemHeightOf(window, data.font);
            FitWholeLines(window);
            if (window.destroyed) return 0;
            data.top = std::clamp(data.top, 0, LastTop(window, data));
            UpdateScrollBar(window);
        }
        if (LOWORD(lParam)) RedrawAll(window);
        return 0;
    case WM_GETFONT: return data.font;
    case WM_SETREDRAW:
        data.redraw = wParam != 0;
        if (data.redraw) {
            UpdateScrollBar(window);
            RedrawAll(window);
        }
        return 0;
    case WM_SETFOCUS:
        data.focused = true;
        RedrawItems(window, {data.caret});
        if (!window.destroyed) Notify(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        data.focused = false;
        RedrawItems(window, {data.caret});
        if (!window.destroyed) Notify(window, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: RedrawAll(window); return 0;
    case WM_VSCROLL: VScroll(window, wParam, static_cast<int16_t>(LOWORD(lParam))); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (data.combo != 0) break; // the combo box decides what a click in its list does
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (window.destroyed) return 0;
        int index = ItemAt(window, data, static_cast<int16_t>(HIWORD(lParam)));
        if (index < 0) return 0;
        Select(window, index);
        SetCapture(hwnd);
        data.tracking = true;
        if (message == WM_LBUTTONDBLCLK) Notify(window, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (data.tracking) {
            Follow(window, static_cast<int16_t>(HIWORD(lParam)));
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (data.tracking) {
            data.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            Notify(window, LBN_SELCHANGE);
            return 0;
        }
        break;
    case WM_CANCELMODE:
        if (data.tracking) {
            data.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_KEYDOWN: KeyDown(window, wParam); return 0;
    case WM_CHAR: CharDown(window, static_cast<char>(wParam)); return 0;

    case LB_ADDSTRING: return Insert(window, -1, lParam, (window.style & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(window, static_cast<int16_t>(wParam), lParam, false);
    case LB_DELETESTRING: return Delete(window, static_cast<int16_t>(wParam));
    case LB_RESETCONTENT: Reset(window); return 0;
    case LB_SETCURSEL: {
        int index = static_cast<int16_t>(wParam);
        if (index < -1 || index >= Count(data)) return LB_ERR;
        Select(window, index);
        // Clearing the selection succeeds, yet answers LB_ERR as in Windows.
        return index < 0 ? LB_ERR : index;
    }
    case LB_GETCURSEL: return data.selection >= 0 ? data.selection : LB_ERR;
    case LB_GETSEL: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= Count(data)) return LB_ERR;
        return index == data.selection ? 1 : 0;
    }
    case LB_GETTEXT: {
        int index = static_cast<int16_t>(wParam);
        char* buffer = LPARAM_POINTER(char, lParam);
        if (index < 0 || index >= Count(data) || buffer == nullptr) return LB_ERR;
        const ListItem& item = data.items[static_cast<size_t>(index)];
        if (!HoldsStrings(window)) {
            std::memcpy(buffer, &item.data, sizeof item.data);
            return sizeof item.data;
        }
        std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= Count(data)) return LB_ERR;
        if (!HoldsStrings(window)) return sizeof(DWORD);
        return static_cast<LRESULT>(data.items[static_cast<size_t>(index)].text.size());
    }
    case LB_GETCOUNT: return Count(data);
    case LB_FINDSTRING: return Find(window, data, static_cast<int16_t>(wParam), lParam, false);
    case LB_FINDSTRINGEXACT: return Find(window, data, static_cast<int16_t>(wParam), lParam, true);
    case LB_SELECTSTRING: {
        LRESULT index = Find(window, data, static_cast<int16_t>(wParam), lParam, false);
        if (index != LB_ERR) Select(window, static_cast<int>(index));
        return index;
    }
    case LB_DIR: {
        const char* pattern = LPARAM_POINTER(const char, lParam);
        auto entries =
            DirectoryEntries(static_cast<UINT>(wParam), pattern != nullptr ? pattern : "");
        if (!entries) return LB_ERR;
        LRESULT last = LB_ERR;
        for (const std::string& entry : *entries) {
            last =
                Insert(window, -1, MakeFarPointer(entry.c_str()), (window.style & LBS_SORT) != 0);
            if (window.destroyed) return LB_ERR;
        }
        return last;
    }
    case LB_GETTOPINDEX: return data.top;
    case LB_SETTOPINDEX: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= std::max(1, Count(data))) return LB_ERR;
        SetTop(window, index);
        return 0;
    }
    case LB_GETITEMRECT: {
        int index = static_cast<int16_t>(wParam);
        RECT* rect = LPARAM_POINTER(RECT, lParam);
        if (index < 0 || index >= Count(data) || rect == nullptr) return LB_ERR;
        *rect = ItemRect(window, data, index);
        return 1;
    }
    case LB_GETITEMDATA: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= Count(data)) return LB_ERR;
        return static_cast<LRESULT>(data.items[static_cast<size_t>(index)].data);
    }
    case LB_SETITEMDATA: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= Count(data)) return LB_ERR;
        data.items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
        return 0;
    }
    case LB_GETCARETINDEX: return data.caret;
    case LB_SETCARETINDEX: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= Count(data)) return LB_ERR;
        int before = data.caret;
        data.caret = index;
        ShowItem(window, index);
        RedrawItems(window, {before, index});
        return 0;
    }
    case LB_GETITEMHEIGHT: return data.itemHeight;
    case LB_SETITEMHEIGHT: {
        int height = static_cast<int16_t>(LOWORD(lParam));
        if (height <= 0 || height > 255) return LB_ERR;
        data.itemHeight = height;
        data.top = std::clamp(data.top, 0, LastTop(window, data));
        UpdateScrollBar(window);
        RedrawAll(window);
        return 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterListBoxClasses() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxProc;
    wc.lpszClassName = "LISTBOX";
    RegisterSystemClass(wc);
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpszClassName = kComboListClass;
    RegisterSystemClass(wc);
}

void AttachComboList(HWND list, HWND combo) {
    if (Window* window = FindWindowRecord(list)) ControlDataOf<ListBoxData>(*window).combo = combo;
}

int ComboListItemAt(HWND list, POINT client) {
    Window* window = FindWindowRecord(list);
    if (window == nullptr) return -1;
    ListBoxData& data = ControlDataOf<ListBoxData>(*window);
    if (client.x < 0 || client.x >= ClientWidth(*window) || client.y >= ClientHeight(*window))
        return -1;
    return ItemAt(*window, data, client.y);
}

void ComboListSelect(HWND list, int index) {
    if (Window* window = FindWindowRecord(list)) {
        if (index >= Count(ControlDataOf<ListBoxData>(*window))) return;
        Select(*window, index);
    }
}

void ComboListKey(HWND list, WPARAM key) {
    if (Window* window = FindWindowRecord(list)) {
        auto keep = KeepAlive(*window);
        KeyDown(*window, key);
    }
}

void ComboListChar(HWND list, char c) {
    if (Window* window = FindWindowRecord(list)) {
        auto keep = KeepAlive(*window);
        CharDown(*window, c);
    }
}

} // namespace win16::user
