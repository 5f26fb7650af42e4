// The main program's procedures and state that the dialogs reach up to: the Setup dialog brings
// the running program in line with new settings (display, pictures, title, icon, alarm, the
// configuration file), and Setup and About wait behind the PollWait dialog during a poll. The
// dialogs sit below app/, so they reach these through this record, which the program's start
// state (ResetProgramState) fills.
#pragma once

#include <windows.h>

struct PROGRAMCALLS {
    void (*OpenPollWait)();
    void (*ShowMail)(BOOL newMail, BOOL rescanFile);
    void (*ShowNoMail)(BOOL fromPoll);
    void (*StopAlarm)();
    // Writes every setup key and the WAVBase; clears SetupChanged.
    void (*SaveSettings)();
    // Makes the no-mail picture, the mail picture or both again on the current colours, and lets
    // the window show the one that fits its class icon.
    void (*RemakePictures)(BOOL noMail, BOOL mail);
    BOOL (*HeaderViewActive)();
    void (*HideWindowIcon)();
    void (*ShowWindowIcon)();
    void (*SetShortTitle)();
    void (*SetLongTitle)();
    const WORD* AlarmOn;   // the alarm timer is set
    const WORD* Minimized; // the main window was last minimized
    const WORD* Maximized; // the main window was last maximized
    const HICON* NoMailIcon;
    const HICON* MailIcon;
};

extern PROGRAMCALLS Program;
