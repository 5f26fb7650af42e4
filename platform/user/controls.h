// The system's control classes (BUTTON, STATIC, EDIT, LISTBOX, COMBOBOX, SCROLLBAR) and what the
// dialog manager and the controls ask of each other: the colours a control gets from its parent
// (WM_CTLCOLOR), a click given to a button as Space or a mnemonic gives it, the radio buttons of
// one group, and the dialog's default push button following the focus.
#pragma once

#include "user/control_data.h"
#include "user/window_internal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::user {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClasses(); // LISTBOX and the list that a combo box drops
void RegisterComboBoxClass();
void RegisterScrollBarClass();

// The class of the list that a drop-down combo box shows: a LISTBOX that tells the combo box.
constexpr char kComboListClass[] = "ComboLBox";

// What a combo box asks of its list: whom it tells, the line under a point of its client area
// (-1 for none), selecting a line as the program does, and the keys and characters of the
// user, handled as the list's own.
void AttachComboList(HWND list, HWND combo);
int ComboListItemAt(HWND list, POINT client);
void ComboListSelect(HWND list, int index);
void ComboListKey(HWND list, WPARAM key);
void ComboListChar(HWND list, char c);

// The lines that LB_DIR and CB_DIR add for the DDL_ `attributes` and a DOS path with a pattern
// ("C:\MAIL\*.*"), in the order found; nothing when the path does not exist.
std::optional<std::vector<std::string>> DirectoryEntries(UINT attributes, std::string_view path);

// Sets the DC's colours to the defaults of `type` (CTLCOLOR_*), asks the parent with
// WM_CTLCOLOR and answers the brush to fill the control's background with.
HBRUSH ControlColor(Window& control, HDC dc, int type);

// A brush object of a system colour, made once and kept for the session.
HBRUSH SysColorBrush(int colorIndex);

// The font a control draws with: the one WM_SETFONT gave it, or the system font.
HFONT ControlFont(HFONT font);

// Clicks a button as releasing Space on it does: an automatic check box or radio button
// changes its mark, and the parent hears BN_CLICKED.
void ClickButton(HWND button);

// The controls of the group that `control` belongs to: from the nearest WS_GROUP control at or
// before it up to the next WS_GROUP control, in z-order.
std::vector<HWND> GroupOf(HWND control);

// A push button (or another control) of a dialog got the focus: the default button's thick
// border moves to a focused push button and back to the dialog's default one otherwise.
void DialogFocusChanged(HWND control);

// The class name of a window, compared without regard to case.
bool IsClass(const Window& window, std::string_view name);

// Draws a control again at once, outside WM_PAINT, because its state changed: `draw(dc)` paints
// it on a DC of its client area. A hidden control is left for the WM_PAINT that showing it brings.
template <typename DrawWith> void DrawControlNow(Window& control, DrawWith&& draw) {
    if (!IsWindowVisible(control.handle)) return;
    HDC dc = GetDC(control.handle);
    if (dc == 0) return;
    draw(dc);
    ReleaseDC(control.handle, dc);
    SceneChanged();
}

// A control's WM_PAINT: `draw(dc)` paints the whole client area between BeginPaint and EndPaint.
template <typename DrawWith> LRESULT PaintControl(HWND control, DrawWith&& draw) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    draw(dc);
    EndPaint(control, &paint);
    return 0;
}

} // namespace win16::user
