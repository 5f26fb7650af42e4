// USER: windows, messages, input, timers, menus, dialogs, message boxes and help, as Windows 3.1's
// USER gives them. Included by <windows.h>.
#pragma once

// Gives Win16 source the part of the Windows API that deals with windows, as handle types, message
// numbers, flag values, records and function declarations; no behaviour is defined here. A program
// registers a WNDCLASS, creates windows of that class, then loops through GetMessage,
// TranslateMessage and DispatchMessage, which brings messages to the class's window procedure;
// what the procedure does not handle goes to DefWindowProc. Controls are windows too: a parent
// drives them with messages numbered from WM_USER and hears back through WM_COMMAND, the scroll
// messages and the owner-draw records. Several calls come in pairs, such as BeginPaint with
// EndPaint, GetDC with ReleaseDC, and OpenClipboard with CloseClipboard.
typedef HANDLE HMENU;
typedef HANDLE HCURSOR;
typedef HANDLE HHOOK;

// Callbacks. Win16 exports them by upper-case names; the program's own procedures take those
// names, so the pointer types are named apart.
typedef LRESULT(CALLBACK* WNDPROCFN)(HWND, UINT, WPARAM, LPARAM);
// Same parameters as a window procedure, but the BOOL result means "handled" and not the message's
// answer. Zero lets the dialog manager do the default work, so a dialog procedure does not call
// DefWindowProc or DefDlgProc itself.
typedef BOOL(CALLBACK* DLGPROCFN)(HWND, UINT, WPARAM, LPARAM);
// Receives the window, WM_TIMER, the timer's id and the current time, in that order; it is called
// in place of the window procedure when SetTimer was given a procedure.
typedef void(CALLBACK* TIMERPROCFN)(HWND, UINT, UINT, DWORD);
// A negative first argument means the hook must pass the call straight to CallNextHookEx and
// answer what that answers.
typedef LRESULT(CALLBACK* HOOKPROCFN)(int, WPARAM, LPARAM);
// A nonzero answer continues the enumeration and zero stops it, so a procedure that has found its
// window can end early.
typedef BOOL(CALLBACK* WNDENUMPROCFN)(HWND, LPARAM);

// Callback thunks (KERNEL's, declared with the callback types): on this platform a procedure's
// address is already callable from anywhere.
FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE instance);
void WINAPI FreeProcInstance(FARPROC proc);
// The same for each kind of callback, so that a procedure keeps its type (a cast to FARPROC and
// back loses it).
WNDPROCFN WINAPI MakeProcInstance(WNDPROCFN proc, HINSTANCE instance);
// The overloads are told apart by parameter type alone. A callback of some further type would
// match none of them and would need a cast to FARPROC or an overload of its own.
DLGPROCFN WINAPI MakeProcInstance(DLGPROCFN proc, HINSTANCE instance);
TIMERPROCFN WINAPI MakeProcInstance(TIMERPROCFN proc, HINSTANCE instance);
HOOKPROCFN WINAPI MakeProcInstance(HOOKPROCFN proc, HINSTANCE instance);
WNDENUMPROCFN WINAPI MakeProcInstance(WNDENUMPROCFN proc, HINSTANCE instance);
void WINAPI FreeProcInstance(WNDPROCFN proc);
void WINAPI FreeProcInstance(DLGPROCFN proc);
void WINAPI FreeProcInstance(TIMERPROCFN proc);
void WINAPI FreeProcInstance(HOOKPROCFN proc);
void WINAPI FreeProcInstance(WNDENUMPROCFN proc);

// The style word is divided into fields: buttons in the low four bits, icon in the next four,
// default button in the next, modality above. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is
// 0x0124, and the three masks take it apart into 0x0004, 0x0020 and 0x0100.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
// Icon values are numbers within MB_ICONMASK and not separate bits: 0x0030 contains both 0x0010
// and 0x0020. Compare after masking, since a plain test for MB_ICONHAND would also match an
// exclamation box.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

// These serve both as MessageBox answers and as control ids. The dialog keyboard handling relies
// on the first two: Enter without a default button is reported as IDOK and Esc as IDCANCEL, so a
// dialog's own buttons should keep these numbers for those meanings.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void WINAPI MessageBeep(UINT type);

// ---- Messages
// ------------------------------------------------------------------------------------

