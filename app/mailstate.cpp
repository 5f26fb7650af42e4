// The switch between the no-mail and the mail display. Everything the user sees follows the mail
// state together: the class icon, the window colour, the picture or header list, the title and
// the fourth system-menu command. New mail also brings the window action, the activation, the
// sounds (per message under the WAVBase option) and the alarm, which repeats the sound every
// AlarmInterval seconds until the user pays attention.
#include "app/mailstate.h"

#include "app/mainwindow.h"
#include "app/trayicon.h"
#include "app/winmain.h"
#include "common/errorbox.h"
#include "common/geometry.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "paths/reader.h"
#include "sound/playsound.h"
#include "sound/wavbase.h"

WORD AlarmOn = 0;
int16_t AlarmCountdown = 0;

namespace {

// A setting's sound file, already expanded; an empty name plays nothing.
void PlayExpanded(LPCSTR file) {
    if (file[0] != '\0') sndPlaySound(file, SND_ASYNC | SND_NODEFAULT);
}

// Gives the class a new solid background brush and deletes the one it replaces.
void SetWindowColor(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HBRUSH previous = SetClassWord(MainWindow, GCW_HBRBACKGROUND, brush);
    if (previous != 0 && previous != GetStockObject(WHITE_BRUSH)) DeleteObject(previous);
}

// A minimized window is redrawn at once, frame, background and all.
void RedrawIcon() {
    RedrawWindow(MainWindow, nullptr, 0,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                     RDW_FRAME);
}

void EndPlacing() {
    if (Placing > 0) --Placing;
}

BOOL InNormalState() {
    return !IsIconic(MainWindow) && !IsZoomed(MainWindow);
}

void PlayHeaderSounds() {
    for (int i = 0; i < HeaderList.count; ++i) {
        int index = HeaderList.shown[i].soundIndex;
        if (index == -1) {
            if (Settings.WAVBaseDefault[0] != '\0') PlayExpanded(Settings.WAVBaseDefaultExpanded);
        } else if (index >= 0) {
            char file[129];
            lstrcpyn(file, WAVBaseSoundFile(index), sizeof file);
            PlaySoundFile(file);
        }
    }
}

void PlayNewMailSounds() {
    if (Settings.SoundOption == SoundWAVBase) PlayHeaderSounds();
    if (Settings.Alarm && !AlarmOn) {
        // The alarm makes the first sound a second from now.
        StartAlarm();
    } else if (Settings.SoundOption == SoundBeep) {
        MessageBeep(0);
    } else if (Settings.SoundOption == SoundCustom) {
        PlayExpanded(Settings.SoundFileExpanded);
    }
    // The reader starts, or comes to the front when it runs already.
    if (Settings.LaunchOnMail) StartMailReader();
}

} // namespace

