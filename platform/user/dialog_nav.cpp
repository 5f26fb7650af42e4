// The keyboard interface of dialogs, as IsDialogMessage gives it: Tab and Shift+Tab move among
// the WS_TABSTOP controls, the arrows within a WS_GROUP group (an arrow onto a radio button
// clicks it), Enter presses the default push button (IDOK when there is none), Escape sends
// IDCANCEL, and a mnemonic letter (with Alt, or alone where the focused control does not want
// characters) clicks its button or moves to the control after its label. A control tells what
// it wants with WM_GETDLGCODE. The default push button follows the focus: a focused push button
// shows the thick border, and it goes back to the dialog's default when the focus leaves.
#include "user/controls.h"
#include "user/dialog_internal.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace win16::user {
namespace {

bool Reachable(const Window& w) {
    return w.IsVisible() && !(w.style & WS_DISABLED);
}

LRESULT CodeOf(HWND control, MSG* message = nullptr) {
    Window* w = FindWindowRecord(control);
    if (w == nullptr) return 0;
    return Send(*w, WM_GETDLGCODE, 0, message != nullptr ? MakeFarPointer(message) : 0);
}

const std::vector<HWND>* ControlsOf(HWND dialog) {
    Window* w = FindWindowRecord(dialog);
    return w != nullptr ? &w->children : nullptr;
}

// The dialog's direct child that holds `window` (itself when it is one), or 0.
HWND ControlHolding(HWND dialog, HWND window) {
    Window* w = FindWindowRecord(window);
    while (w != nullptr && w->IsChild()) {
        if (w->parent == dialog) return w->handle;
        w = FindWindowRecord(w->parent);
    }
    return 0;
}

// Steps through the controls from `from` (not included) round to `from`, forward or back.
template <typename Accept>
HWND Step(const std::vector<HWND>& controls, HWND from, bool previous, Accept accept) {
    if (controls.empty()) return 0;
    long n = static_cast<long>(controls.size());
    long at = std::find(controls.begin(), controls.end(), from) - controls.begin();
    if (at == n) at = previous ? 0 : n - 1; // no start: the first (or last) comes next
    for (long i = 1; i <= n; ++i) {
        long index = previous ? ((at - i) % n + n) % n : (at + i) % n;
        HWND h = controls[static_cast<size_t>(index)];
        Window* w = FindWindowRecord(h);
        if (w != nullptr && accept(*w)) return h;
    }
    return 0;
}

void SendCommand(HWND dialog, WORD id, HWND control) {
    if (Window* d = FindWindowRecord(dialog))
        Send(*d, WM_COMMAND, id, MAKELONG(control, BN_CLICKED));
}

void PressEnter(HWND dialog) {
    HWND focus = ControlHolding(dialog, GetFocus());
    if (focus != 0 && (CodeOf(focus) & DLGC_DEFPUSHBUTTON)) {
        if (IsWindowEnabled(focus)) SendCommand(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT answer = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(answer) == DC_HASDEFID) {
        HWND control = GetDlgItem(dialog, LOWORD(answer));
        // A disabled default button cannot be pressed, not even by Enter.
        if (control == 0 || IsWindowEnabled(control)) SendCommand(dialog, LOWORD(answer), control);
        return;
    }
    SendCommand(dialog, IDOK, GetDlgItem(dialog, IDOK));
}

void PressEscape(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel != 0 && !IsWindowEnabled(cancel)) return;
    SendCommand(dialog, IDCANCEL, cancel);
}

// A control whose text carries the mnemonic `letter`: buttons, and text statics that are not
// SS_NOPREFIX. The search starts after the focused control and goes round.
HWND FindMnemonic(HWND dialog, char letter) {
    const std::vector<HWND>* controls = ControlsOf(dialog);
    if (controls == nullptr) return 0;
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    HWND from = ControlHolding(dialog, GetFocus());
    return Step(*controls, from, false, [wanted](Window& w) {
        if (!Reachable(w)) return false;
        if (IsClass(w, "STATIC")) {
            DWORD type = w.style & 0x0F;
            bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT ||
                        type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
            if (!text || (w.style & SS_NOPREFIX)) return false;
        } else if (!(Send(w, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_STATIC))) {
            return false;
        }
        return MnemonicOf(w.text) == wanted;
    });
}

void UseMnemonic(HWND dialog, HWND control) {
    LRESULT code = CodeOf(control);
    if (code & DLGC_STATIC) {
        // A label hands the focus on to the control that follows it.
        const std::vector<HWND>* controls = ControlsOf(dialog);
        if (controls == nullptr) return;
        HWND next = Step(*controls, control, false, [](Window& w) {
            return Reachable(w) && !(Send(w, WM_GETDLGCODE, 0, 0) & DLGC_STATIC);
        });
        if (next != 0) SetDialogFocus(dialog, next);
        return;
    }
    SetDialogFocus(dialog, control);
    if (IsWindow(control)) ClickButton(control);
}

bool Mnemonic(HWND dialog, char letter) {
    if (static_cast<unsigned char>(letter) <= ' ') return false;
    HWND control = FindMnemonic(dialog, letter);
    if (control == 0) return false;
    UseMnemonic(dialog, control);
    return true;
}

bool KeyDown(HWND dialog, MSG& message) {
    int key = message.wParam;
    if (key != VK_TAB && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN &&
        key != VK_RETURN && key != VK_ESCAPE)
        return false;
    LRESULT code = CodeOf(message.hwnd, &message);
    if (code & DLGC_WANTALLKEYS) return false;
    switch (key) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        HWND from = ControlHolding(dialog, GetFocus());
        HWND next = NextTabItem(dialog, from, GetKeyState(VK_SHIFT) < 0);
        if (next != 0) SetDialogFocus(dialog, next);
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        HWND from = ControlHolding(dialog, GetFocus());
        HWND next = NextGroupItem(dialog, from, key == VK_LEFT || key == VK_UP);
        if (next == 0 || next == from) return true;
        SetDialogFocus(dialog, next);
        if (IsWindow(next) && (CodeOf(next) & DLGC_RADIOBUTTON)) ClickButton(next);
        return true;
    }
    case VK_RETURN: PressEnter(dialog); return true;
    case VK_ESCAPE: PressEscape(dialog); return true;
    default: return false;
    }
}

} // namespace