struct MSG {
    // Null for a message that belongs to no window, as WM_QUIT does; DispatchMessage then has no
    // procedure to call.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // The cursor in screen coordinates when the message was made, which may differ from where
    // GetCursorPos finds it by the time the message is handled.
    POINT pt;
};
typedef MSG* LPMSG;

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Ends the message loop: GetMessage answers zero on it. It is not dispatched to a window
// procedure, so clean-up belongs in WM_DESTROY or after the loop.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
// Comes before WM_CREATE, while WM_NCDESTROY comes after WM_DESTROY as a window's last message.
// Data tied to the window can therefore be attached in the former and freed in the latter without
// a later message finding it gone.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The non-client mouse messages lie 0x0160 below their client counterparts: 0x00A1 + 0x0160 is
// 0x0201, WM_LBUTTONDOWN. They differ in content, with wParam holding the hit-test code and lParam
// a position in screen coordinates.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST bound a range for the filter arguments of GetMessage and PeekMessage.
// They are limits and share a number with a real message or stand beyond one, so they are not to
// be handled as messages themselves.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// Keys pressed with Alt arrive as the SYS messages. A procedure that looks at them must still pass
// them to DefWindowProc, or Alt+letter menu access and Alt+F4 stop working.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// Mouse messages run without a gap from 0x0200 to 0x0209, with three for each button in the order
// down, up, double click: left from 0x0201, right from 0x0204, middle from 0x0207.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
// Each window class numbers its private messages from here, so a number has a meaning only
// together with its receiver. 0x0401 is BM_SETCHECK to a button, EM_SETSEL to an edit control,
// LB_ADDSTRING to a list box, CB_LIMITTEXT to a combo box and DM_SETDEFID to a dialog.
#define WM_USER 0x0400

#define WM_CANCELMODE 0x001F
#define WM_CHILDACTIVATE 0x0022

// WM_NCHITTEST answers.
#define HTERROR (-2)
// Passes the hit on to the window underneath, where HTNOWHERE ends the search without a target.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
// The eight sizing edges and corners are consecutive, 10 to 17, so a range test from HTLEFT to
// HTBOTTOMRIGHT finds them. HTBORDER, 18, lies outside that range because it marks a border that
// cannot be dragged.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// WM_MOUSEACTIVATE answers.
#define MA_ACTIVATE 1
// Activates the window but discards the click, so the first click on an inactive window does not
// also press something in it.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_ACTIVATE wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Mouse key state in wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Waits until a message is there and answers zero for WM_QUIT, which is what ends the usual loop.
// A null window accepts messages for the task's windows in general, and first and last both 0
// switch the number filter off.
BOOL WINAPI GetMessage(LPMSG msg, HWND window, UINT first, UINT last);
// Answers at once, nonzero when a message was found. WM_QUIT counts as found, so a loop built on
// this call must compare the message number itself; the result does not show the end as
// GetMessage's does.
BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT flags);
// Posted to every top-level window.
#define HWND_BROADCAST ((HWND)0xFFFF)
// Queues the message and returns before it is handled. A pointer in lParam must therefore outlive
// the caller, which the address of a local variable does not; SendMessage waits for the receiver
// and has no such limit.
BOOL WINAPI PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A message number from 0xC000 up, the same for every caller that names the same message (in
// any letter case); 0 for no name.
UINT WINAPI RegisterWindowMessage(LPCSTR name);
LRESULT WINAPI SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Only requests the end of the loop: the call returns and the current procedure runs on. The exit
// code arrives as wParam of WM_QUIT.
void WINAPI PostQuitMessage(int exitCode);
// Queues a WM_CHAR for a key-down message that stands for a character and leaves the message
// itself as it is. Without this call before DispatchMessage, edit controls would see keys but no
// text.
BOOL WINAPI TranslateMessage(const MSG* msg);
LONG WINAPI DispatchMessage(const MSG* msg);
LRESULT WINAPI DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Two forms exist because the replaced procedure may be held untyped, as a FARPROC, or typed, as
// SubclassWindow answers it. Subclassing code must pass unhandled messages on through here and not
// to DefWindowProc, or the control loses its own behaviour.
LRESULT WINAPI CallWindowProc(FARPROC proc, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam);
LRESULT WINAPI CallWindowProc(WNDPROCFN proc, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam);
// Screen position packed into one DWORD, x in the low word and y in the high word, as it was for
// the message last retrieved. On a display with negative coordinates the halves must be read as
// signed.
DWORD WINAPI GetMessagePos(void);
LONG WINAPI GetMessageTime(void);
BOOL WINAPI InSendMessage(void);

// ---- Window classes and windows
// ------------------------------------------------------------------

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this class style the second press of a double click arrives as another WM_LBUTTONDOWN,
// and the DBLCLK messages do not come.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// Describes a class once for the windows made from it. Fields that are not set must be zero,
// because leftover values in the extra-byte counts or handles would be taken at their word.
struct WNDCLASS {
    UINT style;
    WNDPROCFN lpfnWndProc;
    int cbClsExtra;
    // Bytes kept for each window, reached with GetWindowWord and GetWindowLong at indexes from 0
    // up. Storing one LONG at index 0 needs 4 here; a class built on DefDlgProc needs at least
    // DLGWINDOWEXTRA.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a brush handle or a COLOR_ index plus one. The one is added because COLOR_SCROLLBAR
    // is 0 and would look like "no brush": COLOR_WINDOW, 5, is given as 6. With null here the
    // program erases the background itself.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Zero, so it cannot be tested as a bit: a window is overlapped when neither WS_POPUP nor WS_CHILD
// is set. The high word of a style holds these general flags, while the low word is left to the
// window's class, for BS_, ES_, LBS_ and the like.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits together, WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). A test must compare (style
// & WS_CAPTION) with WS_CAPTION, since a window with a plain border also gives a nonzero result.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. The window's kind
// decides: on a control the bits guide the dialog keyboard, on a captioned top-level window they
// add the two buttons.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L

// The cast makes this -32768, and it stays so when widened to the int parameters of CreateWindow.
// Code must compare with the macro, because an int holding -32768 is not equal to 0x8000, which is
// 32768.
#define CW_USEDEFAULT ((int16_t)0x8000)

// Reaches the procedure through lParam of WM_NCCREATE and WM_CREATE and repeats the arguments of
// the creating call. lpCreateParams is the caller's last argument, the usual way to hand a new
// window its own data.
struct CREATESTRUCT {
    void FAR* lpCreateParams;
    HINSTANCE hInstance;
    // For a child window this is the control id and not a menu, because CreateWindow takes both
    // through the same argument.
    HMENU hMenu;
    HWND hwndParent;
    // Size comes before position and y before x, the reverse of CreateWindow's argument order, so
    // the record cannot be filled by position from those arguments.
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

BOOL WINAPI RegisterClass(const WNDCLASS FAR* windowClass);
BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS FAR* windowClass);
// WM_NCCREATE and WM_CREATE are sent from inside this call, so the procedure runs before the
// caller has the handle. Code there must use its own window argument and not a variable that the
// result will be assigned to.
HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, void FAR* param);
HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menu,
                           HINSTANCE instance, void FAR* param);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsWindowEnabled(HWND window);
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
HWND WINAPI GetParent(HWND window);
BOOL WINAPI IsChild(HWND parent, HWND window);

