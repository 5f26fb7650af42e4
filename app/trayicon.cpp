// The tray icon follows the desktop icon it stands in for: it exists exactly while the minimised
// window would show its icon (so HideIcon hides it while no mail is shown), it shows the class
// icon that the mail state sets, and its tip is the window's title. The window itself stays
// hidden meanwhile, still minimised, so that every placement of the program works as before.
#include "app/trayicon.h"

#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "paths/reader.h"

#include <shellapi.h>

#include <cstdio>

WORD TrayIconShown = 0;
WORD TrayRefused = 0;
WORD NotifyIconAdded = 0;

namespace {

// What the tray shows now, so that only a change is handed on.
HICON TrayShownIcon = 0;
char TrayShownTip[64] = "";

NOTIFYICONDATA IconData(UINT id, UINT flags) {
    NOTIFYICONDATA data = {};
    data.cbSize = sizeof data;
    data.hWnd = MainWindow;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = WM_TRAYICON;
    return data;
}

BOOL TrayWanted() {
    if (!Settings.TrayIcon || MainWindow == 0 || !IsIconic(MainWindow)) return FALSE;
    BOOL noMailShown = !MailPresent || DisplayState == MailCleared;
    return !(Settings.HideIcon && noMailShown);
}

// Appends `text` to the line, never past `capacity` characters.
void Append(LPSTR line, int capacity, LPCSTR text) {
    int length = lstrlen(line);
    while (*text != '\0' && length < capacity) line[length++] = *text++;
    line[length] = '\0';
}

// Five lines of 50 characters and their line breaks fill the balloon's 255.
const int NotifyLines = 5;
const int NotifyLineLength = 50;

void NotificationText(LPSTR text, int size) {
    text[0] = '\0';
    int lines = HeaderList.count < NotifyLines ? HeaderList.count : NotifyLines;
    for (int n = 0; n < lines; ++n) {
        // The list is sorted oldest first, unless ReverseSort turned it round.
        int index = Settings.ReverseSort ? n : HeaderList.count - 1 - n;
        const HeaderEntry& entry = HeaderList.shown[index];
        char line[NotifyLineLength + 1] = "";
        Append(line, NotifyLineLength, entry.from);
        Append(line, NotifyLineLength, ": ");
        Append(line, NotifyLineLength, entry.subject);
        if (n > 0) Append(text, size - 1, "\n");
        Append(text, size - 1, line);
    }
    if (text[0] == '\0') Append(text, size - 1, "New mail has arrived.");
}

// No tray shows the icon: the window stays minimised on the desktop, as without TrayIcon.
void StayOnDesktop() {
    if (!IsIconic(MainWindow) || IsWindowVisible(MainWindow)) return;
    ++Placing;
    ShowWindow(MainWindow, SW_SHOWMINNOACTIVE);
    if (Placing > 0) --Placing;
}

} // namespace

void SyncTrayIcon() {
    if (MainWindow == 0) return;
    if (!TrayWanted()) {
        // The next minimising asks the tray again.
        TrayRefused = 0;
        if (TrayIconShown) {
            NOTIFYICONDATA data = IconData(TrayIconId, 0);
            Shell_NotifyIcon(NIM_DELETE, &data);
            TrayIconShown = 0;
        }
        return;
    }
    HICON icon = GetClassWord(MainWindow, GCW_HICON);
    char tip[64];
    GetWindowText(MainWindow, tip, sizeof tip);
    if (TrayIconShown && icon == TrayShownIcon && lstrcmp(tip, TrayShownTip) == 0) return;
    // Asked again only once a tray announces itself.
    if (TrayRefused) return;
    NOTIFYICONDATA data = IconData(TrayIconId, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    data.hIcon = icon;
    lstrcpyn(data.szTip, tip, sizeof data.szTip);
    // An icon whose tray went is no longer there to change, and is added again.
    BOOL shown = TrayIconShown && Shell_NotifyIcon(NIM_MODIFY, &data);
    if (!shown) shown = Shell_NotifyIcon(NIM_ADD, &data);
    if (!shown) {
        // A desktop without a tray leaves the desktop icon in its place.
        TrayIconShown = 0;
        TrayRefused = 1;
        StayOnDesktop();
        return;
    }
    TrayIconShown = 1;
    TrayShownIcon = icon;
    lstrcpyn(TrayShownTip, tip, sizeof TrayShownTip);
    // The tray icon stands in for the desktop icon, which the hidden window no longer shows.
    if (IsWindowVisible(MainWindow)) PostMessage(MainWindow, WM_TRAYHIDE, 0, 0);
}

BOOL IsTaskbarCreated(UINT message) {
    static UINT taskbarCreated = RegisterWindowMessage("TaskbarCreated");
    return taskbarCreated != 0 && message == taskbarCreated;
}

void OnTaskbarCreated() {
    // What the tray showed may be gone: the icon is handed over in full again.
    TrayRefused = 0;
    TrayShownIcon = 0;
    SyncTrayIcon();
}

void HideIntoTray() {
    if (!TrayIconShown || !IsIconic(MainWindow) || !IsWindowVisible(MainWindow)) return;
    ++Placing;
    ShowWindow(MainWindow, SW_HIDE);
    if (Placing > 0) --Placing;
}

void ShowMailNotification() {
    if (!Settings.Notify || MainWindow == 0) return;
    NOTIFYICONDATA data = IconData(NotifyIconId, NIF_MESSAGE | NIF_ICON | NIF_STATE | NIF_INFO);
    data.hIcon = MailIcon;
    data.dwState = NIS_HIDDEN;
    data.dwStateMask = NIS_HIDDEN;
    std::snprintf(data.szInfoTitle, sizeof data.szInfoTitle, "Postlet: %d waiting",
                  HeaderList.total);
    NotificationText(data.szInfo, sizeof data.szInfo);
    data.dwInfoFlags = NIIF_INFO;
    if (Shell_NotifyIcon(NotifyIconAdded ? NIM_MODIFY : NIM_ADD, &data)) NotifyIconAdded = 1;
}

void HideMailNotification() {
    if (!NotifyIconAdded) return;
    NOTIFYICONDATA data = IconData(NotifyIconId, NIF_INFO);
    Shell_NotifyIcon(NIM_MODIFY, &data);
}

void OnTrayIcon(HWND window, WPARAM id, LPARAM message) {
    if (message == NIN_BALLOONUSERCLICK) {
        StopAlarm();
        StartMailReader();
        return;
    }
    if (id != TrayIconId) return;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // SC_RESTORE also ends the alarm.
        SendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case WM_RBUTTONDOWN: {
        StopAlarm();
        POINT at;
        GetCursorPos(&at);
        // The chosen command comes back as WM_COMMAND, which the window takes as the system
        // command it is.
        TrackPopupMenu(GetSystemMenu(window, FALSE), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                       window, nullptr);
        break;
    }
    case WM_MBUTTONDOWN: StopAlarm(); break;
    default: break;
    }
}

void RemoveTrayIcons() {
    NOTIFYICONDATA data = IconData(TrayIconId, 0);
    if (TrayIconShown) Shell_NotifyIcon(NIM_DELETE, &data);
    data.uID = NotifyIconId;
    if (NotifyIconAdded) Shell_NotifyIcon(NIM_DELETE, &data);
    TrayIconShown = 0;
    TrayRefused = 0;
    NotifyIconAdded = 0;
    TrayShownIcon = 0;
    TrayShownTip[0] = '\0';
}
