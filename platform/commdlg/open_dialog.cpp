// GetOpenFileName: the Windows 3.1 open dialog over the DOS namespace. The files of the current
// directory that match the current pattern fill the left list, the directory's path as open
// folders and the folders in it as closed ones the right one, the file types of lpstrFilter and the
// mapped drives the two drop-down lists. A folder is entered by a double click, by Enter or OK
// while the folder list has the focus, or by typing its name; a typed pattern ("*.wav") filters the
// files instead of closing the dialog; a name in a folder that does not exist is refused with
// Windows' message and the dialog stays open, as is a missing file under OFN_FILEMUSTEXIST. The
// dialog walks the directories in its own record; the DOS current directory changes only at OK, and
// not at all with OFN_NOCHANGEDIR. The chosen path is given back in lower case, cut to nMaxFile.
#include "commdlg/commdlg_internal.h"

#include "win16/commdlg.h"

#include <dos.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace win16::commdlg {
namespace {

DWORD& ExtendedError() {
    static DWORD error = 0;
    return error;
}

struct OpenState {
    OPENFILENAME* ofn = nullptr;
    std::vector<std::pair<std::string, std::string>> filters; // description, patterns
    std::string directory;                                    // "C:\MAIL" or "C:\"
    std::string pattern = "*.*";                              // ";" between several
};

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// "C:\MAIL" + "BOX.MBX": one backslash between, none doubled at a root.
std::string Join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '\\') return directory + name;
    return directory + "\\" + name;
}

bool IsDirectory(const std::string& path) {
    unsigned attrib = 0;
    return _dos_getfileattr(path.c_str(), &attrib) == 0 && (attrib & _A_SUBDIR);
}

bool IsFile(const std::string& path) {
    unsigned attrib = 0;
    return _dos_getfileattr(path.c_str(), &attrib) == 0 && !(attrib & _A_SUBDIR);
}

std::string CurrentDirectory(int drive) {
    char buffer[144];
    return _getdcwd(drive, buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// A typed name made whole: a drive, a root or the directory in front as it needs.
std::string Complete(const std::string& directory, const std::string& typed) {
    if (typed.size() >= 2 && typed[1] == ':') {
        if (typed.size() >= 3 && typed[2] == '\\') return typed;
        std::string current =
            CurrentDirectory(std::toupper(static_cast<unsigned char>(typed[0])) - '@');
        return current.empty() ? typed : Join(current, typed.substr(2));
    }
    if (!typed.empty() && typed[0] == '\\') return directory.substr(0, 2) + typed;
    return Join(directory, typed);
}

// The directory a path's last name stands in, and that name.
std::pair<std::string, std::string> Split(const std::string& path) {
    size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos) return {std::string(), path};
    std::string folder = path.substr(0, cut);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return {folder, path.substr(cut + 1)};
}

// ".." and "." in a completed path taken out, as DOS resolves them.
std::string Normalise(const std::string& path) {
    if (path.size() < 3 || path[1] != ':') return path;
    std::vector<std::string> names;
    size_t at = 3;
    while (at <= path.size()) {
        size_t end = path.find('\\', at);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(at, end - at);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    std::string out = path.substr(0, 3);
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "\\" : "") + names[i];
    return Upper(out);
}

std::vector<std::pair<std::string, std::string>> ParseFilters(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> filters;
    if (filter == nullptr) return filters;
    // Pairs of texts, each ended by a zero; an empty description ends the list.
    while (*filter != '\0') {
        std::string description = filter;
        filter += description.size() + 1;
        std::string pattern = filter;
        filters.emplace_back(description, pattern.empty() ? "*.*" : pattern);
        if (pattern.empty()) break;
        filter += pattern.size() + 1;
    }
    return filters;
}

OpenState& StateOf(HWND dialog) {
    return *LPARAM_POINTER(OpenState, GetWindowLong(dialog, DWL_USER));
}

void FillFiles(HWND dialog, OpenState& state) {
    HWND files = GetDlgItem(dialog, lst1);
    SendMessage(files, WM_SETREDRAW, FALSE, 0);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    std::string patterns = state.pattern;
    size_t at = 0;
    while (at <= patterns.size()) {
        size_t end = patterns.find(';', at);
        if (end == std::string::npos) end = patterns.size();
        std::string one = patterns.substr(at, end - at);
        if (!one.empty()) {
            std::string path = Join(state.directory, one);
            SendMessage(files, LB_DIR, DDL_READWRITE | DDL_READONLY | DDL_ARCHIVE,
                        POINTER_LPARAM(path.c_str()));
        }
        at = end + 1;
    }
    SendMessage(files, WM_SETREDRAW, TRUE, 0);
}

void FillDirectories(HWND dialog, OpenState& state) {
    FillFolderList(GetDlgItem(dialog, lst2), state.directory);
    SetDlgItemText(dialog, stc1, Lower(state.directory).c_str());
}

void FillDrives(HWND dialog, OpenState& state) {
    HWND drives = GetDlgItem(dialog, cmb2);
    SendMessage(drives, CB_RESETCONTENT, 0, 0);
    for (int drive = 1; drive <= 26; ++drive) {
        if (CurrentDirectory(drive).empty()) continue;
        char name[3] = {static_cast<char>('a' + drive - 1), ':', '\0'};
        SendMessage(drives, CB_ADDSTRING, 0, POINTER_LPARAM(name));
    }
    std::string current = Lower(state.directory.substr(0, 2));
    SendMessage(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1), POINTER_LPARAM(current.c_str()));
}

