// The main window in the desktop's tray and its notifications: with TrayIcon, a minimised window
// shows as a tray icon (the class icon, the title as its tip) instead of as a desktop icon; with
// Notify, new mail also shows a notification of its own, listing the newest senders and
// subjects.
#pragma once

#include <windows.h>

// The callback message of both icons.
#define WM_TRAYICON (WM_USER + 4)
// The window, minimised into the tray, leaves the desktop. Posted, since a minimising that
// brings the tray icon shows the window as it ends.
#define WM_TRAYHIDE (WM_USER + 5)

// The tray icon, and the hidden icon that carries the notifications, so that they show whether
// or not the tray icon does.
enum { TrayIconId = 1, NotifyIconId = 2 };

extern WORD TrayIconShown;   // the tray icon is in the tray (and the window hidden)
extern WORD TrayRefused;     // no tray took the icon: the window is on the desktop till one comes
extern WORD NotifyIconAdded; // the notifications' icon has been added

// Brings the tray icon in line with the window: there while the window is minimised and its icon
// would show, with the class icon and the title; gone otherwise. Every placement, title and icon
// change of the main window ends with it.
void SyncTrayIcon();
// New mail under Notify: "Postlet: N waiting" with up to five of the newest senders and
// subjects, replacing the one before.
void ShowMailNotification();
// The mail display went: a notification still shown goes too.
void HideMailNotification();
// WM_TRAYICON: a click on the tray icon restores the window as a double-click on the desktop icon
// does, a right-click opens the system menu; a click on the notification does what a
// double-click on the window does.
void OnTrayIcon(HWND window, WPARAM id, LPARAM message);
// The message every top-level window gets when the desktop's tray starts or goes away.
BOOL IsTaskbarCreated(UINT message);
// That message: the tray icon is handed over again, into the tray that came, or, where none
// takes it, the window comes back to the desktop minimised.
void OnTaskbarCreated();
// WM_TRAYHIDE: hides the window while it is minimised into the tray.
void HideIntoTray();
// Takes both icons away (the window's destruction).
void RemoveTrayIcons();
