// The window manager's records, shared by every file of USER: the window classes, the windows
// with their rectangles, tree, z-order, placement, scroll-bar state and update area, and the
// internal calls that one part of USER makes into another. Everything is kept in one state of the
// window manager (WindowManager()), as Windows 3.1's USER kept its heap of window structures.
//
// Coordinates: every rectangle in these records is in screen pixels. A top-level window's
// surface is the size of its window rectangle; a child window draws on its top-level window's
// surface, so "surface coordinates" are screen coordinates less the top-level window's origin.
#pragma once

#include <windows.h>

#include "gdi/surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win16::user {

// ---- Classes -----------------------------------------------------------------------------------

// A registered window class. Classes belong to the instance that registered them; CS_GLOBALCLASS
// classes and the system's own (the controls, the dialog class) are found from every instance.
struct Class {
    std::string name;
    HINSTANCE instance = 0; // 0 for the system's classes
    UINT style = 0;
    WNDPROCFN proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0; // a brush handle, or a COLOR_ index + 1 as Windows allows
    std::string menuName;
    bool system = false;
    std::vector<BYTE> extra; // classExtra bytes for Get/SetClassWord with positive offsets
    int windows = 0; // windows of this class that exist; such a class cannot be unregistered
};

// ---- Windows -----------------------------------------------------------------------------------

// Per-window state that the dialog manager or a control keeps; USER destroys it with the window.
struct WindowData {
    virtual ~WindowData() = default;
};

// The state of one of a window's own scroll bars (WS_HSCROLL, WS_VSCROLL). A window created with
// the style has the range 0..100 and a visible bar; a range of 0..0 hides the bar, as in Windows.
struct ScrollBarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    bool visible = false;
};

struct Window {
    HWND handle = 0;
    Class* windowClass = nullptr; // never null for a window that exists
    DWORD style = 0;              // WS_MINIMIZE, WS_MAXIMIZE and WS_VISIBLE carry the show state
    DWORD exStyle = 0;
    RECT window{};              // screen coordinates, frame included
    RECT client{};              // screen coordinates
    HWND parent = 0;            // 0 for top-level windows (the desktop is their parent)
    HWND owner = 0;             // top-level windows only
    std::vector<HWND> children; // z-order, front first
    std::string text;
    WNDPROCFN proc = nullptr; // the window procedure (GWL_WNDPROC subclasses change it)
    HINSTANCE instance = 0;
    WORD id = 0; // child windows: the control id; top-level: the menu
    HMENU menu = 0;
    std::vector<BYTE> extra; // cbWndExtra bytes

    // Placement: the rectangle of the restored window and where its icon stands.
    RECT normal{};
    POINT iconPosition{-1, -1};   // (-1, -1) until the window was first minimized or placed
    bool iconPositionSet = false; // set by WPF_SETMINPOSITION or a first minimize
    POINT maxPosition{-1, -1};
    bool restoreToMaximized = false; // a window minimized from the maximized state

    ScrollBarState hscroll;
    ScrollBarState vscroll;
    ScrollBarState controlBar; // SB_CTL: the state of a scroll-bar control, drawn by the control

    // The update area: one bounding rectangle in client coordinates is enough for this program.
    bool hasUpdate = false;
    RECT update{};
    bool erase = false;              // WM_ERASEBKGND is due at the next BeginPaint
    bool internalPaint = false;      // RDW_INTERNALPAINT: WM_PAINT is due without an update area
    bool framePending = false;       // WM_NCPAINT is due
    bool backgroundUnerased = false; // WM_ERASEBKGND answered 0: PAINTSTRUCT.fErase is TRUE

    std::shared_ptr<gdi::Surface> surface; // top-level windows: frame and client; icons: the icon
    HMENU systemMenu = 0;                  // made by GetSystemMenu on first use
    std::unique_ptr<WindowData> dialog;    // the dialog manager's record of a dialog window
    std::unique_ptr<WindowData> control;   // a control's own state
    HDC ownDC = 0;                         // CS_OWNDC: the window's one DC, made on first use
    bool destroying = false;               // DestroyWindow has begun
    bool destroyed = false;                // gone: the record lives on only while code holds it
    bool created = false;                  // WM_CREATE has answered
    bool needSize = true;                  // WM_SIZE and WM_MOVE are due at the first showing
    bool activeFrame = false;              // the caption is drawn active (WM_NCACTIVATE)
    uint32_t creation = 0;                 // creation order, for "the program's first window"
    int iconTitleWidth = 0;                // the icon title's box below the icon, measured
    int iconTitleHeight = 0;               // when the window is minimized
    std::string lastWindowEvent;           // the last "window" journal event's show and rect

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsVisible() const { return (style & WS_VISIBLE) != 0; }
    bool IsMinimized() const { return (style & WS_MINIMIZE) != 0; }
    bool IsMaximized() const { return (style & WS_MAXIMIZE) != 0; }
};

