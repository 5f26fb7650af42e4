// What the entry point makes and remembers for the rest of the program: the instance, the main
// window and its system menu, the icons and pictures, the font metrics of the display and the
// callback thunks of the two timers.
#pragma once

#include <windows.h>

// The commands that start-up appends to the system menu. The fourth one is Clear or Show,
// depending on the display state.
enum { CmdPollNow = 1, CmdSetup = 2, CmdAbout = 3, CmdClear = 4, CmdShow = 5, CmdHelp = 6 };

// The two timers of the main window, both ticking once a second.
enum { PollTimer = 1, AlarmTimer = 2 };

extern HINSTANCE ProgramInstance; // the running program's instance handle
extern char HelpFile[128];        // POSTLET.HLP beside the program file
extern char ClassName[24];        // "Postlet" and the instance handle
extern HWND MainWindow;
extern HMENU SystemMenu; // the main window's system menu, once the commands are in it
extern HWND DesktopWindow;

extern HICON NoMailIcon;
extern HICON MailIcon;
extern HBITMAP NoMailBitmap;  // "NOMAIL_BMP" as loaded
extern HBITMAP MailBitmap;    // "MAIL_BMP" as loaded
extern HBITMAP NoMailPicture; // the loaded bitmaps on the window colours
extern HBITMAP MailPicture;
extern HBITMAP CurrentPicture; // the one of the two pictures that the window shows

extern int16_t LineHeight; // height plus external leading of the display's font
extern int16_t CharWidth;  // its average character width

extern TIMERPROCFN TimerThunk; // TIMERPROC as the poll timer calls it
extern TIMERPROCFN AlarmThunk; // ALARMPROC as the alarm timer calls it

// Takes the main window's system menu into SystemMenu and appends the program's commands to it,
// "C&lear" grayed.
void AppendCommands();
