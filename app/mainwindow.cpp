// The main window's procedure. It records the geometry the user gives the window (never the
// program's own placements, which Placing guards), keeps the title, hides the minimized window
// while no mail is shown, turns the system-menu commands into their actions, defers a close that
// comes while a poll is busy, and takes every sign of the user's attention as the end of the
// alarm. Painting and scrolling are the header view's.
#include "app/mainwindow.h"

#include "app/allocbuffers.h"
#include "app/configfile.h"
#include "app/headerview.h"
#include "app/mailstate.h"
#include "app/pollwait.h"
#include "app/trayicon.h"
#include "app/winmain.h"
#include "common/geometry.h"
#include "common/pollstate.h"
#include "dialogs/about.h"
#include "dialogs/setup.h"
#include "mail/headerlist.h"
#include "net/transport.h"
#include "paths/reader.h"
#include "sound/wavbase.h"
#include "sources/mapi.h"
#include "sources/netware.h"
#include "sources/vim.h"

#include <cstdio>

WINDOWPLACEMENT Placement = {22, 0, 0, {0, 0}, {0, 0}, {0, 0, 0, 0}};
int16_t Placing = 0;
WORD Minimized = 0;
WORD Maximized = 0;
WORD IconHovered = 0;
WORD SavePositionsOnExit = 0;
DLGPROCFN AboutThunk = nullptr;
DLGPROCFN SetupThunk = nullptr;

