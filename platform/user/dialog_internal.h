// The dialog manager's record of a dialog window and the calls its parts make into each other:
// creating a dialog window of the dialog class (from a template in dialog units, or in pixels
// for a message box), the modal loop of DialogBox and MessageBox, the dialog's keyboard
// interface (IsDialogMessage with a message-filter code) and moving the focus the way the
// dialog manager moves it.
#pragma once

#include "user/window_internal.h"

#include <functional>
#include <string_view>

namespace win16::user {

struct DialogData final : WindowData {
    DLGPROCFN proc = nullptr;
    HFONT font = 0;        // the template's font (0: the system font)
    bool ownsFont = false; // made for this dialog, deleted with it
    int baseX = 0;         // dialog base units: 4 horizontal and 8 vertical dialog units
    int baseY = 0;
    WORD defaultId = 0; // DM_GETDEFID
    bool hasDefault = false;
    bool modal = false;
    bool ended = false; // EndDialog was called
    int result = 0;
    bool ownerDisabled = false; // the modal loop disabled the owner and enables it again
    HWND focus = 0;             // the control that had the focus when the dialog lost it
};

DialogData* DialogOf(HWND dialog);

// The class of dialog windows ("#32770"), whose procedure is DefDlgProc.
constexpr char kDialogClass[] = "#32770";
void RegisterDialogClass();

// Creates a hidden dialog window with `windowRect` in screen coordinates (the parent's client
// coordinates for a child dialog) and attaches its record. Answers 0 when it cannot be made.
HWND CreateDialogWindow(DWORD style, DWORD exStyle, const RECT& windowRect,
                        std::string_view caption, HWND owner, HINSTANCE instance, DLGPROCFN proc,
                        HFONT font, bool ownsFont);

// The window rectangle whose client area is `client` for a window of the given styles.
RECT WindowRectForClient(DWORD style, DWORD exStyle, const RECT& client);

// Runs a modal dialog until EndDialog: the owner is disabled meanwhile, every message passes
// the message filter with `filterCode` and the dialog's keyboard interface; `whenIdle`, when
// given, runs each time the loop finds nothing to take, before it waits (so it also sees what
// changes without a message, such as the script running out). Answers the result, or -1 when
// the dialog went away without EndDialog.
int RunModalDialog(HWND dialog, HWND owner, int filterCode,
                   const std::function<void()>& whenIdle = {});

// IsDialogMessage with the message-filter code of the loop that calls it.
bool DialogMessage(HWND dialog, MSG& message, int filterCode);

// Gives the focus to a control as the dialog manager does: an edit control's text is selected
// and the default push button follows.
void SetDialogFocus(HWND dialog, HWND control);

// The next (or previous) control that Tab reaches, and the next (or previous) control of the
// same group that an arrow reaches; `from` itself when there is no other.
HWND NextTabItem(HWND dialog, HWND from, bool previous);
HWND NextGroupItem(HWND dialog, HWND from, bool previous);

} // namespace win16::user
