// The PollWait dialog. A request for About, Setup, the reader or closing that comes while a poll
// is busy cannot run inside the poll; it is recorded in DeferredRequest and this small modeless
// dialog tells the user that it waits. The poll driver closes the dialog on the first tick after
// the poll and carries the request out. While the dialog is open it keeps the program's active
// caption, and the Setup and About commands are grayed.
#include "app/pollwait.h"

#include "app/winmain.h"
#include "common/pollstate.h"

DLGPROCFN PollWaitThunk = nullptr;

namespace {

// Centres the dialog on the desktop without repainting it.
void CentreOnDesktop(HWND dialog) {
    RECT box, desktop;
    GetWindowRect(dialog, &box);
    GetWindowRect(GetDesktopWindow(), &desktop);
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    int left = (desktop.right - desktop.left - width) / 2;
    int top = (desktop.bottom - desktop.top - height) / 2;
    MoveWindow(dialog, left, top, width, height, FALSE);
}

} // namespace

void OpenPollWait() {
    CreateDialog(ProgramInstance, "PollWait", MainWindow, PollWaitThunk);
}

BOOL CALLBACK POLLWAITDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        PollWaitDialog = dialog;
        EnableMenuItem(SystemMenu, CmdSetup, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(SystemMenu, CmdAbout, MF_BYCOMMAND | MF_GRAYED);
        CentreOnDesktop(dialog);
        return TRUE;
    case WM_ACTIVATEAPP:
        // The program becomes active: the dialog is what the user should see.
        if (wParam) SetActiveWindow(PollWaitDialog);
        return FALSE;
    case WM_NCACTIVATE:
        // The dialog keeps its active caption while the main window is activated.
        if (!wParam && PollWaitDialog != 0 && LOWORD(lParam) == MainWindow) return TRUE;
        return FALSE;
    default: return FALSE;
    }
}

BOOL DeferRequest(WORD kind) {
    if (!PollBusy()) return FALSE;
    if (PollWaitDialog == 0) OpenPollWait();
    if (DeferredRequest == RequestNone) DeferredRequest = kind;
    return TRUE;
}
