// SHELL's notification area, as later Windows gave it to programs: an icon of the program's own
// in the desktop's tray, with a tip, a callback message for the mouse, and balloons. An
// extension to the Windows 3.1 surface; the structure is laid out as Windows 95 and later define
// it, in this layer's types, and the numeric values are the documented ones.
#pragma once

#include <windows.h>

#include <cstddef>

// Shell_NotifyIcon's requests.
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

// Which members of NOTIFYICONDATA a request gives.
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010

// The icon's state (dwState, dwStateMask). A hidden icon stays out of the tray, and its balloons
// still show: a program that only tells of events keeps one so.
#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

// The balloon's icon (dwInfoFlags).
#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NIIF_USER 0x00000004

// What the callback message's lParam carries besides the mouse messages (WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP):
// the user clicked the icon's balloon.
#define NIN_BALLOONUSERCLICK (WM_USER + 5)

typedef struct tagNOTIFYICONDATA {
    DWORD cbSize;          // sizeof(NOTIFYICONDATA), or NOTIFYICONDATA_V1_SIZE
    HWND hWnd;             // the window that owns the icon and receives its callback message
    UINT uID;              // the icon's number among that window's icons; the callback's wParam
    UINT uFlags;           // NIF_*
    UINT uCallbackMessage; // NIF_MESSAGE: posted with wParam uID and lParam the mouse message
    HICON hIcon;           // NIF_ICON
    char szTip[128];       // NIF_TIP: 63 characters in the Windows 95 form, 127 in this one
    DWORD dwState;         // NIF_STATE (kept, not shown)
    DWORD dwStateMask;
    char szInfo[256]; // NIF_INFO: the balloon's text; empty takes the balloon away
    union {
        UINT uTimeout; // how long the balloon stays, in milliseconds (the desktop decides)
        UINT uVersion;
    };
    char szInfoTitle[64]; // NIF_INFO: the balloon's title
    DWORD dwInfoFlags;    // NIF_INFO: NIIF_*
} NOTIFYICONDATA, FAR *PNOTIFYICONDATA, FAR *LPNOTIFYICONDATA;

// The Windows 95 form ends after a 64-character tip and has no balloon.
#define NOTIFYICONDATA_V1_SIZE (offsetof(NOTIFYICONDATA, szTip) + 64)

// Adds, changes or removes the icon (hWnd, uID). FALSE for a request that cannot be done: no
// data, a size of neither form, no such window, an icon added twice, or one changed or removed
// that was never added. Where the desktop has no tray (or there is no desktop), the icon and its
// balloons are journaled only, and the answer is TRUE all the same.
BOOL WINAPI Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);