// GW_CHILD gives the first child in the stacking order and GW_HWNDNEXT steps on from it until
// null. Fetch the next window before destroying or restacking the current one, or the walk loses
// its place.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
HWND WINAPI GetWindow(HWND window, UINT relation);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName);
int WINAPI GetClassName(HWND window, LPSTR buffer, int size);
HINSTANCE WINAPI GetWindowInstance(HWND window);

// Negative indexes name the fields the system keeps, and indexes from 0 up address the extra
// bytes. The class and window calls have separate sets: -12 is the cursor to GetClassWord and the
// control id to GetWindowWord.
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_STYLE (-26)
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// A dialog procedure's BOOL cannot carry a message's answer, so the procedure stores the answer
// here with SetWindowLong and returns TRUE. A few messages, WM_CTLCOLOR among them, are answered
// directly.
#define DWL_MSGRESULT 0

WORD WINAPI GetClassWord(HWND window, int index);
WORD WINAPI SetClassWord(HWND window, int index, WORD value);
LONG WINAPI GetClassLong(HWND window, int index);
WORD WINAPI GetWindowWord(HWND window, int index);
WORD WINAPI SetWindowWord(HWND window, int index, WORD value);
LONG WINAPI GetWindowLong(HWND window, int index);
// Answers the previous value. A new GWL_STYLE does not by itself redraw or remeasure the frame;
// SetWindowPos with SWP_FRAMECHANGED does that.
LONG WINAPI SetWindowLong(HWND window, int index, LONG value);
// GWL_WNDPROC holds a far pointer (MakeFarPointer) to the procedure. SubclassWindow sets a new
// procedure and answers the one it replaces, as the SDK's SubclassWindow does.
WNDPROCFN WINAPI SubclassWindow(HWND window, WNDPROCFN proc);

void WINAPI SetWindowText(HWND window, LPCSTR text);
// The size counts the terminating null and the answer does not, so a buffer for the whole text
// needs GetWindowTextLength plus one.
int WINAPI GetWindowText(HWND window, LPSTR buffer, int size);
int WINAPI GetWindowTextLength(HWND window);

