// Window handles for other programs' windows: what EnumTaskWindows hands out for a task that runs
// as a host process. Such a handle names a host window of the display (backend.h), not a window
// of this system; IsIconic, ShowWindow (SW_RESTORE, SW_SHOWNORMAL, SW_SHOW) and BringWindowToTop
// act on it through the window manager, and each action is journaled as "activate". The handles
// are odd, apart from every window of this system's own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace win16::user {

// The handle of a host window, made on first use and kept while the program runs.
HWND ForeignWindowHandle(uint64_t hostWindow);
// The host window behind a handle, or nothing for a window of this system.
std::optional<uint64_t> ForeignWindowOf(HWND hwnd);

BOOL ForeignIsIconic(uint64_t hostWindow);
BOOL ForeignShowWindow(uint64_t hostWindow, int command);
BOOL ForeignBringToTop(uint64_t hostWindow);

} // namespace win16::user
