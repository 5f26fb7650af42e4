// The nested message loop that long work runs between its steps, so that the window repaints,
// timers tick and menus work while a poll reads.
#pragma once

#include <windows.h>

// Takes every waiting message and hands it on, as the main loop would; returns when the queue is
// empty. A quit message is put back for the main loop.
void PumpMessages();