// ---- Placement, size and state
// -------------------------------------------------------------------

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// The NO flags make SetWindowPos ignore the matching arguments. SWP_NOSIZE | SWP_NOMOVE |
// SWP_NOZORDER | SWP_FRAMECHANGED, 0x0027, thus changes neither place nor order and just has the
// frame worked out again.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

// Places in the stacking order, for the insertAfter argument, and not windows. As HWND_TOP is 0, a
// null insertAfter raises the window; a caller that wants the order left alone needs SWP_NOZORDER.
// HWND_TOPMOST has the same value as HWND_BROADCAST, and the function called decides which is
// meant.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)0xFFFF)
#define HWND_NOTOPMOST ((HWND)0xFFFE)

#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

// The size follows from 16-bit fields: three UINTs of 2 bytes, two POINTs of 4 and a RECT of 8
// make 6 + 8 + 8 = 22. sizeof agrees only while those types keep their Win16 widths.
struct WINDOWPLACEMENT {
    UINT length; // 22, the size of this record
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// WM_WINDOWPOSCHANGING lets the window alter this record before the change, and
// WM_WINDOWPOSCHANGED reports the result. DefWindowProc derives WM_SIZE and WM_MOVE from the
// latter, so a procedure that keeps it to itself no longer gets those two.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int16_t x, y, cx, cy;
    UINT flags;
};

// WM_NCCALCSIZE with wParam TRUE: rgrc[0] the new window rectangle (the answer: the new client
// rectangle), rgrc[1] the old window rectangle, rgrc[2] the old client rectangle, all in the
// parent's client coordinates.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS FAR* lppos;
};

// WM_GETMINMAXINFO brings this already filled with the defaults, and the window changes just the
// limits it cares about. ptMaxSize and ptMaxPosition govern the maximized window, while the track
// sizes limit dragging the border.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI SetWindowPlacement(HWND window, const WINDOWPLACEMENT FAR* placement);
BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT FAR* placement);
void WINAPI GetWindowRect(HWND window, RECT FAR* rect);
// Left and top come out as 0, so right and bottom are the width and height. GetWindowRect answers
// in screen coordinates and includes the frame; the two rectangles cannot be compared without a
// conversion.
void WINAPI GetClientRect(HWND window, RECT FAR* rect);
// Converts the one point in place. A RECT needs two calls, one for its top-left corner and one for
// its bottom-right.
void WINAPI ClientToScreen(HWND window, POINT FAR* point);
void WINAPI ScreenToClient(HWND window, POINT FAR* point);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsZoomed(HWND window);
BOOL WINAPI BringWindowToTop(HWND window);
HWND WINAPI WindowFromPoint(POINT point);
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
BOOL WINAPI EnumTaskWindows(HTASK task, WNDENUMPROCFN proc, LPARAM param);
HTASK WINAPI GetWindowTask(HWND window);

// ---- Activation, focus, capture, input
// -----------------------------------------------------------

HWND WINAPI SetActiveWindow(HWND window);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus(void);
// Sends mouse input to this window even when the cursor is outside it, as a drag needs. It must be
// matched by ReleaseCapture on the paths that end the drag, or other windows get no clicks.
HWND WINAPI SetCapture(HWND window);
void WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
void WINAPI GetCursorPos(POINT FAR* point);
void WINAPI SetCursorPos(int x, int y);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
// Reports the key as of the last message retrieved, so it fits the message being handled;
// GetAsyncKeyState asks about the present moment. Bit 0x8000 means down, and bit 0x0001 the
// toggled state of keys such as VK_CAPITAL.
int WINAPI GetKeyState(int key);
int WINAPI GetAsyncKeyState(int key);

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

// ---- Painting
// ------------------------------------------------------------------------------------

struct PAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background has still to be erased by the program, which happens if the
    // class has no background brush and WM_ERASEBKGND was not handled.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// The flags come as opposites (invalidate and validate, erase and no erase) plus a choice of when.
// RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, 0x0105, marks the area, asks for its background and
// has it painted before RedrawWindow returns.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Belongs in WM_PAINT and clears the update region as it hands out the DC. A WM_PAINT handler that
// neither calls it nor passes the message on leaves the region invalid, and WM_PAINT comes again
// without end.
HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT FAR* paint);
void WINAPI EndPaint(HWND window, const PAINTSTRUCT FAR* paint);
HDC WINAPI GetDC(HWND window);
HDC WINAPI GetWindowDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
// Adds to the update region and does not paint; several calls end in one WM_PAINT, once the queue
// holds nothing more urgent. A null rectangle means the whole client area. UpdateWindow forces the
// painting at once.
void WINAPI InvalidateRect(HWND window, const RECT FAR* rect, BOOL erase);
void WINAPI ValidateRect(HWND window, const RECT FAR* rect);
BOOL WINAPI GetUpdateRect(HWND window, RECT FAR* rect, BOOL erase);
void WINAPI UpdateWindow(HWND window);
BOOL WINAPI RedrawWindow(HWND window, const RECT FAR* update, HRGN region, UINT flags);
void WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT FAR* scroll, const RECT FAR* clip);
int WINAPI FillRect(HDC dc, const RECT FAR* rect, HBRUSH brush);
int WINAPI FrameRect(HDC dc, const RECT FAR* rect, HBRUSH brush);
// The dotted frame of the keyboard focus; drawn a second time it goes away again.
void WINAPI DrawFocusRect(HDC dc, const RECT FAR* rect);
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
DWORD WINAPI GetSysColor(int index);

// DT_TOP and DT_LEFT are 0, the defaults when no other alignment is given. DT_VCENTER and
// DT_BOTTOM take effect with DT_SINGLELINE. DT_CALCRECT measures into the rectangle and draws
// nothing.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
// A count of -1 means the text ends at its null. Unless DT_NOPREFIX is given, an & underlines the
// next character and && draws one &, so file names and user text usually need that flag.
int WINAPI DrawText(HDC dc, LPCSTR text, int count, RECT FAR* rect, UINT format);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

// ---- Scroll bars
// ---------------------------------------------------------------------------------

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// One set of codes serves both directions: 0 is a line up or left according to whether WM_VSCROLL
// or WM_HSCROLL carries it. With SB_THUMBPOSITION and SB_THUMBTRACK, LOWORD(lParam) holds the
// thumb's position.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// The thumb does not stay where the user dropped it by itself: the program answers the scroll
// message by choosing a position and setting it here. With SB_CTL the window is the scroll-bar
// control, otherwise the window that has the bar.
int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int WINAPI GetScrollPos(HWND window, int bar);
// Equal minimum and maximum hide a window's standard bar, which changes its client area and can
// bring a WM_SIZE in the middle of the call.
void WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
void WINAPI GetScrollRange(HWND window, int bar, int FAR* minimum, int FAR* maximum);
void WINAPI ShowScrollBar(HWND window, int bar, BOOL show);

// ---- System metrics
// ------------------------------------------------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39

int WINAPI GetSystemMetrics(int index);
UINT WINAPI GetDoubleClickTime(void);

// ---- Timers
// --------------------------------------------------------------------------------------

UINT WINAPI SetTimer(HWND window, UINT id, UINT elapse, TIMERPROCFN proc);
// Takes the id given to SetTimer, or, for a timer set without a window, the id SetTimer answered.
// A WM_TIMER that is already queued may still arrive afterwards.
BOOL WINAPI KillTimer(HWND window, UINT id);

// ---- Hooks
// ---------------------------------------------------------------------------------------

#define WH_MSGFILTER (-1)
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2

// The handle it answers is needed twice, by CallNextHookEx in the procedure and by
// UnhookWindowsHookEx at the end, so it must be kept where both can reach it.
HHOOK WINAPI SetWindowsHookEx(int type, HOOKPROCFN proc, HINSTANCE instance, HTASK task);
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- Menus
// ---------------------------------------------------------------------------------------