void Refill(HWND dialog, OpenState& state) {
    FillFiles(dialog, state);
    FillDirectories(dialog, state);
    FillDrives(dialog, state);
}

void ShowPattern(HWND dialog, OpenState& state) {
    SetDlgItemText(dialog, edt1, state.pattern.c_str());
    SendDlgItemMessage(dialog, edt1, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

bool Enter(HWND dialog, OpenState& state, const std::string& directory) {
    std::string whole = Normalise(directory);
    if (!IsDirectory(whole)) return false;
    state.directory = whole;
    Refill(dialog, state);
    return true;
}

void Refuse(HWND dialog, const std::string& name, const char* why) {
    std::string text = Lower(name) + "\n" + why;
    MessageBox(dialog, text.c_str(), "Open", MB_OK | MB_ICONEXCLAMATION);
    HWND edit = GetDlgItem(dialog, edt1);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

// Copies `text` into a caller's buffer of `size` bytes, cut to fit.
void CopyOut(LPSTR buffer, DWORD size, const std::string& text) {
    if (buffer == nullptr || size == 0) return;
    size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void Choose(HWND dialog, OpenState& state, const std::string& path) {
    OPENFILENAME& ofn = *state.ofn;
    std::string chosen = Lower(path);
    auto [folder, name] = Split(chosen);
    CopyOut(ofn.lpstrFile, ofn.nMaxFile, chosen);
    CopyOut(ofn.lpstrFileTitle, ofn.nMaxFileTitle, name);
    ofn.nFileOffset = static_cast<UINT>(chosen.size() - name.size());
    size_t dot = name.find_last_of('.');
    ofn.nFileExtension =
        static_cast<UINT>(dot == std::string::npos ? chosen.size() : ofn.nFileOffset + dot + 1);
    int filter = static_cast<int16_t>(SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0));
    if (filter >= 0) ofn.nFilterIndex = static_cast<DWORD>(filter + 1);
    if (!(ofn.Flags & OFN_HIDEREADONLY) && SendDlgItemMessage(dialog, chx1, BM_GETCHECK, 0, 0) != 0)
        ofn.Flags |= OFN_READONLY;
    else
        ofn.Flags &= ~static_cast<DWORD>(OFN_READONLY);
    // Windows leaves the current directory where the user went, unless asked not to.
    if (!(ofn.Flags & OFN_NOCHANGEDIR)) {
        unsigned drives = 0;
        _dos_setdrive(
            static_cast<unsigned>(std::toupper(static_cast<unsigned char>(folder[0])) - '@'),
            &drives);
        _chdir(Upper(folder).c_str());
    }
    EndDialog(dialog, 1);
}

// OK, Enter, or a double click on a file: what the name field says is carried out.
void Confirm(HWND dialog, OpenState& state) {
    HWND focus = GetFocus();
    if (focus == GetDlgItem(dialog, lst2)) {
        int line = static_cast<int16_t>(SendMessage(focus, LB_GETCURSEL, 0, 0));
        std::string folder = FolderOfLine(focus, state.directory, line);
        if (!folder.empty()) Enter(dialog, state, folder);
        return;
    }
    char typed[260] = "";
    GetDlgItemText(dialog, edt1, typed, sizeof typed);
    std::string text = typed;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    if (text.empty()) return;
    std::string whole = Normalise(Complete(state.directory, Upper(text)));
    if (HasWildcard(text)) {
        // A pattern filters the files, in the folder it names when it names one.
        auto [folder, pattern] = Split(whole);
        if (!folder.empty() && Normalise(folder) != state.directory &&
            !Enter(dialog, state, folder)) {
            Refuse(dialog, text, "Path not found.\nPlease verify the correct path was given.");
            return;
        }
        state.pattern = Lower(pattern);
        FillFiles(dialog, state);
        ShowPattern(dialog, state);
        return;
    }
    if (IsDirectory(whole)) {
        Enter(dialog, state, whole);
        ShowPattern(dialog, state);
        return;
    }
    auto [folder, name] = Split(whole);
    if (!IsDirectory(folder)) {
        Refuse(dialog, text, "Path not found.\nPlease verify the correct path was given.");
        return;
    }
    if ((state.ofn->Flags & OFN_FILEMUSTEXIST) && !IsFile(whole)) {
        Refuse(dialog, text, "File not found.\nPlease verify the correct filename was given.");
        return;
    }
    Choose(dialog, state, whole);
}

void InitDialog(HWND dialog, OpenState& state) {
    OPENFILENAME& ofn = *state.ofn;
    if (ofn.lpstrTitle != nullptr) SetWindowText(dialog, ofn.lpstrTitle);
    if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
    if (!(ofn.Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dialog, psh15), SW_HIDE);
    SendDlgItemMessage(dialog, chx1, BM_SETCHECK, (ofn.Flags & OFN_READONLY) ? 1 : 0, 0);

    HWND types = GetDlgItem(dialog, cmb1);
    for (const auto& [description, pattern] : state.filters)
        SendMessage(types, CB_ADDSTRING, 0, POINTER_LPARAM(description.c_str()));
    int index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= state.filters.size()
                    ? static_cast<int>(ofn.nFilterIndex) - 1
                    : 0;
    if (!state.filters.empty()) {
        SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        state.pattern = Lower(state.filters[static_cast<size_t>(index)].second);
    }

    std::string current = Upper(CurrentDirectory(0));
    std::string initial = ofn.lpstrInitialDir != nullptr ? Upper(ofn.lpstrInitialDir) : "";
    std::string start = initial.empty() ? std::string() : Normalise(Complete(current, initial));
    state.directory = !start.empty() && IsDirectory(start) ? start : current;

    std::string name = ofn.lpstrFile != nullptr ? std::string(ofn.lpstrFile) : "";
    HWND edit = GetDlgItem(dialog, edt1);
    SendMessage(edit, EM_LIMITTEXT, 127, 0);
    Refill(dialog, state);
    if (!name.empty() && HasWildcard(name)) {
        state.pattern = Lower(name);
        FillFiles(dialog, state);
        ShowPattern(dialog, state);
    } else if (!name.empty()) {
        SetWindowText(edit, Lower(name).c_str());
    } else {
        ShowPattern(dialog, state);
    }
}

BOOL CALLBACK OpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(dialog, DWL_USER, lParam);
        InitDialog(dialog, StateOf(dialog));
        return TRUE;
    case WM_MEASUREITEM:
        if (wParam != lst2) return FALSE;
        MeasureFolderLine(*LPARAM_POINTER(MEASUREITEMSTRUCT, lParam));
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != lst2) return FALSE;
        DrawFolderLine(*LPARAM_POINTER(DRAWITEMSTRUCT, lParam));
        return TRUE;
    case WM_COMMAND: {
        OpenState& state = StateOf(dialog);
        WORD code = HIWORD(lParam);
        switch (wParam) {
        case IDOK: Confirm(dialog, state); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case lst1:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                HWND files = GetDlgItem(dialog, lst1);
                int line = static_cast<int16_t>(SendMessage(files, LB_GETCURSEL, 0, 0));
                char text[144] = "";
                if (line >= 0)
                    SendMessage(files, LB_GETTEXT, static_cast<WPARAM>(line), POINTER_LPARAM(text));
                SetDlgItemText(dialog, edt1, text);
                if (code == LBN_DBLCLK) Confirm(dialog, state);
            }
            return TRUE;
        case lst2:
            if (code == LBN_DBLCLK) Confirm(dialog, state);
            return TRUE;
        case cmb1:
            if (code == CBN_SELCHANGE) {
                int index =
                    static_cast<int16_t>(SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0));
                if (index >= 0 && static_cast<size_t>(index) < state.filters.size()) {
                    state.pattern = Lower(state.filters[static_cast<size_t>(index)].second);
                    FillFiles(dialog, state);
                    ShowPattern(dialog, state);
                }
            }
            return TRUE;
        case cmb2:
            if (code == CBN_SELCHANGE) {
                char text[8] = "";
                int index =
                    static_cast<int16_t>(SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0));
                if (index >= 0)
                    SendDlgItemMessage(dialog, cmb2, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                       POINTER_LPARAM(text));
                std::string there =
                    text[0] != '\0'
                        ? CurrentDirectory(std::toupper(static_cast<unsigned char>(text[0])) - '@')
                        : "";
                if (there.empty() || !Enter(dialog, state, there)) FillDrives(dialog, state);
            }
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

} // namespace

void SetExtendedError(DWORD error) {
    ExtendedError() = error;
}

} // namespace win16::commdlg

using namespace win16::commdlg;

BOOL WINAPI GetOpenFileName(OPENFILENAME FAR* ofn) {
    SetExtendedError(0);
    if (ofn == nullptr) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAME)) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // FIXME: hooks, custom templates and several files at once are not offered.
    if (ofn->Flags &
        (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT)) {
        SetExtendedError(ofn->Flags & OFN_ENABLEHOOK ? CDERR_NOHOOK : CDERR_NOTEMPLATE);
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    OpenState state;
    state.ofn = ofn;
    state.filters = ParseFilters(ofn->lpstrFilter);
    int result = DialogBoxParam(CommDlgInstance(), "FILEOPENORD", ofn->hwndOwner, OpenDialogProc,
                                POINTER_LPARAM(&state));
    if (result < 0) {
        SetExtendedError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return result == 1 ? TRUE : FALSE;
}

DWORD WINAPI CommDlgExtendedError(void) {
    return ExtendedError();
}