namespace {

// The title holds 45 characters; a longer caption is cut there.
char Title[46];

const char* const SourceNames[] = {"",           "PMail", "MS Mail", "MS Exchange",
                                   "Lotus Mail", "POP3",  "IMAP4"};

// Appends `text` to the title, cut at its capacity.
void AppendTitle(int& length, LPCSTR text, int count) {
    for (int i = 0; i < count && length < static_cast<int>(sizeof Title) - 1; ++i)
        Title[length++] = text[i];
    Title[length] = '\0';
}

void RepaintNow() {
    InvalidateRect(MainWindow, nullptr, TRUE);
    UpdateWindow(MainWindow);
}

BOOL NoMailShown() {
    return !MailPresent || DisplayState == MailCleared;
}

// The window rectangle of the view in use, its size and the window's position, as the user left
// them. The size is taken from the rectangle exactly as the platform reports it, right - left + 1,
// which is one more than the outer size.
void RecordGeometry(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    SIZE16 size = {StoredLength(r.right - r.left), StoredLength(r.bottom - r.top)};
    if (HeaderViewActive()) {
        HeaderRect = r;
        Settings.HeaderSize = size;
    } else {
        NoHeaderRect = r;
        Settings.NoHeaderSize = size;
    }
    Settings.Position.x = r.left;
    Settings.Position.y = r.top;
}

BOOL InNormalState(HWND window) {
    return !Minimized && !Maximized && !IsIconic(window) && !IsZoomed(window);
}

void RecordIconPosition(int x, int y) {
    Settings.IconPosition.x = static_cast<int16_t>(x);
    Settings.IconPosition.y = static_cast<int16_t>(y);
    Placement.flags = WPF_SETMINPOSITION;
    Placement.ptMinPosition.x = Settings.IconPosition.x;
    Placement.ptMinPosition.y = Settings.IconPosition.y;
}

BOOL OnCreate(HWND window) {
    PollWaitThunk = MakeProcInstance(POLLWAITDLGPROC, ProgramInstance);
    AboutThunk = MakeProcInstance(ABOUTDLGPROC, ProgramInstance);
    SetupThunk = MakeProcInstance(SETUPDLGPROC, ProgramInstance);
    ActivateWindowThunk = MakeProcInstance(ACTIVATEWINDOWPROC, ProgramInstance);
    EntryGap = static_cast<int16_t>(2 * LineHeight);
    TextWidth = static_cast<int16_t>(51 * CharWidth);
    RedBrush = CreateSolidBrush(RGB(255, 0, 0));
    GreenBrush = CreateSolidBrush(RGB(0, 255, 0));
    BlueBrush = CreateSolidBrush(RGB(0, 0, 255));
    SetupChanged = 0;
    // An incomplete configuration is set up before the program goes on; without the F1 hook, as
    // nothing else is open yet that could answer it.
    if (SetupRequired || (Settings.MessageSource == SourceDiskFile && Settings.MailFile[0] == 0)) {
        // What Setup applies reaches the window before CreateWindow has answered its handle.
        MainWindow = window;
        // Cancelled: the creation fails, and the entry point frees the buffers and graphics and
        // ends the program with exit code 1.
        if (DialogBox(ProgramInstance, "SetupBox", window, SetupThunk) <= 0) return FALSE;
    }
    SetupRequired = 0;
    SavePositionsOnExit = 1;
    return TRUE;
}

void OnDestroy(HWND window) {
    RemoveTrayIcons();
    if ((Settings.MessageSource == SourcePop3 || Settings.MessageSource == SourceImap4) && NetBusy)
        AbortNetPoll();
    if (Settings.MessageSource == SourceMSMail || Settings.MessageSource == SourceWindowsMessaging)
        EndMapi();
    if (Settings.MessageSource == SourceVim) EndVim();
    KillTimer(window, PollTimer);
    DeleteObject(RedBrush);
    DeleteObject(GreenBrush);
    DeleteObject(BlueBrush);
    RedBrush = GreenBrush = BlueBrush = 0;
    // The reader goes on running; only the watch ends.
    if (ReaderWatched && !ReaderTaskPolled) NotifyUnRegister(0);
    FreeProcInstance(PollWaitThunk);
    FreeProcInstance(AboutThunk);
    FreeProcInstance(SetupThunk);
    PollWaitThunk = AboutThunk = SetupThunk = nullptr;
    FreeProcInstance(ActivateWindowThunk);
    ActivateWindowThunk = nullptr;
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    HBRUSH previous = SetClassWord(window, GCW_HBRBACKGROUND, white);
    if (previous != white) DeleteObject(previous);
    if (SavePositionsOnExit) SavePositions();
    WinHelp(window, HelpFile, HELP_QUIT, 0);
    FreeBuffers();
    FreeWAVBase();
    FreeNetWareLibrary();
    FreeMapiLibrary();
    FreeVimLibrary();
    FreeWinSockLibrary();
    PostQuitMessage(0);
}

void OnMove(HWND window, LPARAM lParam) {
    if (Minimized && IsIconic(window)) {
        RecordIconPosition(static_cast<int16_t>(LOWORD(lParam)),
                           static_cast<int16_t>(HIWORD(lParam)));
        PlaceWindow(SW_SHOWNA);
    } else if (InNormalState(window)) {
        RecordGeometry(window);
    }
}

void OnSize(HWND window, WPARAM wParam) {
    IconHovered = 0;
    switch (wParam) {
    case SIZE_RESTORED:
        if (Placing == 0 && InNormalState(window)) RecordGeometry(window);
        if (HeaderViewActive())
            SetLongTitle();
        else
            SetShortTitle();
        Minimized = 0;
        Maximized = 0;
        break;
    case SIZE_MINIMIZED: {
        RECT r;
        GetWindowRect(window, &r);
        RecordIconPosition(r.left, r.top);
        if (Settings.HideIcon && NoMailShown())
            HideWindowIcon();
        else
            ShowWindowIcon();
        Minimized = 1;
        Maximized = 0;
        break;
    }
    case SIZE_MAXIMIZED:
        SetLongTitle();
        Minimized = 0;
        Maximized = 1;
        break;
    default: break;
    }
    if (!IsIconic(window) && !HeaderViewActive()) {
        SetScrollRange(window, SB_VERT, 0, 0, TRUE);
        SetScrollRange(window, SB_HORZ, 0, 0, TRUE);
    }
}

LRESULT OnIconEraseBackground(HWND window, WPARAM wParam, LPARAM lParam) {
    if (Settings.HideIcon && !IconHovered && NoMailShown()) {
        PlaceWindow(SW_HIDE);
        return 0;
    }
    if (GetClassWord(window, GCW_HICON) == MailIcon) {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH brush = CreateSolidBrush(Settings.ColorList[ColorMailBack]);
        FillRect(static_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        return 0;
    }
    return DefWindowProc(window, WM_ICONERASEBKGND, wParam, lParam);
}

void Help(HWND window) {
    StopAlarm();
    WinHelp(window, HelpFile, HELP_CONTENTS, 0);
}

LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == SC_RESTORE) {
        StopAlarm();
        PlaceWindow(SW_RESTORE);
        return 0;
    }
    switch (wParam) {
    case CmdPollNow: PollCountdown = 0; return 0;
    case CmdSetup:
        StopAlarm();
        DialogBoxWithHelpKey("SetupBox", window, SetupThunk);
        return 0;
    case CmdAbout:
        StopAlarm();
        DialogBox(ProgramInstance, "AboutBox", window, AboutThunk);
        return 0;
    case CmdClear: ShowNoMail(FALSE); return 0;
    case CmdShow:
        if (MailStamp > 0) {
            MailPresent = 1;
            ShowMail(FALSE, HeaderList.count == 0);
        }
        return 0;
    case CmdHelp: Help(window); return 0;
    default: return DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
    }
}

BOOL IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
}

} // namespace

BOOL HeaderViewActive() {
    return Settings.ShowHeaders && DisplayState == MailShown && MailPresent;
}

