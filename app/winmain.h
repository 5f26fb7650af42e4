// What the entry point makes and remembers for the main window besides the program's handles
// (common/program.h): the class name, the icons and pictures, the font metrics of the display and
// the callback thunks of the two timers.
#pragma once

#include <windows.h>

#include "common/program.h"

// The two timers of the main window, both ticking once a second.
enum { PollTimer = 1, AlarmTimer = 2 };

extern char ClassName[24]; // "Postlet" and the instance handle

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
