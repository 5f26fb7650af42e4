#include "common/msgpump.h"

#include "common/program.h"

void PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The main loop must still see the quit message to end the program.
            PostQuitMessage(msg.wParam);
            return;
        }
        // The PollWait dialog takes its messages here as it does in the main loop.
        if (PollWaitDialog != 0 && IsDialogMessage(PollWaitDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
