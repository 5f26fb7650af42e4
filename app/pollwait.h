// The PollWait dialog, "Waiting to complete mail poll...", shown while a request waits for a busy
// poll to end, and the recording of such requests.
#pragma once

#include <windows.h>

#include "common/program.h"

extern DLGPROCFN PollWaitThunk;

void OpenPollWait();
BOOL CALLBACK POLLWAITDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// For About, Setup and starting the reader: TRUE when a poll is busy and the request was recorded
// (the caller then stops), FALSE when the caller may go on.
BOOL DeferRequest(WORD kind);
