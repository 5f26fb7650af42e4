// OK and Save of the Setup dialog: the text fields are checked and stored, and the running
// notifier is brought in line with the new settings without a restart. The snapshot of the
// dialog's opening tells what changed, so that only what must start afresh does: the mail state
// where the mailbox changed, the messaging sessions where their login changed.
#include "common/errorbox.h"
#include "common/geometry.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/programcalls.h"
#include "dialogs/setup.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "net/transport.h"
#include "paths/environment.h"
#include "paths/pathcheck.h"
#include "sound/wavbase.h"
#include "sources/mapi.h"
#include "sources/netware.h"
#include "sources/vim.h"

namespace {

// The callers show their message before they get here; this puts the focus on the edit to correct
// and gives FALSE, so that a failed check ends ValidateSetup in one statement.
BOOL Fail(HWND dialog, int edit) {
    SetFocus(GetDlgItem(dialog, edit));
    return FALSE;
}

// An expansion into its setting's expanded form; a failed one (its message shown) leaves it empty.
BOOL ExpandInto(LPCSTR text, LPSTR expanded, int size) {
    LPCSTR result = ExpandEnvironment(text);
    lstrcpyn(expanded, result != nullptr ? result : "", size);
    return result != nullptr;
}

// The comparison minds case, so "Inbox" against "inbox" counts as a change and restarts what
// depends on it.
BOOL Same(LPCSTR a, LPCSTR b) {
    return lstrcmp(a, b) == 0;
}

BOOL IsMapiSource(BYTE source) {
    return source == SourceMSMail || source == SourceWindowsMessaging;
}

BOOL IsNetSource(BYTE source) {
    return source == SourcePop3 || source == SourceImap4;
}

// Whether a setting that OK must record differs from the snapshot; the two window colours are
// recorded through the picture marks instead.
BOOL SetupDiffers(const SETTINGS& s) {
    // A setting added to the dialog needs a term here, or a plain OK leaves SetupChanged unset for
    // it, and a line in RestoreSetupSnapshot, or Cancel keeps the edit.
    const SETTINGS& n = Settings;
    return n.PollInterval != s.PollInterval || n.AlarmInterval != s.AlarmInterval ||
           n.LaunchReader != s.LaunchReader || n.LaunchOnMail != s.LaunchOnMail ||
           n.SuspendPoll != s.SuspendPoll || n.LastIconPosition != s.LastIconPosition ||
           n.ShowHeaders != s.ShowHeaders || n.ReverseSort != s.ReverseSort ||
           n.UnreadOnly != s.UnreadOnly || n.NetErrors != s.NetErrors ||
           n.ColorList[ColorHeaderBack] != s.ColorList[ColorHeaderBack] ||
           n.ColorList[ColorFromText] != s.ColorList[ColorFromText] ||
           n.ColorList[ColorSubjectText] != s.ColorList[ColorSubjectText] ||
           n.WindowAction != s.WindowAction || n.ActivateWindow != s.ActivateWindow ||
           n.HideIcon != s.HideIcon || n.MessageSource != s.MessageSource ||
           n.SoundOption != s.SoundOption || n.Alarm != s.Alarm || n.TrayIcon != s.TrayIcon ||
           n.Notify != s.Notify || !Same(n.WindowCaption, s.WindowCaption) ||
           !Same(n.MailFile, s.MailFile) || !Same(n.MailReader, s.MailReader) ||
           !Same(n.SoundFile, s.SoundFile) || !Same(n.Login, s.Login) ||
           !Same(n.Password, s.Password) || !Same(n.MailHost, s.MailHost) ||
           !Same(n.IMAPMailBox, s.IMAPMailBox) || n.Security != s.Security ||
           !Same(n.WAVBaseDefault, s.WAVBaseDefault);
}

// The state is reset before the display is told, so that ShowNoMail runs on a state without mail.
void EmptyMailDisplay() {
    ResetMailState();
    Program.ShowNoMail(FALSE);
}

// The mail display after the change: a fresh start where the mailbox changed, else the header
// list brought up to the header options.
void RefreshMail(const SETTINGS& s) {
    // The mail file is compared as typed, not expanded, and its change counts whatever the source
    // is.
    if (Settings.MessageSource != s.MessageSource || !Same(Settings.MailFile, s.MailFile)) {
        EmptyMailDisplay();
        return;
    }
    // Without headers, or with no mail on display, there is no list to bring up to date. A list
    // just switched on while empty is filled through ShowMail; otherwise a changed order matters
    // only from two entries up.
    if (!Settings.ShowHeaders || DisplayState != MailShown) return;
    if (!s.ShowHeaders && HeaderList.count == 0)
        Program.ShowMail(FALSE, TRUE);
    else if (Settings.ReverseSort != s.ReverseSort && HeaderList.count > 1)
        ResortShown();
}

// Only a change of ShowHeaders moves the window to the other stored size; a minimized or maximized
// window keeps its state.
void ResizeForView(const SETTINGS& s) {
    if (Settings.ShowHeaders == s.ShowHeaders || *Program.Minimized || *Program.Maximized) return;
    // The size follows the view now active, not the option alone, so RefreshMail has to run first.
    SIZE16 size = Program.HeaderViewActive() ? Settings.HeaderSize : Settings.NoHeaderSize;
    // The flags make Windows ignore the zero position and the zero insert-after handle; only the
    // size is applied.
    SetWindowPos(MainWindow, 0, 0, 0, OuterLength(size.cx), OuterLength(size.cy),
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

// An open window only gets its title renewed. For a minimized one the first matching case wins,
// and the later ones are skipped.
void RetitleAndIcon(const SETTINGS& s) {
    if (!*Program.Minimized) {
        if (Program.HeaderViewActive())
            Program.SetLongTitle();
        else
            Program.SetShortTitle();
        return;
    }
    // HideIcon takes the icon away only while no mail is on show. With HideIcon on before and
    // after, a changed TrayIcon therefore moves the icon if mail is shown and does nothing if it
    // is not.
    BOOL noMailShown = !MailPresent || DisplayState == MailCleared;
    if (Settings.HideIcon && !s.HideIcon && noMailShown)
        Program.HideWindowIcon();
    else if (!Settings.HideIcon && s.HideIcon && noMailShown)
        Program.ShowWindowIcon();
    else if (Settings.TrayIcon != s.TrayIcon && !(Settings.HideIcon && noMailShown))
        Program.ShowWindowIcon(); // from the desktop into the tray or back
    else if (!Same(Settings.WindowCaption, s.WindowCaption) && (!Settings.HideIcon || MailPresent))
        Program.SetShortTitle();
}

// The brush is made anew on each OK or Save, from the colour of the view that is active once
// RefreshMail is done; the header view goes before the mail and no-mail colours.
void ReplaceBackground() {
    DWORD color = Program.HeaderViewActive()  ? Settings.ColorList[ColorHeaderBack]
                  : DisplayState == MailShown ? Settings.ColorList[ColorMailBack]
                                              : Settings.ColorList[ColorNoMailBack];
    HBRUSH brush = CreateSolidBrush(color);
    // The class gets the new brush before the old one is deleted, so it never holds a dead handle.
    // The stock white brush belongs to the system and is left alone.
    HBRUSH previous = SetClassWord(MainWindow, GCW_HBRBACKGROUND, brush);
    if (previous != 0 && previous != GetStockObject(WHITE_BRUSH)) DeleteObject(previous);
}

// Both MAPI sources count as one here: a session is started on entering the pair, ended on leaving
// it, and within it restarted for a changed login or password.
void RestartMapi(const SETTINGS& s) {
    BOOL now = IsMapiSource(Settings.MessageSource);
    BOOL before = IsMapiSource(s.MessageSource);
    if (now && before) {
        // With no session there is nothing to end, so OK simply tries to start one again, even if
        // no setting changed.
        if (MapiState.session == 0) {
            ResetMailState();
            StartMapi();
        } else if (!Same(Settings.Login, s.Login) || !Same(Settings.Password, s.Password)) {
            EmptyMailDisplay();
            // The old session, opened with the former login, is ended before a new one is started
            // with the present one.
            EndMapi();
            StartMapi();
        }
    } else if (now) {
        StartMapi();
    } else if (before) {
        EndMapi();
    }
}

// This follows the pattern of RestartMapi, but a changed MailHost also calls for a new session.
void RestartVim(const SETTINGS& s) {
    BOOL now = Settings.MessageSource == SourceVim;
    BOOL before = s.MessageSource == SourceVim;
    if (now && before) {
        if (VimState.session == 0) {
            ResetMailState();
            StartVim();
        } else if (!Same(Settings.Login, s.Login) || !Same(Settings.Password, s.Password) ||
                   !Same(Settings.MailHost, s.MailHost)) {
            EmptyMailDisplay();
            EndVim();
            StartVim();
        }
    } else if (now) {
        StartVim();
    } else if (before) {
        EndVim();
    }
}

} // namespace

// The texts go straight into Settings, even if a check then fails; the dialog stays open, and
// Cancel takes them back from the snapshot. The expanded forms are not touched here. The first
// failure ends the checks.
BOOL ValidateSetup(HWND dialog, int captionEdit, int mailFileEdit, int readerEdit, int soundEdit) {
    GetDlgItemText(dialog, captionEdit, Settings.WindowCaption, sizeof Settings.WindowCaption);
    GetDlgItemText(dialog, readerEdit, Settings.MailReader, sizeof Settings.MailReader);
    GetDlgItemText(dialog, mailFileEdit, Settings.MailFile, sizeof Settings.MailFile);
    GetDlgItemText(dialog, soundEdit, Settings.SoundFile, sizeof Settings.SoundFile);
    if (Settings.WindowCaption[0] != '\0' && ExpandEnvironment(Settings.WindowCaption) == nullptr)
        return Fail(dialog, captionEdit);
    // An empty mail file passes; for a disk file the dialog keeps OK and Save disabled while the
    // edit is empty.
    if (Settings.MailFile[0] != '\0') {
        if (Settings.MessageSource == SourceDiskFile) {
            LPCSTR expanded = ExpandEnvironment(Settings.MailFile);
            if (expanded == nullptr || !CheckMailFile(expanded)) return Fail(dialog, mailFileEdit);
        } else if (Settings.MessageSource == SourcePMailNetWare) {
            // The server index function is called only after LoadNetWareLibrary succeeds, so the
            // order of the two conditions below must stay.
            LPCSTR expanded = ExpandEnvironment(Settings.MailFile);
            if (expanded == nullptr) {
                ErrorBox("Invalid NetWare server");
                return Fail(dialog, mailFileEdit);
            }
            // Without the library the server cannot be checked; its own message said so.
            if (LoadNetWareLibrary() && lpfnGetNWServerIndex(expanded) == -1) {
                ErrorBox("Invalid NetWare server");
                return Fail(dialog, mailFileEdit);
            }
        }
    }
    if (Settings.MailReader[0] != '\0') {
        LPCSTR expanded = ExpandEnvironment(Settings.MailReader);
        if (expanded == nullptr || !CheckMailReader(expanded)) return Fail(dialog, readerEdit);
    }
    // A file name left over from another sound option is not checked, so it cannot hold up OK.
    if ((Settings.SoundOption == SoundCustom || Settings.SoundOption == SoundWAVBase) &&
        Settings.SoundFile[0] != '\0') {
        LPCSTR expanded = ExpandEnvironment(Settings.SoundFile);
        if (expanded == nullptr || !CheckSoundFile(expanded)) return Fail(dialog, soundEdit);
    }
    // The login data is edited in the nested Login dialog, so the checks from here on have no edit
    // to focus and return FALSE directly.
    if (Settings.MessageSource == SourceMSMail && Settings.Login[0] == '\0') {
        ErrorBox("Missing login");
        return FALSE;
    }
    if (Settings.MessageSource == SourceWindowsMessaging && Settings.Login[0] == '\0') {
        ErrorBox("Missing profile");
        return FALSE;
    }
    // The IMAP mailbox may stay empty; only login, password and host are demanded.
    if (IsNetSource(Settings.MessageSource) &&
        (Settings.Login[0] == '\0' || Settings.Password[0] == '\0' ||
         Settings.MailHost[0] == '\0')) {
        ErrorBox("Missing POP3/IMAP login, password, or hostname");
        return FALSE;
    }
    return TRUE;
}

// Meant to run after ValidateSetup has passed. The order matters: texts first, then their expanded
// forms, then the scan path.
void ReadSetupFields(HWND dialog) {
    GetDlgItemText(dialog, IdCaption, Settings.WindowCaption, sizeof Settings.WindowCaption);
    GetDlgItemText(dialog, IdMailFile, Settings.MailFile, sizeof Settings.MailFile);
    GetDlgItemText(dialog, IdMailReader, Settings.MailReader, sizeof Settings.MailReader);
    GetDlgItemText(dialog, IdSoundFile, Settings.SoundFile, sizeof Settings.SoundFile);
    char number[16];
    GetDlgItemText(dialog, IdPollInterval, number, sizeof number);
    int poll = ParseSetupNumber(number);
    // Five is the least poll interval: "3", an empty edit or a negative number all give 5, while
    // "12" stays 12. ParseSetupNumber stops at 32767, so the cast loses nothing.
    Settings.PollInterval = static_cast<int16_t>(poll <= 5 ? 5 : poll);
    GetDlgItemText(dialog, IdAlarmInterval, number, sizeof number);
    int alarm = ParseSetupNumber(number);
    // The same with a floor of 1: "0" or an empty edit gives 1.
    Settings.AlarmInterval = static_cast<int16_t>(alarm <= 1 ? 1 : alarm);
    ExpandInto(Settings.WindowCaption, Settings.WindowCaptionExpanded,
               sizeof Settings.WindowCaptionExpanded);
    ExpandInto(Settings.MailFile, Settings.MailFileExpanded, sizeof Settings.MailFileExpanded);
    ExpandInto(Settings.MailReader, Settings.MailReaderExpanded,
               sizeof Settings.MailReaderExpanded);
    ExpandInto(Settings.SoundFile, Settings.SoundFileExpanded, sizeof Settings.SoundFileExpanded);
    ResolveMailPath();
}

// The steps build on each other: the fields are stored before the dialog ends, and the mail
// display is settled before size, title and background, which ask which view is active.
void ApplySetup(HWND dialog, int button) {
    if (!ValidateSetup(dialog, IdCaption, IdMailFile, IdMailReader, IdSoundFile)) return;
    // Once the checks have passed there is no Cancel any more, so the backup is given up and its
    // name cleared.
    if (SetupWAVBaseBackup[0] != '\0') DropWAVBaseBackup(SetupWAVBaseBackup);
    SetupWAVBaseBackup[0] = '\0';
    ReadSetupFields(dialog);
    EndDialog(dialog, 1);
    // The snapshot still holds the values of the opening; each step below compares it with the
    // live Settings.
    const SETTINGS& s = SetupSnapshot.settings;
    // An alarm already sounding is stopped when its option has just been switched off.
    if (*Program.AlarmOn && !Settings.Alarm) Program.StopAlarm();
    if (NoMailColorChanged || MailColorChanged) {
        Program.RemakePictures(NoMailColorChanged, MailColorChanged);
        SetupChanged = 1;
    }
    // Save writes the settings now; OK only marks them as changed. A mark from earlier is not
    // cleared by an OK without changes.
    if (button == IdSave)
        Program.SaveSettings();
    else if (WAVBaseChanged || SetupDiffers(s))
        SetupChanged = 1;
    if (!SetupRequired) RefreshMail(s);
    ResizeForView(s);
    RetitleAndIcon(s);
    ReplaceBackground();
    RestartMapi(s);
    RestartVim(s);
    // The mailbox and the security choice count as well, since either may lead to different mail
    // on the same host.
    if (IsNetSource(Settings.MessageSource) &&
        (!Same(Settings.Login, s.Login) || !Same(Settings.Password, s.Password) ||
         !Same(Settings.MailHost, s.MailHost) || !Same(Settings.IMAPMailBox, s.IMAPMailBox) ||
         Settings.Security != s.Security)) {
        ForgetHostAddress();
        EmptyMailDisplay();
    }
    // Turning this option either way changes which messages count, so the mail state starts
    // afresh.
    if (Settings.UnreadOnly != s.UnreadOnly) EmptyMailDisplay();
    // The stamp belongs to the former mail file and must not be compared with the new one.
    if (!Same(Settings.MailFile, s.MailFile)) newestStamp = 0;
    // The whole window is erased and redrawn, which brings out the new background brush.
    InvalidateRect(MainWindow, nullptr, TRUE);
    // Cleared last, when the program is in line with the settings; a failed validation returns
    // early and leaves it set, as the dialog is still open.
    DialogOpen = 0;
}
