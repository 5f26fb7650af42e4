// The non-client area and the system's own window classes, as the window core asks for them.
// The core (windows, messages, DefWindowProc) calls these; the frame, caption, caption buttons,
// window scroll bars, the system menu and the controls implement them. DefWindowProc carries out
// the state commands (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE) itself and hands every
// command that tracks the mouse or the keyboard to SysCommand.
#pragma once

#include "user/window_internal.h"

namespace win16::user {

// WM_NCHITTEST: the HT code of a screen point (HTCLIENT, HTCAPTION, HTSYSMENU, HTREDUCE, HTZOOM,
// HTLEFT ... HTBOTTOMRIGHT, HTVSCROLL, HTHSCROLL, HTBORDER, HTNOWHERE). A minimized window
// answers HTCAPTION everywhere on its icon, as Windows does.
LRESULT NonClientHitTest(Window& window, POINT screen);

// WM_NCPAINT: draws the frame, caption (active or not, after window.activeFrame), caption
// buttons, menu bar and visible window scroll bars onto the window's surface. Nothing for a
// minimized window: its icon title is drawn by the core.
void NonClientPaint(Window& window);

// WM_NCLBUTTONDOWN ... WM_NCMBUTTONDBLCLK and WM_NCMOUSEMOVE as DefWindowProc receives them:
// `hit` is the HT code from WM_NCHITTEST, `screen` the point. Presses caption buttons, starts
// moving and sizing (by WM_SYSCOMMAND SC_MOVE/SC_SIZE with the hit code), opens the system
// menu, restores an icon on a double click, tracks the window scroll bars (WM_SYSCOMMAND
// SC_VSCROLL/SC_HSCROLL), and so on.
void NonClientMouse(Window& window, UINT message, WPARAM hit, POINT screen);

// WM_SYSCOMMAND for the commands that track: SC_MOVE, SC_SIZE, SC_KEYMENU (lParam: the
// character, or 0 for F10/Alt alone), SC_MOUSEMENU, SC_VSCROLL, SC_HSCROLL (lParam: the point),
// SC_NEXTWINDOW, SC_PREVWINDOW, SC_TASKLIST, SC_ARRANGE. `command` keeps its low four bits.
void SysCommand(Window& window, WPARAM command, LPARAM lParam);

// Tracks the mouse on one of a window's own scroll bars (SB_HORZ or SB_VERT) from a button press
// at `screen`, sending WM_HSCROLL / WM_VSCROLL to the window until the button is released; for
// a scroll-bar control (SB_CTL) the messages go to its parent.
void ScrollBarMouse(Window& window, int bar, POINT screen);

// Registers the system's classes (BUTTON, STATIC, the dialog class, ...) with
// RegisterSystemClass; the core calls it once, before it first looks a class up.
void RegisterSystemClasses();

// True for the windows of the system's own passing popups (popup menus, the outline of moving
// and sizing): they are furniture of the screen, not windows of the program, so no "window"
// journal event should be written for them.
bool IsTransientPopup(const Window& window);

// Registers a class that every instance finds (instance 0). False when the name is taken.
bool RegisterSystemClass(const WNDCLASS& windowClass);

} // namespace win16::user
