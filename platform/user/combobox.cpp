// The COMBOBOX class in its drop-down list kind (CBS_DROPDOWNLIST), as Windows 3.1 has it: a
// field that shows the selected line, with a button that drops the list below it. The height a
// template gives the combo box is the field and the dropped list together: the window keeps the
// field's height and the list takes the rest. The lines live in the list (a "ComboLBox" popup
// that the combo box owns), so the CB_ messages are the list's LB_ messages.
//
// The mouse: a press on the combo box drops the list and holds the mouse; moving with the
// button down highlights the line under the pointer, and releasing on a line chooses it; a
// press outside the list closes it unchanged. The keys: the arrows, Page Up and Down, Home, End
// and a letter move the selection whether or not the list is dropped; F4 and Alt+Down or Alt+Up
// drop and close it; Enter and Escape close it. The parent hears CBN_DROPDOWN before the list
// shows, CBN_CLOSEUP when it closes, CBN_SELCHANGE when the user changed the selection (at once
// for a key, at the release for the mouse), and CBN_SETFOCUS and CBN_KILLFOCUS.
#include "user/control_data.h"
#include "user/controls.h"
#include "user/nonclient.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <string>

namespace win16::user {
namespace {

struct ComboData final : WindowData {
    HWND list = 0;
    int droppedHeight = 0; // the list's height, from the template's height less the field's
    bool dropped = false;
    bool focused = false;
    bool buttonDown = false; // the mouse button is held since it dropped or pressed the list
    int told = -1;           // the selection that the parent last heard of
    HFONT font = 0;
};

RECT ClientRectOf(const Window& window) {
    return MakeRect(0, 0, window.client.right - window.client.left,
                    window.client.bottom - window.client.top);
}

int FieldHeight(HFONT font) {
    return FontMetrics(font).tmHeight + 6;
}

LRESULT ToList(ComboData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    return data.list != 0 ? SendMessage(data.list, message, wParam, lParam) : CB_ERR;
}

int Selection(ComboData& data) {
    return static_cast<int>(static_cast<int16_t>(ToList(data, LB_GETCURSEL, 0, 0)));
}

std::string SelectedText(ComboData& data) {
    int index = Selection(data);
    if (index < 0) return std::string();
    LRESULT length = ToList(data, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ToList(data, LB_GETTEXT, static_cast<WPARAM>(index), MakeFarPointer(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

RECT ButtonRect(const Window& window) {
    RECT r = ClientRectOf(window);
    return MakeRect(r.right - GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom);
}

void Draw(Window& window, HDC dc) {
    ComboData& data = ControlDataOf<ComboData>(window);
    RECT r = ClientRectOf(window);
    HBRUSH background = ControlColor(window, dc, CTLCOLOR_LISTBOX);
    RECT button = ButtonRect(window);
    RECT field = MakeRect(r.left, r.top, button.left + 1, r.bottom);
    FillRect(dc, &field, background);
    FrameRect(dc, &field, SysBrush(COLOR_WINDOWFRAME));
    // The button: an outlined 3-D box with the arrow, pushed while the list is dropped.
    FrameRect(dc, &button, SysBrush(COLOR_WINDOWFRAME));
    RECT face =
        DrawFace(dc, MakeRect(button.left + 1, button.top + 1, button.right - 1, button.bottom - 1),
                 data.dropped, 1);
    if (data.dropped) face = MakeRect(face.left - 1, face.top - 1, face.right + 1, face.bottom + 1);
    DrawArrow(dc, face, ArrowDirection::Down, COLOR_BTNTEXT);

    RECT text = MakeRect(field.left + 2, field.top + 2, field.right - 2, field.bottom - 2);
    bool disabled = (window.style & WS_DISABLED) != 0;
    // The focused field shows its line in the highlight colours, inside the focus frame.
    if (data.focused && !disabled) {
        FillSys(dc, text, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (disabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    std::string line = SelectedText(data);
    int mode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = SelectObject(dc, ControlFont(data.font));
    RECT place = MakeRect(text.left + 1, text.top, text.right, text.bottom);
    DrawText(dc, line.c_str(), static_cast<int>(line.size()), &place,
             DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT);
    if (font != 0) SelectObject(dc, font);
    SetBkMode(dc, mode);
    if (data.focused && !disabled) DrawFocusFrame(dc, text);
}

void Redraw(Window& window) {
    DrawControlNow(window, [&](HDC dc) { Draw(window, dc); });
}

void Notify(Window& window, WORD code) {
    if (Window* parent = window.IsChild() ? FindWindowRecord(window.parent) : nullptr)
        Send(*parent, WM_COMMAND, window.id, MAKELONG(window.handle, code));
}

// Tells the parent of a selection that the user made, once.
void TellSelection(Window& window) {
    ComboData& data = ControlDataOf<ComboData>(window);
    int now = Selection(data);
    if (now == data.told) return;
    data.told = now;
    Redraw(window);
    if (!window.destroyed) Notify(window, CBN_SELCHANGE);
}

// The field takes its font's height; the rest of the template's height is the list's.
void FitField(Window& window) {
    ComboData& data = ControlDataOf<ComboData>(window);
    RECT r = ScreenToParent(window, window.window);
    int height = FieldHeight(data.font);
    int total = r.bottom - r.top;
    if (data.droppedHeight == 0) data.droppedHeight = std::max(total - height, height);
    SetWindowPos(window.handle, 0, 0, 0, r.right - r.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Drop(Window& window) {
    ComboData& data = ControlDataOf<ComboData>(window);
    if (data.dropped || data.list == 0) return;
    auto keep = KeepAlive(window);
    Notify(window, CBN_DROPDOWN);
    if (window.destroyed) return;
    data.dropped = true;
    data.told = Selection(data);
    RECT below = window.window;
    SetWindowPos(data.list, HWND_TOP, below.left, below.bottom, below.right - below.left,
                 data.droppedHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    int selection = Selection(data);
    if (selection >= 0) SendMessage(data.list, LB_SETTOPINDEX, static_cast<WPARAM>(selection), 0);
    UpdateWindow(data.list);
    if (window.destroyed) return;
    SetCapture(window.handle);
    Redraw(window);
}

// Closes the list. `keep` makes the line under the mouse the choice; otherwise the selection
// goes back to the one the parent last heard of.
void CloseUp(Window& window, bool keepChoice) {
    ComboData& data = ControlDataOf<ComboData>(window);
    if (!data.dropped) return;
    auto keep = KeepAlive(window);
    data.dropped = false;
    data.buttonDown = false;
    if (!keepChoice && Selection(data) != data.told) ComboListSelect(data.list, data.told);
    ShowWindow(data.list, SW_HIDE);
    if (GetCapture() == window.handle) ReleaseCapture();
    Redraw(window);
    if (window.destroyed) return;
    Notify(window, CBN_CLOSEUP);
    if (!window.destroyed && keepChoice) TellSelection(window);
}

// The line of the dropped list under a point of the combo box's client area, or -1.
int LineAt(Window& window, LPARAM lParam) {
    ComboData& data = ControlDataOf<ComboData>(window);
    POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ClientToScreen(window.handle, &p);
    ScreenToClient(data.list, &p);
    return ComboListItemAt(data.list, p);
}

// Whether a point of the combo box's client area lies on the dropped list's window.
bool OnList(Window& window, LPARAM lParam, POINT& screen) {
    ComboData& data = ControlDataOf<ComboData>(window);
    screen = POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ClientToScreen(window.handle, &screen);
    RECT r;
    GetWindowRect(data.list, &r);
    return Contains(r, screen);
}

void ButtonDown(Window& window, LPARAM lParam) {
    ComboData& data = ControlDataOf<ComboData>(window);
    if (!data.dropped) {
        if (GetFocus() != window.handle) SetFocus(window.handle);
        if (window.destroyed) return;
        Drop(window);
        data.buttonDown = data.dropped;
        return;
    }
    POINT screen;
    if (!OnList(window, lParam, screen)) {
        CloseUp(window, false);
        return;
    }
    int line = LineAt(window, lParam);
    if (line >= 0) {
        data.buttonDown = true;
        ComboListSelect(data.list, line);
        return;
    }
    // The list's own scroll bar: tracked as any window's bar, then the list holds the mouse
    // again for the combo box.
    if (Window* list = FindWindowRecord(data.list)) {
        ReleaseCapture();
        ScrollBarMouse(*list, SB_VERT, screen);
        if (!window.destroyed && data.dropped) SetCapture(window.handle);
    }
}

void ButtonUp(Window& window, LPARAM lParam) {
    ComboData& data = ControlDataOf<ComboData>(window);
    if (!data.dropped || !data.buttonDown) return;
    data.buttonDown = false;
    int line = LineAt(window, lParam);
    if (line < 0) return; // released beside the list: it stays dropped
    ComboListSelect(data.list, line);
    CloseUp(window, true);
}

bool IsMoveKey(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_PRIOR ||
           key == VK_NEXT || key == VK_HOME || key == VK_END;
}

void KeyDown(Window& window, WPARAM key) {
    ComboData& data = ControlDataOf<ComboData>(window);
    if (key == VK_F4) {
        if (data.dropped)
            CloseUp(window, true);
        else
            Drop(window);
        return;
    }
    if (data.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
        CloseUp(window, true);
        return;
    }
    if (!IsMoveKey(key)) return;
    // Left and right move as up and down do in a list that shows one line.
    WPARAM as = key == VK_LEFT ? VK_UP : key == VK_RIGHT ? VK_DOWN : key;
    ComboListKey(data.list, as);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& window = *found;
    auto keep = KeepAlive(window);
    ComboData& data = ControlDataOf<ComboData>(window);
    switch (message) {
    case WM_NCCREATE:
        // The scroll bar a template asks for is the list's, and the field draws its own frame.
        window.style &= ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER);
        window.vscroll.visible = window.hscroll.visible = false;
        break;
    case WM_CREATE: {
        // FIXME: only the drop-down list kind exists; CBS_SIMPLE and CBS_DROPDOWN, which hold
        // an edit field, are drawn and run as drop-down lists.
        DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        if (window.style & CBS_SORT) listStyle |= LBS_SORT;
        if (window.style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
        RECT r = window.window;
        data.list = CreateWindow(kComboListClass, "", listStyle, r.left, r.bottom, r.right - r.left,
                                 100, TopLevelOf(window).handle, static_cast<HMENU>(window.id),
                                 window.instance, nullptr);
        if (data.list == 0) return -1;
        AttachComboList(data.list, hwnd);
        FitField(window);
        return 0;
    }
    case WM_DESTROY:
        if (data.list != 0) DestroyWindow(data.list);
        data.list = 0;
        return 0;
    case WM_PAINT: return PaintControl(hwnd, [&](HDC dc) { Draw(window, dc); });
    case WM_ERASEBKGND: return TRUE;
    case WM_GETDLGCODE:
        // Enter and Escape close a dropped list instead of working the dialog's buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (data.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        data.font = static_cast<HFONT>(wParam);
        ToList(data, WM_SETFONT, wParam, 0);
        FitField(window);
        if (LOWORD(lParam)) Redraw(window);
        return 0;
    case WM_GETFONT: return data.font;
    case WM_SETFOCUS:
        data.focused = true;
        Redraw(window);
        if (!window.destroyed) Notify(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CloseUp(window, false);
        if (window.destroyed) return 0;
        data.focused = false;
        Redraw(window);
        if (!window.destroyed) Notify(window, CBN_KILLFOCUS);
        return 0;
    case WM_CANCELMODE: CloseUp(window, false); return 0;
    case WM_ENABLE: Redraw(window); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: ButtonDown(window, lParam); return 0;
    case WM_MOUSEMOVE:
        if (data.dropped && data.buttonDown) {
            int line = LineAt(window, lParam);
            if (line >= 0) ComboListSelect(data.list, line);
        }
        return 0;
    case WM_LBUTTONUP: ButtonUp(window, lParam); return 0;
    case WM_KEYDOWN: KeyDown(window, wParam); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (data.dropped)
                CloseUp(window, true);
            else
                Drop(window);
            return 0;
        }
        break;
    case WM_CHAR: {
        char c = static_cast<char>(wParam);
        if (c == '\r' || c == 0x1B) return 0;
        ComboListChar(data.list, c);
        return 0;
    }
    case WM_COMMAND:
        // The list tells of a selection that a key made.
        if (LOWORD(lParam) == data.list && HIWORD(lParam) == LBN_SELCHANGE) {
            if (!data.dropped || !data.buttonDown) TellSelection(window);
            return 0;
        }
        return 0;
    case WM_GETTEXT: {
        char* buffer = LPARAM_POINTER(char, lParam);
        if (buffer == nullptr || wParam == 0) return 0;
        std::string text = SelectedText(data);
        size_t length = std::min<size_t>(text.size(), wParam - 1);
        text.copy(buffer, length);
        buffer[length] = '\0';
        return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(SelectedText(data).size());

    case CB_ADDSTRING: return ToList(data, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(data, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT result = ToList(data, LB_DELETESTRING, wParam, lParam);
        data.told = Selection(data);
        Redraw(window);
        return result;
    }
    case CB_RESETCONTENT:
        ToList(data, LB_RESETCONTENT, 0, 0);
        data.told = -1;
        Redraw(window);
        return CB_OKAY;
    case CB_DIR: return ToList(data, LB_DIR, wParam, lParam);
    case CB_GETCOUNT: return ToList(data, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return ToList(data, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL:
    case CB_SELECTSTRING: {
        LRESULT result =
            ToList(data, message == CB_SETCURSEL ? LB_SETCURSEL : LB_SELECTSTRING, wParam, lParam);
        data.told = Selection(data);
        Redraw(window);
        return result;
    }
    case CB_GETLBTEXT: return ToList(data, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(data, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return ToList(data, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(data, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return ToList(data, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return ToList(data, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMHEIGHT: return ToList(data, LB_GETITEMHEIGHT, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(window);
        else
            CloseUp(window, true);
        return TRUE;
    case CB_GETDROPPEDSTATE: return data.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT* rect = LPARAM_POINTER(RECT, lParam);
        if (rect == nullptr) return CB_ERR;
        RECT r = window.window;
        *rect = MakeRect(r.left, r.top, r.right, r.bottom + data.droppedHeight);
        return CB_OKAY;
    }
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterComboBoxClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ComboBoxProc;
    wc.lpszClassName = "COMBOBOX";
    RegisterSystemClass(wc);
}

} // namespace win16::user
