// The About dialog. Its black frame shows the icon the program shows now: the mail icon on the
// have-mail colour while mail is present, else the no-mail icon on the no-mail colour.
#include "dialogs/about.h"

#include "common/pollstate.h"
#include "common/program.h"
#include "common/programcalls.h"
#include "common/settings.h"

namespace {

enum { IdIconFrame = 101 };

// Top left corner of the icon in the frame's client coordinates; WM_INITDIALOG works it out once
// and each erase of the frame draws there.
POINT IconAt = {0, 0};
WNDPROCFN FramePrevious = nullptr;
HWND Frame = 0;

} // namespace

BOOL CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Declining comes before DialogOpen is set or the frame is subclassed, so nothing has to
        // be undone. A request that already waits is kept; About is recorded only over
        // RequestNone.
        if (PollBusy()) {
            if (PollWaitDialog == 0) Program.OpenPollWait();
            if (DeferredRequest == RequestNone) DeferredRequest = RequestAbout;
            EndDialog(dialog, 1);
            return TRUE;
        }
        DialogOpen = 1;
        Frame = GetDlgItem(dialog, IdIconFrame);
        RECT r;
        GetClientRect(Frame, &r);
        // Centres an icon of 32 by 32 pixels: a client width of 64 gives 65 / 2 - 16 = 16, which
        // leaves 16 pixels on both sides.
        IconAt.x = (r.right - r.left + 1) / 2 - 16;
        IconAt.y = (r.bottom - r.top + 1) / 2 - 16;
        FramePrevious = SubclassWindow(Frame, ABOUTICONPROC);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam != IDOK && wParam != IDCANCEL) return FALSE;
        // The frame gets its own procedure back before EndDialog, while it still exists; the
        // cleared values keep a second command from restoring it again.
        if (Frame != 0 && FramePrevious != nullptr) SubclassWindow(Frame, FramePrevious);
        Frame = 0;
        FramePrevious = nullptr;
        EndDialog(dialog, 0);
        DialogOpen = 0;
        return TRUE;
    default: return FALSE;
    }
}

LRESULT CALLBACK ABOUTICONPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        HDC dc = static_cast<HDC>(wParam);
        RECT r;
        GetClientRect(window, &r);
        BOOL mail = MailPresent != 0;
        HBRUSH brush = CreateSolidBrush(Settings.ColorList[mail ? ColorMailBack : ColorNoMailBack]);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        DrawIcon(dc, IconAt.x, IconAt.y, mail ? *Program.MailIcon : *Program.NoMailIcon);
        return 1;
    }
    return CallWindowProc(FramePrevious, window, message, wParam, lParam);
}
