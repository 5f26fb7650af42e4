// BrowseForFile: the edit's text, expanded, is split into its folder and its file name, which
// open the common file dialog; the choice comes back in lower case with the environment
// references of the old text reinserted, so that a setting written with "$NAME$" keeps it.
#include "paths/browse.h"

#include "paths/environment.h"

#include <win16/commdlg.h>

#include <cstring>

namespace {

// The file name buffer of the dialog: the setting's capacity, at most an expansion's.
char chosenFile[EXPAND_MAX + 1];
char initialDir[EXPAND_MAX + 1];

} // namespace

const char SoundFilters[] = "Sound files (*.WAV)\0*.wav\0All files (*.*)\0*.*\0";

BOOL BrowseForFile(HWND dialog, HWND edit, LPSTR buffer, int size, LPCSTR filters, LPCSTR title) {
    return BrowseForFileWith(dialog, edit, buffer, size, filters, title,
                             OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY);
}

BOOL BrowseForFileWith(HWND dialog, HWND edit, LPSTR buffer, int size, LPCSTR filters, LPCSTR title,
                       DWORD flags) {
    if (buffer == nullptr || size <= 0) return FALSE;
    GetWindowText(edit, buffer, size + 1);
    LPSTR expanded = ExpandEnvironment(buffer);
    if (expanded == nullptr) return FALSE;

    // The folder is the drive and directory without the backslash after them; the rest is the
    // file's name and extension.
    int capacity = size < EXPAND_MAX ? size : EXPAND_MAX;
    LPSTR cut = std::strrchr(expanded, '\\');
    LPCSTR name = expanded;
    initialDir[0] = 0;
    if (cut != nullptr) {
        lstrcpyn(initialDir, expanded, static_cast<int>(cut - expanded) + 1);
        name = cut + 1;
    } else if (expanded[0] != 0 && expanded[1] == ':') {
        lstrcpyn(initialDir, expanded, 3);
        name = expanded + 2;
    }
    lstrcpyn(chosenFile, name, capacity + 1);

    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = chosenFile;
    ofn.nMaxFile = static_cast<DWORD>(capacity + 1);
    ofn.lpstrInitialDir = initialDir[0] != 0 ? initialDir : nullptr;
    ofn.lpstrTitle = title;
    ofn.Flags = flags;
    if (!GetOpenFileName(&ofn)) return FALSE;

    for (LPSTR p = chosenFile; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    LPSTR result = ReinsertEnvironment(buffer, chosenFile);
    lstrcpyn(buffer, result, size + 1);
    SetWindowText(edit, buffer);
    return TRUE;
}
