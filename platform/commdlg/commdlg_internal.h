// What COMMDLG's files share: its module instance, under which its dialog templates are
// registered, and the error that CommDlgExtendedError answers.
#pragma once

#include <windows.h>

#include <cctype>
#include <string>

namespace win16::commdlg {

// Odd, so that it never equals a library handle (the kernel hands out even numbers), and other
// than the program's instance.
constexpr HINSTANCE kCommDlgInstance = 0x0109;

// COMMDLG's instance, with its templates registered on the first call.
HINSTANCE CommDlgInstance();

// The error of the last common dialog call, 0 after a success or a cancel.
void SetExtendedError(DWORD error);

// DOS names as the dialog keeps them (upper case) and as it shows them (lower case).
inline std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
inline std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The open dialog's folder list (owner-drawn, with its strings): the folders of the path of
// `directory` ("C:\MAIL" or "C:\"), open, then the folders in it, closed.
void FillFolderList(HWND list, const std::string& directory);
// The folder that a line of the list stands for, or "" for none.
std::string FolderOfLine(HWND list, const std::string& directory, int line);
// The list's answers to WM_MEASUREITEM and WM_DRAWITEM: a line fits a folder's picture, and shows
// it at its depth with the folder's name.
void MeasureFolderLine(MEASUREITEMSTRUCT& item);
void DrawFolderLine(const DRAWITEMSTRUCT& item);

} // namespace win16::commdlg