#define MF_INSERT 0x0000
// Some values do double duty: 0x0080 is MF_CHANGE as an operation and MF_HILITE as a state, and
// 0x0100 is MF_APPEND or MF_OWNERDRAW. Which one is meant depends on the menu call the flags are
// for.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
// Makes the item argument a zero-based position. MF_BYCOMMAND is 0, so a call that leaves this
// flag out looks for a command id, and a small position would then miss or match some other item.
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
// The id argument then carries the handle of the submenu in place of a command id. The submenu
// belongs to its menu from then on and goes when DestroyMenu destroys the parent.
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_HILITE 0x0080
#define MF_OWNERDRAW 0x0100
#define MF_SYSMENU 0x2000
#define MF_MOUSESELECT 0x8000

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// The low four bits of WM_SYSCOMMAND's wParam are used by the system, so mask with 0xFFF0 before
// comparing. Dragging by the caption gives 0xF012, which is SC_MOVE just after the mask.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_ICON SC_MINIMIZE
#define SC_MAXIMIZE 0xF030
#define SC_ZOOM SC_MAXIMIZE
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);
HMENU WINAPI CreatePopupMenu(void);
HMENU WINAPI CreateMenu(void); // a menu bar
HMENU WINAPI GetMenu(HWND window);
// Replaces the window's menu without destroying the old one. The program must keep that handle and
// destroy it, as the window takes just its current menu with it.
BOOL WINAPI SetMenu(HWND window, HMENU menu);
void WINAPI DrawMenuBar(HWND window);
HMENU WINAPI GetSubMenu(HMENU menu, int position);
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
BOOL WINAPI ModifyMenu(HMENU menu, UINT item, UINT flags, UINT id, LPCSTR text);
BOOL WINAPI DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags); // answers the previous state
// For an item that opens a submenu the low byte holds the flags and the high byte the submenu's
// item count, so test single MF_ bits and do not compare the whole value.
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);   // (UINT)-1 when not found
int WINAPI GetMenuItemCount(HMENU menu);
UINT WINAPI GetMenuItemID(HMENU menu, int position);
int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           const RECT FAR* rect);

// ---- Icons, cursors and bitmaps of a module
// ------------------------------------------------------

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
// Cursors reuse the icon ordinals: 32512 is both IDI_APPLICATION and IDC_ARROW. The call tells
// them apart, LoadIcon or LoadCursor, each with a null instance for these predefined ones.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)

HICON WINAPI LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL WINAPI DestroyIcon(HICON icon);
HCURSOR WINAPI LoadCursor(HINSTANCE instance, LPCSTR name);
HBITMAP WINAPI LoadBitmap(HINSTANCE instance, LPCSTR name);

// ---- Dialogs and controls
// ------------------------------------------------------------------------

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_NOPREFIX 0x00000080L

#define BS_PUSHBUTTON 0x00000000L
// The kinds up to BS_OWNERDRAW are numbers and not flags: BS_AUTOCHECKBOX, 3, contains the bits of
// both 1 and 2. Mask the low four bits and compare. The AUTO kinds change their own check mark,
// while the others wait for BM_SETCHECK from the parent.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_LEFTTEXT 0x00000020L

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define STN_CLICKED 0

// Static control messages, in their Win16 places after WM_USER.
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

// Button messages, in their Win16 places after WM_USER.
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)

// ---- Edit controls
// Styles. ES_LEFT, ES_CENTER and ES_RIGHT align a multi-line control's text.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
// In a multi-line control in a dialog, Enter then starts a new line; without it the key presses
// the dialog's default button.
#define ES_WANTRETURN 0x1000L

// Messages, in their Win16 places after WM_USER. A selection travels as MAKELONG(start, end).
#define EM_GETSEL (WM_USER + 0)
// The end is exclusive: MAKELONG(2, 5), 0x00050002, selects the three characters 2, 3 and 4. Start
// 0 with end -1 selects the whole text.
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_SETRECT (WM_USER + 3)
#define EM_SETRECTNP (WM_USER + 4)
#define EM_LINESCROLL (WM_USER + 6)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_SETHANDLE (WM_USER + 12)
#define EM_GETHANDLE (WM_USER + 13)
// Takes a character index and not a line number; EM_LINEINDEX turns the one into the other.
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
// The caller puts the buffer's size into its first word before sending. The copied text gets no
// terminating null, so the answer, its length, is needed to add one.
#define EM_GETLINE (WM_USER + 20)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_FMTLINES (WM_USER + 24)
#define EM_LINEFROMCHAR (WM_USER + 25)
#define EM_SETTABSTOPS (WM_USER + 27)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_EMPTYUNDOBUFFER (WM_USER + 29)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
#define EM_SETWORDBREAKPROC (WM_USER + 32)
#define EM_GETWORDBREAKPROC (WM_USER + 33)
#define EM_GETPASSWORDCHAR (WM_USER + 34)

// Notifications: WM_COMMAND with HIWORD(lParam) the code.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// Sent before the altered text is shown, EN_CHANGE after it. A handler of either that sets the
// control's text causes the notification again and needs a guard against recursion.
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// EM_SETWORDBREAKPROC: the procedure is asked with one of these actions.
#define WB_LEFT 0
#define WB_RIGHT 1
#define WB_ISDELIMITER 2
typedef int(CALLBACK* EDITWORDBREAKPROC)(LPSTR text, int current, int length, int action);

// ---- List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list without this flag stores the 32-bit value passed in place of a string. That
// value comes back as itemData in the owner-draw records, and a sorted list must ask
// WM_COMPAREITEM because it has no text to order by.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