// The window behind a handle, or null for a handle that is no (longer a) window. The desktop
// window is a window too.
Window* FindWindowRecord(HWND window);
// Keeps a window's record alive across calls that may destroy the window; check `destroyed`
// after them.
std::shared_ptr<Window> KeepAlive(Window& window);
// The top-level window that holds `window` (itself when it is one; the desktop for the desktop).
Window& TopLevelOf(Window& window);
// True when `window` is `ancestor` or lies inside it.
bool IsWithin(const Window& window, HWND ancestor);
// Top-level windows in z-order, front first (topmost ones in front of the others).
const std::vector<HWND>& TopLevelWindows();
// Moves a top-level window within the z-order: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or behind a given window; the topmost band stays in front.
void PlaceInZOrder(Window& window, HWND insertAfter);
HWND DesktopHandle();
// The program's first top-level window that still exists (0 when none): the one a script's
// "syscommand" and "close" talk to.
HWND FirstProgramWindow();

// The class registered under `name` for `instance`, a global class, or a system class.
Class* FindClass(LPCSTR name, HINSTANCE instance);

// A window's extra bytes (cbWndExtra) as little-endian words and longs; false out of range.
bool ReadWindowExtra(const Window& window, int index, int size, DWORD& value);
bool WriteWindowExtra(Window& window, int index, int size, DWORD value);

// Sends a message to a window's procedure directly, as SendMessage does.
LRESULT Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
// A window procedure behind a GWL_WNDPROC value, and the value for a procedure.
LONG ProcValue(WNDPROCFN proc);
WNDPROCFN ProcOfValue(LONG value);

// ---- Screen and metrics ------------------------------------------------------------------------

// The virtual screen: the display's size (gdi/display.h), which may change while the program runs.
struct ScreenSize {
    int width = 1024;
    int height = 768;
};
ScreenSize Screen();

// The client rectangle (screen coordinates) that a window of `style` and `exStyle` with the
// given window rectangle has: frame, caption, menu bar and visible scroll bars taken off. This is
// what DefWindowProc's WM_NCCALCSIZE answers.
RECT CalcClientRect(const Window& window, const RECT& windowRect);
void CalcClientRect(Window& window); // window.client from window.window
// The screen rectangle of one of a window's own scroll bars (SB_HORZ, SB_VERT) while it shows.
RECT WindowScrollBarRect(const Window& window, int bar);

// Frame widths of a style, used by CalcClientRect and the placement code.
int FrameWidth(DWORD style, DWORD exStyle);  // left and right, each
int FrameHeight(DWORD style, DWORD exStyle); // top and bottom, each

// ---- Placement and z-order ---------------------------------------------------------------------

// The screen rectangle of a minimized window's icon at `position` (SM_CXICON × SM_CYICON) and the
// rectangle of its whole desktop item: the icon with its title centred below.
RECT IconRect(POINT position);
RECT IconItemRect(const Window& window);
// The next free icon position along the bottom of the screen, left to right.
POINT NextIconPosition(const Window& except);

// WINDOWPOS flags that USER adds for WM_WINDOWPOSCHANGED: the client area kept its size, or its
// place, so DefWindowProc sends no WM_SIZE, or no WM_MOVE.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
// The window was minimized, maximized or restored: WM_SIZE follows even for an unchanged size.
constexpr UINT kSwpStateChanged = 0x8000;

