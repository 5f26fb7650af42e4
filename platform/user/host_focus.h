// USER and the host's pointer and keyboard focus. While a window holds the capture the host's
// pointer is held for the program, so a tracking loop (moving, sizing, menus, scroll-bar thumbs,
// list and edit selections) sees the release wherever on the host's screen it comes. The host's
// focus decides which program is active: when another program takes it, the program is
// deactivated as Windows deactivates a task that another replaces, and when it comes back the
// window that got it is activated again.
#pragma once

#include "user/window_internal.h"

namespace win16::user {

// Tells the backend whether USER's capture is held; called whenever the capture changes.
void SyncHostCapture();

// The host's focus went to one of the program's windows (`hwnd`), or to another program (0).
void HostFocusMoved(HWND hwnd);

} // namespace win16::user