HWND NextTabItem(HWND dialog, HWND from, bool previous) {
    const std::vector<HWND>* controls = ControlsOf(dialog);
    if (controls == nullptr) return 0;
    HWND next = Step(*controls, from, previous,
                     [](Window& w) { return Reachable(w) && (w.style & WS_TABSTOP); });
    return next != 0 ? next : from;
}

HWND NextGroupItem(HWND dialog, HWND from, bool previous) {
    if (from == 0) return NextTabItem(dialog, 0, previous);
    std::vector<HWND> group = GroupOf(from);
    HWND next = Step(group, from, previous, [](Window& w) { return Reachable(w); });
    return next != 0 ? next : from;
}

void SetDialogFocus(HWND dialog, HWND control) {
    if (!IsWindow(control)) return;
    if (CodeOf(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SetFocus(control);
    if (IsWindow(control)) DialogFocusChanged(control);
}

void DialogFocusChanged(HWND control) {
    Window* w = FindWindowRecord(control);
    if (w == nullptr) return;
    // The dialog itself stands for "no control": its default button takes the border.
    HWND dialog = DialogOf(control) != nullptr || !w->IsChild() ? w->handle : w->parent;
    DialogData* data = DialogOf(dialog);
    Window* d = FindWindowRecord(dialog);
    if (data == nullptr || d == nullptr) return;
    bool focusIsPush =
        control != dialog && (CodeOf(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    std::vector<HWND> controls = d->children;
    for (HWND h : controls) {
        LRESULT code = CodeOf(h);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
        Window* button = FindWindowRecord(h);
        if (button == nullptr) continue;
        bool wanted =
            focusIsPush ? h == control : data->hasDefault && button->id == data->defaultId;
        bool now = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (wanted != now)
            SendMessage(h, BM_SETSTYLE, wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

bool DialogMessage(HWND dialog, MSG& message, int filterCode) {
    if (CallMsgFilter(message, filterCode)) return true;
    if (!IsWindow(dialog)) return false;
    if (message.hwnd != dialog && !IsChild(dialog, message.hwnd)) return false;
    switch (message.message) {
    case WM_KEYDOWN:
        if (KeyDown(dialog, message)) return true;
        break;
    case WM_CHAR: {
        LRESULT code = CodeOf(message.hwnd, &message);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        // The characters of the keys the dialog took (Tab, Enter, Escape) go no further.
        char c = static_cast<char>(message.wParam);
        if ((c == '\t' && !(code & DLGC_WANTTAB)) || c == '\r' || c == 0x1B) return true;
        if (Mnemonic(dialog, c)) return true;
        break;
    }
    case WM_SYSCHAR:
        if (Mnemonic(dialog, static_cast<char>(message.wParam))) return true;
        break;
    default: break;
    }
    TranslateMessage(&message);
    DispatchMessage(&message);
    return true;
}

} // namespace win16::user

BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG message) {
    if (message == nullptr) return FALSE;
    return win16::user::DialogMessage(dialog, *message, MSGF_DIALOGBOX) ? TRUE : FALSE;
}