// Moves a window to a new rectangle and z position with the messages of SetWindowPos; x and y
// are in the parent's client coordinates (screen coordinates for top-level windows).
BOOL SetWindowPosition(Window& window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Recomputes the client area after a style change (scroll bars shown or hidden) as
// SetWindowPos with SWP_FRAMECHANGED does.
void FrameChanged(Window& window);
// WM_GETMINMAXINFO with the defaults of the window's style filled in.
MINMAXINFO MinMaxInfo(Window& window);
// Offsets a rectangle from screen to the parent's client coordinates and back.
RECT ScreenToParent(const Window& window, RECT rect);
// The origin of the window's client area in its parent's client coordinates (WM_MOVE).
POINT ClientOriginInParent(const Window& window);
// Sends WM_SIZE and WM_MOVE for the window's present state (a window's first size messages).
void SendSizeAndMove(Window& window);
// Sets the show state at creation (WS_MINIMIZE, WS_MAXIMIZE) as ShowWindow would, unshown.
void ApplyCreationState(Window& window, DWORD requested);

// Journals a top-level window's "window" event when its show state or rectangle changed since the
// last one.
void JournalWindowState(Window& window);

// ---- Activation and focus ----------------------------------------------------------------------

// Activates a top-level window (or deactivates all with null): WM_NCACTIVATE, WM_ACTIVATE,
// WM_ACTIVATEAPP as Windows sends them. `mouse` gives WA_CLICKACTIVE. `raise` brings the window
// to the top of the z-order first.
void Activate(Window* window, bool mouse, bool raise = true);
HWND ActiveWindow();
HWND FocusWindow();
HWND CaptureWindow();
// Hands activation on when `leaving` goes away (hidden, minimized or destroyed): to its owner,
// else to the next visible, enabled top-level window, or to nothing.
void ActivateNext(Window& leaving);
// Focus, activation and capture forget a window that is being destroyed.
void ForgetWindow(Window& window);

// ---- Painting ----------------------------------------------------------------------------------

// Adds `rect` (client coordinates; null for the whole client area) to the window's update area,
// and to the children it covers (they share its pixels) unless `children` is false.
void AddUpdate(Window& window, const RECT* rect, bool erase, bool children = true);
// A window without WS_CLIPCHILDREN is about to paint `paint` (client coordinates) over its
// children: those it covers wait for painting again, their frames included.
void RepaintChildrenUnder(Window& window, const RECT& paint);
// A window that waits for WM_PAINT (within `within`, or anywhere for 0), parents before their
// children; null when none. A window whose only due paint is its frame gets WM_NCPAINT here.
Window* NextWindowToPaint(HWND within);
// Notes that some window may now wait for painting: an update area, a due frame, an internal
// paint, or a window that became visible. Until then NextWindowToPaint answers at once, so that
// the queue stays cheap to look at while nothing needs painting.
void MarkPaintPending();
// Sends WM_NCPAINT and WM_ERASEBKGND that are due now (RDW_ERASENOW, SetWindowPos).
void PaintFrameAndEraseNow(Window& window, bool children);
// The surface origin of a window's client (or window) area and its clip, in surface pixels.
struct SurfaceArea {
    std::shared_ptr<gdi::Surface> surface;
    POINT origin{};
    RECT clip{};
};
SurfaceArea ClientArea(Window& window);
SurfaceArea WindowArea(Window& window);
// Makes the top-level window's surface fit its rectangle (or its icon when minimized).
void FitSurface(Window& window);
// Paints a minimized window's icon title onto its surface.
void PaintIconTitle(Window& window);
// Sends WM_PAINT (WM_PAINTICON for an icon with a class icon) to a window that waits for it.
void PaintNow(Window& window, bool children);
// The message GetMessage answers for a window that waits for painting.
UINT PaintMessageFor(const Window& window);
// Forgets the update area of a window about to be destroyed, and its DCs.
void ReleaseWindowDCs(Window& window);

// ---- The scene ---------------------------------------------------------------------------------

// Something visible changed: the event loop presents the scene before it next waits.
void SceneChanged();
bool SceneIsDirty();
// Composes the scene and presents it through the backend.
void PresentScene();
// The whole screen as one picture: the desktop colour with the scene's items back to front.
gdi::Surface ComposeScreen();
// The desktop's colour as a surface pixel.
uint32_t DesktopPixel();

// ---- Messages and input ------------------------------------------------------------------------

// Host input enters here, from the backend or from the script runner: it updates the key and
// button state and queues the Win16 input messages.
// `fromHost` marks keys whose characters the host reports itself (as Char events), so that
// TranslateMessage does not type them twice.
void QueueMouseMove(int x, int y);
void QueueMouseButton(int button, bool down, int x, int y);
void QueueKey(int virtualKey, bool down, bool alt, bool fromHost);
void QueueChar(char character, bool fromHost);
bool InputPending();
// Takes the next input message that passes the filter (mouse messages get their window, hit
// code and activation here, as Windows does when it takes them from the system queue).
bool TakeInput(MSG& message, HWND window, UINT first, UINT last, bool remove);
// The position and time of the message last taken (GetMessagePos, GetMessageTime).
void SetLastMessage(const MSG& message);
// Mouse position for GetCursorPos.
POINT CursorPosition();

// The message-filter hooks (WH_MSGFILTER): true when a hook took the message. Dialog, menu and
// message-box loops call it for every message they take, with their MSGF_ code.
bool CallMsgFilter(MSG& message, int code);
// The get-message hooks (WH_GETMESSAGE) see, and may change, a message that GetMessage or
// PeekMessage with PM_REMOVE takes from the queue, before its caller gets it.
void CallGetMessageHook(MSG& message);

// ---- Timers ------------------------------------------------------------------------------------

// The earliest deadline of a live timer (clock milliseconds), or -1 when there is none.
int64_t NextTimerDeadline();
// Takes one due timer message for `window` (0: any window), as WM_TIMER; false when none is due.
bool TakeDueTimer(HWND window, MSG& message, bool remove);
// Timers of a window end with it.
void KillWindowTimers(HWND window);
// The procedure of a live timer whose WM_TIMER carries `lParam`, or null.
TIMERPROCFN TimerProcOf(LPARAM lParam);

} // namespace win16::user