void ShowNoMail(BOOL fromPoll) {
    ++Placing;
    IconHovered = 0;
    if (MailStamp > 0) {
        SetDisplayState(MailCleared);
    } else {
        ClearShown();
        SetDisplayState(NoMail);
    }
    SetClassWord(MainWindow, GCW_HICON, NoMailIcon);
    SetWindowColor(Settings.ColorList[ColorNoMailBack]);
    CurrentPicture = NoMailPicture;
    if (IsIconic(MainWindow)) RedrawIcon();
    if (fromPoll) ForgetSeenFiles();

    if (fromPoll && Settings.WindowAction != ActionNone) {
        if (Settings.WindowAction == ActionToTop) {
            if (!InNormalState())
                SetWindowPos(MainWindow, HWND_NOTOPMOST, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
            else
                SetWindowPos(MainWindow, HWND_NOTOPMOST, 0, 0,
                             OuterLength(Settings.NoHeaderSize.cx),
                             OuterLength(Settings.NoHeaderSize.cy), SWP_NOMOVE | SWP_NOACTIVATE);
        } else if (Settings.WindowAction == ActionRestore) {
            ShowWindow(MainWindow, SW_HIDE);
            PlaceWindow(SW_MINIMIZE);
            if (Settings.HideIcon) HideWindowIcon();
        }
    } else if (InNormalState()) {
        SetWindowPos(MainWindow, 0, 0, 0, OuterLength(Settings.NoHeaderSize.cx),
                     OuterLength(Settings.NoHeaderSize.cy),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The header view cannot be active in these states, so the short title is the one.
    if (Settings.HideIcon && IsIconic(MainWindow))
        HideWindowIcon();
    else
        SetShortTitle();
    HideMailNotification();
    StopAlarm();
    EndPlacing();
}

void ShowMail(BOOL newMail, BOOL rescanFile) {
    ++Placing;
    IconHovered = 0;
    BOOL fileSource =
        Settings.MessageSource == SourceDiskFile || Settings.MessageSource == SourcePMailNetWare;
    if (fileSource && rescanFile) ScanMailFiles();
    SetDisplayState(MailShown);
    SetClassWord(MainWindow, GCW_HICON, MailIcon);
    SetWindowColor(Settings.ColorList[Settings.ShowHeaders ? ColorHeaderBack : ColorMailBack]);
    CurrentPicture = MailPicture;

    if (!Minimized && HeaderViewActive())
        SetLongTitle();
    else
        SetShortTitle();
    if (IsIconic(MainWindow)) {
        // A hidden icon shows again.
        if (Settings.HideIcon) PlaceWindow(SW_SHOWNA);
        RedrawIcon();
    }
    if (newMail && Settings.ActivateWindow) SetActiveWindow(MainWindow);

    BOOL growToHeaders = Settings.ShowHeaders && InNormalState();
    if (newMail && Settings.WindowAction != ActionNone) {
        if (Settings.WindowAction == ActionToTop) {
            if (growToHeaders)
                SetWindowPos(MainWindow, HWND_TOP, 0, 0, OuterLength(Settings.HeaderSize.cx),
                             OuterLength(Settings.HeaderSize.cy), SWP_NOMOVE | SWP_NOACTIVATE);
            else
                SetWindowPos(MainWindow, HWND_TOP, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        } else if (Settings.WindowAction == ActionRestore) {
            // Restores a minimized window to its normal place and size without activating it.
            PlaceWindow(SW_SHOWNOACTIVATE);
        }
    } else if (growToHeaders) {
        SetWindowPos(MainWindow, 0, 0, 0, OuterLength(Settings.HeaderSize.cx),
                     OuterLength(Settings.HeaderSize.cy),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    if (newMail) {
        ShowMailNotification();
        PlayNewMailSounds();
    }
    EndPlacing();
}

void StartAlarm() {
    if (AlarmOn || Settings.SoundOption == SoundNone) return;
    AlarmCountdown = 0;
    if (SetTimer(MainWindow, AlarmTimer, 1000, AlarmThunk) == 0) {
        ErrorBox("Can't set alarm\n\nToo many timers in use");
        return;
    }
    AlarmOn = 1;
}

void StopAlarm() {
    if (!AlarmOn) return;
    KillTimer(MainWindow, AlarmTimer);
    AlarmOn = 0;
}

void CALLBACK ALARMPROC(HWND window, UINT message, UINT id, DWORD time) {
    // While the Setup or About dialog is open the alarm waits, and so does its counter.
    if (DialogOpen) return;
    if (AlarmCountdown == 0) {
        if (Settings.SoundOption == SoundBeep)
            MessageBeep(0);
        else if (Settings.SoundOption == SoundCustom || Settings.SoundOption == SoundWAVBase)
            PlayExpanded(Settings.SoundFileExpanded);
    }
    int interval = Settings.AlarmInterval > 0 ? Settings.AlarmInterval : 1;
    AlarmCountdown = static_cast<int16_t>((AlarmCountdown + 1) % interval);
}
