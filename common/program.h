// The running program's handles that every subsystem may need: its instance, the main window with
// its system menu and commands, the PollWait dialog, the dialog that answers F1, the help file, the
// icons and the slider brushes.
#pragma once

#include <windows.h>

// The commands that start-up appends to the system menu. The fourth one is Clear or Show,
// depending on the display state.
enum { CmdPollNow = 1, CmdSetup = 2, CmdAbout = 3, CmdClear = 4, CmdShow = 5, CmdHelp = 6 };

// The help request that DIALOGFILTERPROC posts to HelpTarget: WM_USER with this wParam.
#define HELP_REQUEST 100

extern HINSTANCE ProgramInstance; // the running program's instance handle
extern char HelpFile[128];        // POSTLET.HLP beside the program file
extern HWND MainWindow;
extern HMENU SystemMenu; // the main window's system menu, once the commands are in it
extern HWND DesktopWindow;
extern HWND PollWaitDialog; // the open PollWait dialog, or 0
extern HWND HelpTarget;     // the open dialog that answers F1

// The two icons as loaded at start (NOMAIL.ICO and NEWMAIL.ICO beside the program replace the
// built-in ones); the main window and the Colours dialog's samples show them.
extern HICON NoMailIcon;
extern HICON MailIcon;
// Solid pure red, green and blue, made with the main window and deleted with it, for the colour
// sliders of the Colours dialog.
extern HBRUSH RedBrush;
extern HBRUSH GreenBrush;
extern HBRUSH BlueBrush;
