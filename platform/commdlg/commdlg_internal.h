// What COMMDLG's files share: its module instance, under which its dialog templates are
// registered, and the error that CommDlgExtendedError answers.
#pragma once

#include <windows.h>

namespace win16::commdlg {

// Odd, so that it never equals a library handle (the kernel hands out even numbers), and other
// than the program's instance.
constexpr HINSTANCE kCommDlgInstance = 0x0109;

// COMMDLG's instance, with its templates registered on the first call.
HINSTANCE CommDlgInstance();

// The error of the last common dialog call, 0 after a success or a cancel.
void SetExtendedError(DWORD error);

} // namespace win16::commdlg