LRESULT CALLBACK WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window) ? 0 : -1;
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_CLOSE:
        if (PollBusy()) {
            // The window closes on the first tick after the poll; a close overrides any other
            // request that waits.
            if (PollWaitDialog == 0) OpenPollWait();
            DeferredRequest = RequestClose;
            return 0;
        }
        break;
    case WM_ENDSESSION:
        if (wParam) {
            if (ReaderWatched && !ReaderTaskPolled) NotifyUnRegister(0);
            if (SavePositionsOnExit) SavePositions();
            if ((Settings.MessageSource == SourcePop3 || Settings.MessageSource == SourceImap4) &&
                NetBusy)
                AbortNetPoll();
        }
        return 0;
    case WM_MOVE:
        if (Placing > 0) break;
        OnMove(window, lParam);
        return 0;
    case WM_SIZE: OnSize(window, wParam); return 0;
    case WM_PAINT: PaintMainWindow(window); return 0;
    case WM_VSCROLL: StopAlarm(); return VerticalScroll(window, wParam, lParam);
    case WM_HSCROLL: StopAlarm(); return HorizontalScroll(window, wParam, lParam);
    case WM_ICONERASEBKGND: return OnIconEraseBackground(window, wParam, lParam);
    case WM_NCACTIVATE:
        // While the PollWait dialog is open the main window's caption is not drawn active.
        if (PollWaitDialog != 0 && wParam) return 1;
        break;
    case WM_SETCURSOR:
        if (IsIconic(window) && IsButtonDown(HIWORD(lParam))) StopAlarm();
        break;
    case WM_INITMENU: StopAlarm(); break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: StopAlarm(); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK: StartMailReader(); break;
    case WM_CHAR:
        if (wParam == ' ') StopAlarm();
        if (wParam == 13) {
            StopAlarm();
            StartMailReader();
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_F1)
            Help(window);
        else
            ScrollKey(window, wParam);
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 && (lParam & (1L << 29)) == 0) {
            Help(window);
            return 0;
        }
        break;
    case WM_SYSCOMMAND: return OnSysCommand(window, wParam, lParam);
    case WM_COMMAND:
        // The window has no menu bar and no controls: a command is one of the system menu's, as
        // the tray icon's right-click opens it.
        if (LOWORD(lParam) == 0) return OnSysCommand(window, wParam, 0);
        break;
    case WM_TRAYICON: OnTrayIcon(window, wParam, lParam); return 0;
    case WM_TRAYHIDE: HideIntoTray(); return 0;
    case WM_USER:
        // The watched mail reader has ended.
        if (wParam == 1) {
            NotifyUnRegister(0);
            ReaderWatched = 0;
            if (Settings.SuspendPoll) PollCountdown = 0;
        }
        return 0;
    case WM_SOCKET_EVENT:
        OnSocketEvent(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
        return 0;
    case WM_HOST_FOUND: OnHostLookupDone(WSAGETASYNCERROR(lParam)); return 0;
    case WM_HOST_READY: OnAddressReady(); return 0;
    default:
        if (IsTaskbarCreated(message)) {
            OnTaskbarCreated();
            return 0;
        }
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void PlaceWindow(int showCommand) {
    ++Placing;
    SIZE16 size = HeaderViewActive() ? Settings.HeaderSize : Settings.NoHeaderSize;
    Placement.rcNormalPosition.left = Settings.Position.x;
    Placement.rcNormalPosition.top = Settings.Position.y;
    Placement.rcNormalPosition.right = static_cast<int16_t>(Settings.Position.x + size.cx - 1);
    Placement.rcNormalPosition.bottom = static_cast<int16_t>(Settings.Position.y + size.cy - 1);
    Placement.showCmd = static_cast<UINT>(showCommand);
    SetWindowPlacement(MainWindow, &Placement);
    // A minimised window may be in the tray instead of on the desktop.
    SyncTrayIcon();
    if (Placing > 0) --Placing;
}

void HideWindowIcon() {
    SetWindowText(MainWindow, " ");
    PlaceWindow(SW_HIDE);
}

void ShowWindowIcon() {
    SetShortTitle();
    PlaceWindow(SW_SHOWNA);
}

void SetShortTitle() {
    SetWindowText(MainWindow, TitleText());
    SyncTrayIcon();
    RepaintNow();
}

void SetLongTitle() {
    char title[64];
    std::snprintf(title, sizeof title, "%s - %s", "Postlet", TitleText());
    SetWindowText(MainWindow, title);
    SyncTrayIcon();
    RepaintNow();
}

LPCSTR TitleText() {
    int length = 0;
    Title[0] = '\0';
    LPCSTR caption = Settings.WindowCaptionExpanded;
    if (caption[0] != '\0') {
        char total[8];
        int totalLength = std::snprintf(total, sizeof total, "%d", HeaderList.total);
        for (LPCSTR p = caption; *p != '\0'; ++p) {
            if (p[0] == '%' && p[1] == 'n') {
                AppendTitle(length, total, totalLength);
                ++p;
            } else {
                AppendTitle(length, p, 1);
            }
        }
    } else if (Settings.MessageSource == SourceDiskFile) {
        LPCSTR name = FileNamePart(Settings.MailFile);
        AppendTitle(length, name, lstrlen(name));
    } else if (Settings.MessageSource < sizeof SourceNames / sizeof SourceNames[0]) {
        LPCSTR name = SourceNames[Settings.MessageSource];
        AppendTitle(length, name, lstrlen(name));
    }
    return Title;
}

LPCSTR FileNamePart(LPCSTR path) {
    LPCSTR part = path;
    for (LPCSTR p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == ':') part = p + 1;
    return part;
}
