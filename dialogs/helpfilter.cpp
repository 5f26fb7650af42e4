// The F1 message filter of the program's dialogs.
#include "dialogs/helpfilter.h"

#include "common/program.h"

LRESULT CALLBACK DIALOGFILTERPROC(int code, WPARAM wParam, LPARAM lParam) {
    if (code != MSGF_DIALOGBOX) return 0;
    const MSG* msg = LPARAM_POINTER(MSG, lParam);
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != VK_F1) return 0;
    // Posted, not sent, so the filter returns before the dialog opens its help.
    PostMessage(HelpTarget, WM_USER, HELP_REQUEST, 0);
    return 1;
}

int DialogBoxWithHelpKey(LPCSTR templateName, HWND owner, DLGPROCFN proc) {
    // The hook covers this task alone and is removed once the dialog closes. If it cannot be set,
    // the dialog still runs, only without the F1 key.
    HHOOK hook =
        SetWindowsHookEx(WH_MSGFILTER, DIALOGFILTERPROC, ProgramInstance, GetCurrentTask());
    int result = DialogBox(ProgramInstance, templateName, owner, proc);
    if (hook != 0) UnhookWindowsHookEx(hook);
    return result;
}
