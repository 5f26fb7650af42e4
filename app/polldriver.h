// The poll driver: the one-second tick that looks after the hidden icon, carries out a deferred
// request when no poll is busy and starts a poll when one is due, with the poll steps of the file
// sources and the common end of the message-system polls.
#pragma once

#include <windows.h>

extern WORD HoverOutTicks; // ticks counted with the pointer away from a hovered icon

void CALLBACK TIMERPROC(HWND window, UINT message, UINT id, DWORD time);
// TRUE when it closed the PollWait dialog on this call.
BOOL ClosePollWait();
// Looks for the watched reader's task in the task list; when it is gone the watch ends, and with
// the polls paused for the reader the next tick polls.
void CheckReaderTask();
// The poll step of the disk file and PMail/NetWare sources.
void PollMailFile();
// The end of a MAPI or VIM poll that has filled the header list's work array: `lastIndex` is the
// number of messages found minus one, `foundNew` whether one of them was not seen before, and
// `busyFlag` the source's busy flag, cleared here.
void FinishMessagePoll(int lastIndex, BOOL foundNew, WORD* busyFlag);
