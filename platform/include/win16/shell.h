// SHELL: icons from files. Included by <windows.h>.
#pragma once

// The icon at `index` of an .ICO file (or of a program file's icon resources); null when the file
// holds no such icon, 1 when the file is no program or icon file.
HICON WINAPI ExtractIcon(HINSTANCE instance, LPCSTR file, UINT index);