// Answers the index where the item landed, which in a sorted list need not be the end; use that
// answer for LB_SETITEMDATA. LB_INSERTSTRING puts the item where it is told and does not sort.
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
// Carries no buffer size, so ask LB_GETTEXTLEN first and allow one more byte for the null.
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_GETSELCOUNT (WM_USER + 17)
#define LB_GETSELITEMS (WM_USER + 18)
#define LB_SETTABSTOPS (WM_USER + 19)
#define LB_GETHORIZONTALEXTENT (WM_USER + 20)
#define LB_SETHORIZONTALEXTENT (WM_USER + 21)
#define LB_SETCOLUMNWIDTH (WM_USER + 22)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_SELITEMRANGE (WM_USER + 28)
#define LB_SETCARETINDEX (WM_USER + 31)
#define LB_GETCARETINDEX (WM_USER + 32)
#define LB_SETITEMHEIGHT (WM_USER + 33)
#define LB_GETITEMHEIGHT (WM_USER + 34)
#define LB_FINDSTRINGEXACT (WM_USER + 35)

// Answers of the list box messages.
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Notification codes travel in the 16 bits of HIWORD(lParam), where -2 appears as 0xFFFE; cast to
// a signed 16-bit value before comparing. The combo box uses -1 for the same condition.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Combo boxes
// The low four bits of the style are the kind, as for buttons and statics.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L

// Combo numbers do not run parallel to the list box's: CB_ADDSTRING is WM_USER + 3, which a list
// box takes as LB_DELETESTRING. Code shared by both kinds of control must choose the set by class.
#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_DIR (WM_USER + 5)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDCONTROLRECT (WM_USER + 18)
#define CB_SETITEMHEIGHT (WM_USER + 19)
#define CB_GETITEMHEIGHT (WM_USER + 20)
#define CB_SETEXTENDEDUI (WM_USER + 21)
#define CB_GETEXTENDEDUI (WM_USER + 22)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_FINDSTRINGEXACT (WM_USER + 24)

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Scroll-bar controls
// A control's bar is SB_CTL to the scroll-bar calls; it tells its parent with WM_HSCROLL or
// WM_VSCROLL (the SB_ codes above), HIWORD(lParam) the control.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
// The alignment names overlap in pairs, top with left and bottom with right, and the SBS_VERT bit
// decides which is meant. With SBS_SIZEBOX the same two bits pick a corner.
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L

// EnableScrollBar: which arrows are disabled.
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT

// ---- Directory lists (LB_DIR, CB_DIR, DlgDirList): the DOS attributes of the files listed, and
// what else the list holds.
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
// Restricts the list to files with the attributes named; without it ordinary read-write files are
// listed as well.
#define DDL_EXCLUSIVE 0x8000

// ---- Clipboard formats (the edit control's WM_CUT, WM_COPY and WM_PASTE)
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9

// WM_CTLCOLOR: wParam the DC, LOWORD(lParam) the control, HIWORD(lParam) its kind.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Owner-drawn controls: WM_DRAWITEM carries a far pointer to this record in lParam.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
// The ODA_ action says why the item is drawn and the ODS_ state how it should look. Both are bit
// sets, to be tested with & as several bits may be set together.
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // The item's index in a list or combo box, or a menu item's id. It is (UINT)-1 when an empty
    // list asks for its focus frame, so check it before using itemData.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    // Lent for this one item: the handler must put back the objects it selected into it before
    // returning.
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};
typedef DRAWITEMSTRUCT FAR* LPDRAWITEMSTRUCT;

// WM_MEASUREITEM asks the parent for an owner-drawn item's height (and a menu item's width).
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    // Filled in by the parent. For a list with items of fixed height the question comes while the
    // control is being created, before WM_INITDIALOG, so the answer cannot rely on what that
    // message sets up.
    UINT itemHeight;
    DWORD itemData;
};
typedef MEASUREITEMSTRUCT FAR* LPMEASUREITEMSTRUCT;

// WM_DELETEITEM tells the parent that an item of an owner-drawn list goes away.
struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    // The moment to free memory whose address was stored as the item's data.
    DWORD itemData;
};
typedef DELETEITEMSTRUCT FAR* LPDELETEITEMSTRUCT;

// WM_COMPAREITEM asks the parent to order two items of a sorted owner-drawn list without
// strings: it answers -1, 0 or 1.
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    DWORD itemData1;
    UINT itemID2;
    DWORD itemData2;
};
typedef COMPAREITEMSTRUCT FAR* LPCOMPAREITEMSTRUCT;

