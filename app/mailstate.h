// The mail state's two displays and the switch between them: icon, window colour, picture or
// header list, title, the Clear/Show command, the window action, the sounds and the alarm.
#pragma once

#include <windows.h>

extern WORD AlarmOn;           // the alarm timer is set
extern int16_t AlarmCountdown; // alarm ticks counted modulo Settings.AlarmInterval

// fromPoll: a poll found the mailbox empty (the window action applies and the seen files are
// forgotten); FALSE for the Clear command and the Setup dialog.
void ShowNoMail(BOOL fromPoll);
// newMail: new mail arrived (window action, activation, sounds, alarm); rescanFile: the file
// sources read their files again first.
void ShowMail(BOOL newMail, BOOL rescanFile);
void StartAlarm();
void StopAlarm();
void CALLBACK ALARMPROC(HWND window, UINT message, UINT id, DWORD time);
