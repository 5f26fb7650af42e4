// The open dialog's folder list as Windows 3.1 draws it: the current path as a column of open
// folders, the drive's root at the top and each folder one step further in than its parent, and
// below them the folders the current one holds, closed, one step further in again. Each line
// keeps its depth and whether it is an open folder in its item data; the pictures are drawn here
// pixel by pixel, from the small pictures below.
#include "commdlg/commdlg_internal.h"

#include <dos.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace win16::commdlg {
namespace {

constexpr int kPictureWidth = 16;
constexpr int kPictureHeight = 11;
constexpr int kIndent = 8; // a folder stands this far in from its parent
constexpr int kMargin = 2;

// k: outline, w: the lit edge, y: the folder's yellow, '.': the line's own background.
using Picture = std::array<const char*, kPictureHeight>;
constexpr Picture kClosedFolder = {
    "..kkkk..........", ".kwwwwk.........", "kkkkkkkkkkkkkk..", "kwwwwwwwwwwwyk..",
    "kwyyyyyyyyyyyk..", "kwyyyyyyyyyyyk..", "kwyyyyyyyyyyyk..", "kwyyyyyyyyyyyk..",
    "kwyyyyyyyyyyyk..", "kyyyyyyyyyyyyk..", "kkkkkkkkkkkkkk..",
};
// The same folder with its front leaf let down towards the viewer.
constexpr Picture kOpenFolder = {
    "..kkkk..........", ".kwwwwk.........", "kwyyyykkkkkkkk..", "kwyyyyyyyyyyyk..",
    "kwykkkkkkkkkkkkk", "kykwwwwwwwwwwwk.", "kkwyyyyyyyyyyyk.", "kkwyyyyyyyyyyk..",
    "kwyyyyyyyyyyyk..", "kwyyyyyyyyyyk...", "kkkkkkkkkkkkk...",
};

DWORD LineData(int depth, bool open) {
    return MAKELONG(static_cast<WORD>(depth), open ? 1 : 0);
}

// "Q:\MAIL\IN" as its steps: "Q:\", "MAIL", "IN".
std::vector<std::string> Steps(const std::string& directory) {
    std::vector<std::string> steps{directory.substr(0, 3)};
    size_t at = 3;
    while (at < directory.size()) {
        size_t end = directory.find('\\', at);
        if (end == std::string::npos) end = directory.size();
        if (end > at) steps.push_back(directory.substr(at, end - at));
        at = end + 1;
    }
    return steps;
}

// The folders that `directory` holds, in the list's order; hidden ones are not shown.
std::vector<std::string> FoldersIn(const std::string& directory) {
    std::string pattern = directory.back() == '\\' ? directory + "*.*" : directory + "\\*.*";
    std::vector<std::string> names;
    find_t found{};
    for (unsigned result = _dos_findfirst(pattern.c_str(), _A_SUBDIR, &found); result == 0;
         result = _dos_findnext(&found)) {
        std::string name = found.name;
        if ((found.attrib & _A_SUBDIR) && name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return lstrcmpi(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

void DrawPicture(HDC dc, int x, int y, const Picture& picture) {
    for (int row = 0; row < kPictureHeight; ++row)
        for (int column = 0; column < kPictureWidth; ++column) {
            COLORREF color = 0;
            switch (picture[static_cast<size_t>(row)][column]) {
            case 'k': color = RGB(0, 0, 0); break;
            case 'w': color = RGB(255, 255, 255); break;
            case 'y': color = RGB(255, 255, 0); break;
            default: continue;
            }
            SetPixel(dc, x + column, y + row, color);
        }
}

} // namespace

void FillFolderList(HWND list, const std::string& directory) {
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> steps = Steps(directory);
    auto add = [list](const std::string& text, DWORD data) {
        LRESULT line = SendMessage(list, LB_ADDSTRING, 0, POINTER_LPARAM(Lower(text).c_str()));
        if (line >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), data);
    };
    for (size_t i = 0; i < steps.size(); ++i) add(steps[i], LineData(static_cast<int>(i), true));
    for (const std::string& name : FoldersIn(directory))
        add(name, LineData(static_cast<int>(steps.size()), false));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

std::string FolderOfLine(HWND list, const std::string& directory, int line) {
    if (line < 0) return "";
    LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    if (data == LB_ERR) return "";
    auto depth = static_cast<size_t>(LOWORD(data));
    std::vector<std::string> steps = Steps(directory);
    if (HIWORD(data) != 0) {
        // An open folder of the path: the path up to it.
        std::string path = steps[0];
        for (size_t i = 1; i <= depth && i < steps.size(); ++i)
            path += (i > 1 ? "\\" : "") + steps[i];
        return path;
    }
    char name[144] = "";
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    if (length <= 0 || length >= static_cast<LRESULT>(sizeof name)) return "";
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(line), POINTER_LPARAM(name));
    return directory.back() == '\\' ? directory + Upper(name) : directory + "\\" + Upper(name);
}

void MeasureFolderLine(MEASUREITEMSTRUCT& item) {
    item.itemHeight = std::max<UINT>(item.itemHeight, kPictureHeight + 2);
}

void DrawFolderLine(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    if (item.itemAction == ODA_FOCUS) {
        DrawFocusRect(dc, &r);
        return;
    }
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(dc, &r, back);
    DeleteObject(back);
    if (static_cast<int16_t>(item.itemID) < 0) return; // an empty list's focus line
    int depth = LOWORD(item.itemData);
    bool open = HIWORD(item.itemData) != 0;
    int x = r.left + kMargin + depth * kIndent;
    int height = r.bottom - r.top;
    DrawPicture(dc, x, r.top + (height - kPictureHeight) / 2, open ? kOpenFolder : kClosedFolder);
    char text[144] = "";
    LRESULT length = SendMessage(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
    if (length > 0 && length < static_cast<LRESULT>(sizeof text))
        SendMessage(item.hwndItem, LB_GETTEXT, item.itemID, POINTER_LPARAM(text));
    COLORREF oldText =
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    auto font = static_cast<HFONT>(SendMessage(item.hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font != 0 ? SelectObject(dc, font) : 0;
    RECT place = r;
    place.left = x + kPictureWidth + kMargin;
    DrawText(dc, text, -1, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    if (oldFont != 0) SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

} // namespace win16::commdlg
