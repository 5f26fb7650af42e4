// The Browse button of the dialogs: the common file dialog opened on the file that an edit
// names, whose choice lands in the edit and in the setting's buffer.
#pragma once

#include <windows.h>

// Lets the user pick an existing file for `edit` of `dialog`. `buffer` holds up to `size`
// characters (size + 1 bytes); `filters` is a filter list as GetOpenFileName takes it. The edit's
// text is read into the buffer and expanded; the dialog opens in its folder with its file name.
// A confirmed choice, lower-cased, with the references of the buffer's old text put back, goes
// into the buffer and the edit: TRUE. A failed expansion (its message shown) or a cancel leaves
// the edit as it was: FALSE.
BOOL BrowseForFile(HWND dialog, HWND edit, LPSTR buffer, int size, LPCSTR filters, LPCSTR title);
// As BrowseForFile, with the file dialog's flags of the caller's choosing: the mail file may be
// one that does not exist yet, in a folder that does (OFN_PATHMUSTEXIST).
BOOL BrowseForFileWith(HWND dialog, HWND edit, LPSTR buffer, int size, LPCSTR filters, LPCSTR title,
                       DWORD flags);

// The filter list of every Browse for a sound file: wave files first, then any file.
extern const char SoundFilters[];
