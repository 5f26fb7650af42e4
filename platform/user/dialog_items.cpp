// The calls that reach a dialog's controls by id, and the dialog units: GetDlgItem,
// GetDlgCtrlID, SetDlgItemText, GetDlgItemText, Set/GetDlgItemInt, CheckDlgButton,
// IsDlgButtonChecked, CheckRadioButton, GetNextDlgTabItem, GetNextDlgGroupItem,
// SendDlgItemMessage, MapDialogRect and GetDialogBaseUnits. A dialog unit is a quarter of the
// average character width (the average of the alphabet's letters) and an eighth of the character
// height of the dialog's font; GetDialogBaseUnits answers them for the system font.
#include "user/dialog_internal.h"
#include "user/ui_paint.h"

#include <string>
#include <vector>

using namespace win16::user;

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr) return 0;
    for (HWND child : window->children)
        if (Window* c = FindWindowRecord(child); c != nullptr && c->id == static_cast<WORD>(id))
            return child;
    return 0;
}

int WINAPI GetDlgCtrlID(HWND control) {
    Window* window = FindWindowRecord(control);
    return window != nullptr && window->IsChild() ? window->id : 0;
}

void WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND control = GetDlgItem(dialog, id); control != 0) SetWindowText(control, text);
}

int WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == 0) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(control, buffer, size);
}

LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != 0 ? SendMessage(control, message, wParam, lParam) : 0;
}

void WINAPI MapDialogRect(HWND dialog, RECT FAR* rect) {
    if (rect == nullptr) return;
    int baseX = 0, baseY = 0;
    if (DialogData* data = DialogOf(dialog); data != nullptr && data->baseX > 0) {
        baseX = data->baseX;
        baseY = data->baseY;
    } else {
        DWORD units = GetDialogBaseUnits();
        baseX = LOWORD(units);
        baseY = HIWORD(units);
    }
    *rect = MakeRect(MulDivRound(rect->left, baseX, 4), MulDivRound(rect->top, baseY, 8),
                     MulDivRound(rect->right, baseX, 4), MulDivRound(rect->bottom, baseY, 8));
}

DWORD WINAPI GetDialogBaseUnits(void) {
    TEXTMETRIC tm = SystemFontMetrics();
    int average = AverageCharWidth(0);
    int width = average > 0 ? average : 8;
    int height = tm.tmHeight > 0 ? tm.tmHeight : 16;
    return static_cast<DWORD>(MAKELONG(width, height));
}

void WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::string text = isSigned ? std::to_string(static_cast<int16_t>(value))
                                : std::to_string(static_cast<WORD>(value));
    SetDlgItemText(dialog, id, text.c_str());
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL FAR* translated, BOOL isSigned) {
    if (translated != nullptr) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (control == 0) return 0;
    int length = GetWindowTextLength(control);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(control, text.data(), length + 1)));
    // Blanks before and after the number are passed over; anything else that is no digit, or a
    // number beyond the 16-bit range, is no number.
    size_t at = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (at == std::string::npos) return 0;
    bool negative = false;
    if (isSigned && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at > end) return 0;
    long value = 0;
    for (size_t i = at; i <= end; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        if (value > 65535) return 0;
    }
    if (negative) value = -value;
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated != nullptr) *translated = TRUE;
    return static_cast<UINT>(static_cast<WORD>(value));
}

void WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr) return;
    // Every button with an id in the range hears whether it is the one.
    std::vector<HWND> controls = window->children;
    for (HWND child : controls) {
        Window* c = FindWindowRecord(child);
        if (c == nullptr || c->id < firstId || c->id > lastId) continue;
        SendMessage(child, BM_SETCHECK, c->id == checkId ? 1 : 0, 0);
    }
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    return NextTabItem(dialog, control, previous != FALSE);
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    return NextGroupItem(dialog, control, previous != FALSE);
}
