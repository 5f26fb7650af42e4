// The program's entry point: checks the platform, allocates the fixed buffers, loads icons and
// pictures, registers the window class, reads the configuration, creates the main window with its
// system-menu commands and poll timer, polls once and runs the message loop until the window is
// destroyed.
#include <windows.h>

#include "app/allocbuffers.h"
#include "app/configfile.h"
#include "app/harnessdump.h"
#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "app/pictures.h"
#include "app/polldriver.h"
#include "app/pollwait.h"
#include "app/programstate.h"
#include "app/winmain.h"
#include "common/errorbox.h"
#include "common/geometry.h"
#include "paths/reader.h"
#include "sound/wavbase.h"
#include "sources/mapi.h"
#include "sources/vim.h"

#include <win16/harness.h>

#include <cstdio>
#include <cstring>

char ClassName[24] = "";

HBITMAP NoMailBitmap = 0;
HBITMAP MailBitmap = 0;
HBITMAP NoMailPicture = 0;
HBITMAP MailPicture = 0;
HBITMAP CurrentPicture = 0;

int16_t LineHeight = 0;
int16_t CharWidth = 0;

TIMERPROCFN TimerThunk = nullptr;
TIMERPROCFN AlarmThunk = nullptr;

namespace {

// HelpFile is the program file's own path with its file part replaced by "POSTLET.HLP".
void SetHelpFile(HINSTANCE instance) {
    char path[128] = "";
    GetModuleFileName(instance, path, sizeof path);
    char* filePart = std::strrchr(path, '\\');
    filePart = filePart != nullptr ? filePart + 1 : path;
    size_t room = sizeof path - static_cast<size_t>(filePart - path);
    lstrcpyn(filePart, "POSTLET.HLP", static_cast<int>(room));
    lstrcpy(HelpFile, path);
}

// An icon file that the user put where the program runs replaces the built-in icon. ExtractIcon
// answers 1 for a file that is no icon file.
HICON LoadProgramIcon(HINSTANCE instance, LPCSTR file, LPCSTR resource) {
    HICON icon = ExtractIcon(instance, file, 0);
    if (icon == 0 || icon == 1) icon = LoadIcon(instance, resource);
    return icon;
}

void RegisterMainClass(HINSTANCE instance) {
    // Every instance has a class of its own, so that copies with different configuration files
    // run side by side.
    std::snprintf(ClassName, sizeof ClassName, "%s%u", "Postlet", static_cast<unsigned>(instance));
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = WNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = ClassName;
    RegisterClass(&wc);
}

void TakeFontMetrics() {
    HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRIC tm = {};
    GetTextMetrics(display, &tm);
    LineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
    CharWidth = tm.tmAveCharWidth;
    DeleteDC(display);
}

void PreparePictures(HINSTANCE instance) {
    NoMailBitmap = LoadBitmap(instance, "NOMAIL_BMP");
    MailBitmap = LoadBitmap(instance, "MAIL_BMP");
    NoMailPicture = PreparePicture(NoMailBitmap, Settings.ColorList[3]);
    MailPicture = PreparePicture(MailBitmap, Settings.ColorList[4]);
    CurrentPicture = NoMailPicture;
}

// A rectangle whose right and bottom edges are the last pixels inside it.
RECT RectAt(POINT16 position, SIZE16 size) {
    RECT r;
    r.left = position.x;
    r.top = position.y;
    r.right = static_cast<int16_t>(position.x + size.cx - 1);
    r.bottom = static_cast<int16_t>(position.y + size.cy - 1);
    return r;
}

// The stored sizes stand for outer window sizes (one less, see OuterLength); one that is too
// small to be meant becomes the stored form of the outer size that fits the view: the list's
// text with its scroll bar, or the caption's buttons and text.
void SetWindowRectangles() {
    HeaderRect = RectAt(Settings.Position, Settings.HeaderSize);
    NoHeaderRect = RectAt(Settings.Position, Settings.NoHeaderSize);
    int border = GetSystemMetrics(SM_CXBORDER);
    if (Settings.HeaderSize.cx < 20)
        Settings.HeaderSize.cx =
            StoredLength(GetSystemMetrics(SM_CXVSCROLL) + 51 * CharWidth + 2 * border);
    if (Settings.NoHeaderSize.cx < 20) {
        int characters = lstrlen(Settings.WindowCaptionExpanded);
        if (characters < 12) characters = 12;
        Settings.NoHeaderSize.cx =
            StoredLength(3 * GetSystemMetrics(SM_CXSIZE) + CharWidth * characters + 2 * border);
    }
    BITMAP picture = {};
    GetObject(CurrentPicture, sizeof picture, &picture);
    int16_t height = StoredLength(GetSystemMetrics(SM_CYMIN) + picture.bmHeight);
    if (Settings.HeaderSize.cy < 20) Settings.HeaderSize.cy = height;
    if (Settings.NoHeaderSize.cy < 20) Settings.NoHeaderSize.cy = height;
    HeaderRect = RectAt(Settings.Position, Settings.HeaderSize);
    NoHeaderRect = RectAt(Settings.Position, Settings.NoHeaderSize);
}

HWND CreateMainWindow(HINSTANCE instance) {
    // The two lowest class-specific style bits are set too.
    DWORD style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | 3;
    int x = Settings.Position.x != 0 ? Settings.Position.x : CW_USEDEFAULT;
    int y = Settings.Position.y != 0 ? Settings.Position.y : CW_USEDEFAULT;
    // No header list can show before the first poll, so the window has the picture's size.
    return CreateWindow(ClassName, "Postlet", style, x, y, OuterLength(Settings.NoHeaderSize.cx),
                        OuterLength(Settings.NoHeaderSize.cy), 0, 0, instance, nullptr);
}

// FALSE when the user gave up waiting for a free timer.
BOOL SetPollTimer() {
    while (SetTimer(MainWindow, PollTimer, 1000, TimerThunk) == 0) {
        MessageBeep(0);
        if (MessageBox(MainWindow, "Too many timers in use", "Postlet",
                       MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return FALSE;
    }
    return TRUE;
}

void ShowMainWindow(int showCommand) {
    if (Settings.LastIconPosition) {
        Placement.flags = WPF_SETMINPOSITION;
        Placement.ptMinPosition.x = Settings.IconPosition.x;
        Placement.ptMinPosition.y = Settings.IconPosition.y;
        PlaceWindow(showCommand);
    } else {
        ShowWindow(MainWindow, showCommand);
    }
}

} // namespace

void AppendCommands() {
    SystemMenu = GetSystemMenu(MainWindow, FALSE);
    AppendMenu(SystemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(SystemMenu, MF_STRING, CmdPollNow, "&Poll now!");
    AppendMenu(SystemMenu, MF_STRING | MF_GRAYED, CmdClear, "C&lear");
    AppendMenu(SystemMenu, MF_STRING, CmdSetup, "Se&tup...");
    AppendMenu(SystemMenu, MF_STRING, CmdHelp, "&Help...");
    AppendMenu(SystemMenu, MF_STRING, CmdAbout, "&About Postlet...");
}

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    ResetProgramState();
    DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) * 100 + HIBYTE(LOWORD(version)) < 310) {
        ErrorBox("Windows 3.1 or above required");
        return 1;
    }