// The dialog class keeps DLGWINDOWEXTRA bytes; DWL_ offsets index them.
#define DLGWINDOWEXTRA 30
// The three dialog slots are 4 bytes each, at 0, 4 and 8. DWL_USER, bytes 8 to 11, is the
// program's own; a private dialog class puts its extra data from DLGWINDOWEXTRA up, beyond what
// DefDlgProc uses.
#define DWL_DLGPROC 4
#define DWL_USER 8
// Stands in the high word of DM_GETDEFID's answer when the low word holds a default button's id;
// an answer of 0 means there is none.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS. A control that sets it in its WM_GETDLGCODE answer takes over
// Tab, Enter and Esc as well, so the user can no longer leave it with those keys.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)

// Makes a modeless dialog and returns at once. The program's own loop must offer messages to
// IsDialogMessage for the keyboard to work, and the dialog is closed with DestroyWindow and not
// EndDialog.
HWND WINAPI CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc);
HWND WINAPI CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc,
                              LPARAM param);
// Runs its own message loop with the owner disabled and returns the value given to EndDialog, or
// -1 when the dialog could not be made. Choose results that cannot be confused with -1.
int WINAPI DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc);
int WINAPI DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc,
                          LPARAM param);
// Marks the dialog as finished; the window goes after the dialog procedure has returned, so the
// statements after this call still run.
void WINAPI EndDialog(HWND dialog, int result);
// Nonzero means the message has been dealt with, and it must not go to TranslateMessage and
// DispatchMessage again.
BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT WINAPI DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetDlgCtrlID(HWND control);
void WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text);
int WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI MapDialogRect(HWND dialog, RECT FAR* rect);
// Low word the base width, high word the base height, for the system font. A horizontal dialog
// unit is a quarter of the width and a vertical one an eighth of the height: with 8 by 16, 10
// units are 20 pixels either way. MapDialogRect uses the dialog's own font.
DWORD WINAPI GetDialogBaseUnits(void);
void WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// An answer of 0 may be a real zero or a failure, and `translated` tells which. With isSigned the
// UINT must be cast to a signed 16-bit value to see a negative number.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL FAR* translated, BOOL isSigned);
void WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
// Checks one button and clears the others with ids from firstId to lastId, so a group's ids must
// be consecutive, with no foreign button between them.
void WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Caret
// ---------------------------------------------------------------------------------------

// bitmap 0 makes a solid caret, 1 a gray one.
void WINAPI CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
void WINAPI DestroyCaret(void);
// Hiding is counted: two calls of HideCaret need two of ShowCaret. There is one caret, shared
// among windows, so it is created on WM_SETFOCUS and destroyed on WM_KILLFOCUS.
void WINAPI ShowCaret(HWND window);
void WINAPI HideCaret(HWND window);
void WINAPI SetCaretPos(int x, int y);
void WINAPI GetCaretPos(POINT FAR* point);
UINT WINAPI GetCaretBlinkTime(void);
void WINAPI SetCaretBlinkTime(UINT milliseconds);

// ---- Clipboard
// -----------------------------------------------------------------------------------

// The data handed to SetClipboardData is a global memory block that the clipboard owns from then
// on; GetClipboardData lends the clipboard's own block, valid until the clipboard is emptied.
// CF_TEXT is the host's clipboard text on a display.
#define WM_DESTROYCLIPBOARD 0x0307
BOOL WINAPI OpenClipboard(HWND window);
BOOL WINAPI CloseClipboard(void);
// Comes between OpenClipboard and SetClipboardData: it frees the old contents, sends
// WM_DESTROYCLIPBOARD to the former owner and makes the window that opened the clipboard the new
// one.
BOOL WINAPI EmptyClipboard(void);
HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
HANDLE WINAPI GetClipboardData(UINT format);
BOOL WINAPI IsClipboardFormatAvailable(UINT format);
int WINAPI CountClipboardFormats(void);
// Start with 0 and pass each answer back in to get the next format; 0 ends the walk. The clipboard
// must be open meanwhile.
UINT WINAPI EnumClipboardFormats(UINT format);
HWND WINAPI GetClipboardOwner(void);
HWND WINAPI GetOpenClipboardWindow(void);

// ---- Help
// ----------------------------------------------------------------------------------------

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_KEY 0x0101

// The command decides what data means: a topic number for HELP_CONTEXT, a far pointer to a keyword
// for HELP_KEY, unused for HELP_QUIT. A window that has asked for help sends HELP_QUIT before it
// goes, so that the help program can close.
BOOL WINAPI WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data);
