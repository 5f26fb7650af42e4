// The calls that reach a dialog's controls by id, and the dialog units: GetDlgItem,
// GetDlgCtrlID, SetDlgItemText, GetDlgItemText, SendDlgItemMessage, MapDialogRect and
// GetDialogBaseUnits. A dialog unit is a quarter of the average character width (the average of
// the alphabet's letters) and an eighth of the character height of the dialog's font;
// GetDialogBaseUnits answers them for the system font.
#include "user/dialog_internal.h"
#include "user/ui_paint.h"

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