    switch (AllocateBuffers()) {
    case SocketBufferFailed: ErrorBox("Socket buffer allocation failure"); return 1;
    case BufferAllocFailed: ErrorBox("Buffer handle allocation failure"); return 1;
    case BufferLockFailed: ErrorBox("Buffer handle lock failure"); return 1;
    default: break;
    }

    ProgramInstance = instance;
    SetHelpFile(instance);
    NoMailIcon = LoadProgramIcon(instance, "NOMAIL.ICO", "NOMAIL_ICON");
    MailIcon = LoadProgramIcon(instance, "NEWMAIL.ICO", "MAIL_ICON");
    DesktopWindow = GetDesktopWindow();
    RegisterMainClass(instance);

    GetCurrentDir();
    if (!ResolveConfigFile(commandLine)) {
        FreeBuffers();
        return 0;
    }
    LoadSettings();

    TakeFontMetrics();
    PreparePictures(instance);
    SetWindowRectangles();
    LoadWAVBase(ConfigFile);
    RegisterHarnessDump(HarnessDump);

    MainWindow = CreateMainWindow(instance);
    if (MainWindow == 0) {
        FreeBuffers();
        FreeGraphics();
        return 1;
    }
    AppendCommands();
    SetClassWord(MainWindow, GCW_HICON, NoMailIcon);

    TimerThunk = MakeProcInstance(TIMERPROC, instance);
    AlarmThunk = MakeProcInstance(ALARMPROC, instance);
    NotifyThunk = MakeProcInstance(NOTIFYPROC, instance);
    if (!SetPollTimer()) {
        FreeBuffers();
        FreeGraphics();
        return 1;
    }

    Minimized = static_cast<WORD>(showCommand % 8);
    SetShortTitle();
    ShowMainWindow(showCommand);

    if (Settings.MessageSource == SourceMSMail || Settings.MessageSource == SourceWindowsMessaging)
        StartMapi();
    if (Settings.MessageSource == SourceVim) StartVim();
    if (Settings.LaunchReader) StartMailReader();

    // The first poll happens at once, as the poll timer would make it.
    TIMERPROC(MainWindow, WM_TIMER, PollTimer, GetTickCount());

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (PollWaitDialog != 0 && IsDialogMessage(PollWaitDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    FreeGraphics();
    return msg.wParam;
}
