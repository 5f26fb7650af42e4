// The Setup dialog's procedure: filling the controls from Settings, the rules that enable and show
// them, the commands of its buttons, and Cancel, which puts the snapshot back. Check boxes, radio
// buttons and the nested dialogs change Settings at once; the text fields are read on OK or Save.
#include "common/pollstate.h"
#include "common/program.h"
#include "common/programcalls.h"
#include "dialogs/colors.h"
#include "dialogs/helpfilter.h"
#include "dialogs/login.h"
#include "dialogs/netwareserver.h"
#include "dialogs/setup.h"
#include "paths/browse.h"
#include "paths/environment.h"
#include "sound/playsound.h"
#include "sound/wavbase.h"
#include "sound/wavbasedlg.h"

#include <win16/commdlg.h>

#include <cstdio>

// Filled by OnInitDialog, then read by RestoreSetupSnapshot on Cancel and by ApplySetup to find
// what changed.
SETUPSNAPSHOT SetupSnapshot = {};
char SetupWAVBaseBackup[144] = "";

namespace {

// The sources, actions and sounds each need consecutive ids in the order of their setting's
// values, because the code turns one into the other by adding or subtracting the first id.
enum {
    IdAlarmLabel = 105,
    IdAlarmSeconds = 107,
    IdMailFileLabel = 109,
    IdServerLabel = 110,
    IdBrowseMailFile = 112,
    IdBrowseReader = 114,
    IdSoundLabel = 115,
    IdBrowseSound = 117,
    IdTest = 118,
    IdFirstSource = 119,
    IdLastSource = 125,
    IdLaunchReader = 126,
    IdLastIconPosition = 127,
    IdShowHeaders = 128,
    IdReverseSort = 129,
    IdUnreadOnly = 130,
    IdNetErrors = 131,
    IdActivate = 132,
    IdHideIcon = 133,
    IdFirstAction = 134,
    IdLastAction = 136,
    IdFirstSound = 137,
    IdLastSound = 140,
    IdAlarm = 141,
    IdLaunchOnMail = 142,
    IdSuspendPoll = 143,
    IdColors = 144,
    IdWAVBase = 145,
    IdHelp = 146,
    IdLogin = 147,
    IdTrayIcon = 148,
    IdNotify = 149
};

// Edit notifications while the dialog fills its edits are not the user's.
BOOL InitComplete = FALSE;

// The check box of each flag that a click turns over.
struct FLAGBUTTON {
    // The id of the check box; the flag pointer leads into the live Settings, so a click takes
    // effect there at once.
    int id;
    WORD* flag;
};
// One table serves both the filling in OnInitDialog and the clicks in ToggleFlag; a new check box
// needs its entry here.
const FLAGBUTTON FlagButtons[] = {
    {IdShowHeaders, &Settings.ShowHeaders},
    {IdReverseSort, &Settings.ReverseSort},
    {IdUnreadOnly, &Settings.UnreadOnly},
    {IdNetErrors, &Settings.NetErrors},
    {IdActivate, &Settings.ActivateWindow},
    {IdHideIcon, &Settings.HideIcon},
    {IdLaunchReader, &Settings.LaunchReader},
    {IdLaunchOnMail, &Settings.LaunchOnMail},
    {IdSuspendPoll, &Settings.SuspendPoll},
    {IdLastIconPosition, &Settings.LastIconPosition},
    {IdAlarm, &Settings.Alarm},
    {IdTrayIcon, &Settings.TrayIcon},
    {IdNotify, &Settings.Notify},
};

void Enable(HWND dialog, int id, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, id), enable);
}

// Character index 0 selects the first line, which in a single-line edit is the whole text.
int EditLength(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessage(dialog, id, EM_LINELENGTH, 0, 0));
}

BOOL OkEnabled(HWND dialog) {
    return Settings.MessageSource != SourceDiskFile || EditLength(dialog, IdMailFile) > 0;
}

BOOL SoundFileUsed() {
    return Settings.SoundOption == SoundCustom || Settings.SoundOption == SoundWAVBase;
}

BOOL TestEnabled(HWND dialog) {
    return SoundFileUsed() && EditLength(dialog, IdSoundFile) > 0;
}

// OK and Save run the same validation, so they are enabled and disabled together.
void ApplyOkEnabled(HWND dialog) {
    BOOL enable = OkEnabled(dialog);
    Enable(dialog, IDOK, enable);
    Enable(dialog, IdSave, enable);
}

// Run at opening and on each change of source, after Settings.MessageSource is set. Exactly one of
// the two labels is visible: the server label for PMail/NetWare, else the mail-file label, which
// is greyed unless the source is a disk file.
void ApplySourceRules(HWND dialog) {
    BYTE source = Settings.MessageSource;
    BOOL server = source == SourcePMailNetWare;
    Enable(dialog, IdMailFileLabel, source == SourceDiskFile);
    ShowWindow(GetDlgItem(dialog, IdMailFileLabel), server ? SW_HIDE : SW_SHOWNA);
    Enable(dialog, IdServerLabel, server);
    ShowWindow(GetDlgItem(dialog, IdServerLabel), server ? SW_SHOWNA : SW_HIDE);
    BOOL fileSource = source == SourceDiskFile || server;
    Enable(dialog, IdMailFile, fileSource);
    Enable(dialog, IdBrowseMailFile, fileSource);
    // This range test relies on the numeric order of the source constants: those from SourceMSMail
    // to SourceImap4 use the Login dialog.
    Enable(dialog, IdLogin, source >= SourceMSMail && source <= SourceImap4);
    Enable(dialog, IdNetErrors, source == SourcePop3 || source == SourceImap4);
    ApplyOkEnabled(dialog);
}

// The interval needs both a sound and the alarm. With no sound the controls are greyed, but
// Settings.Alarm keeps its value for when a sound is chosen again.
void ApplyAlarmRules(HWND dialog) {
    BOOL alarm = Settings.SoundOption != SoundNone && Settings.Alarm;
    Enable(dialog, IdAlarmLabel, alarm);
    Enable(dialog, IdAlarmInterval, alarm);
    Enable(dialog, IdAlarmSeconds, alarm);
}

void ApplySoundRules(HWND dialog) {
    BOOL used = SoundFileUsed();
    Enable(dialog, IdSoundLabel, used);
    Enable(dialog, IdSoundFile, used);
    Enable(dialog, IdBrowseSound, used);
    Enable(dialog, IdTest, TestEnabled(dialog));
    Enable(dialog, IdWAVBase, Settings.SoundOption == SoundWAVBase);
    Enable(dialog, IdAlarm, Settings.SoundOption != SoundNone);
    // The alarm interval depends on the sound option too, so its rules follow here.
    ApplyAlarmRules(dialog);
}

// The limit holds for what the user enters, not for text set by the program, so a longer stored
// value still appears whole.
void FillEdit(HWND dialog, int id, LPCSTR text, int limit) {
    SendDlgItemMessage(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SetDlgItemText(dialog, id, text);
}

void FillNumber(HWND dialog, int id, int value) {
    // Eight bytes hold any 16-bit value: "-32768" takes seven with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    FillEdit(dialog, id, text, 4);
}

BOOL OnInitDialog(HWND dialog) {
    // Settings are not opened for editing during a poll. The wait dialog is opened unless it is
    // there already, and Setup is noted as the deferred request unless another one is waiting. The
    // dialog ends before DialogOpen or the snapshot is touched.
    if (PollBusy()) {
        if (PollWaitDialog == 0) Program.OpenPollWait();
        if (DeferredRequest == RequestNone) DeferredRequest = RequestSetup;
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Set only once the dialog really opens; Cancel and a completed ApplySetup clear it.
    DialogOpen = 1;
    InitComplete = FALSE;
    HelpTarget = dialog;
    // These marks count colour changes since this opening; ApplySetup remakes the pictures from
    // them.
    NoMailColorChanged = 0;
    MailColorChanged = 0;
    FillEdit(dialog, IdCaption, Settings.WindowCaption, 40);
    FillEdit(dialog, IdMailFile, Settings.MailFile, 127);
    FillEdit(dialog, IdMailReader, Settings.MailReader, 127);
    FillEdit(dialog, IdSoundFile, Settings.SoundFile, 127);
    FillNumber(dialog, IdPollInterval, Settings.PollInterval);
    FillNumber(dialog, IdAlarmInterval, Settings.AlarmInterval);
    for (const FLAGBUTTON& button : FlagButtons) CheckDlgButton(dialog, button.id, *button.flag);
    // A source value of 2, for example, marks button 119 + 2 = 121.
    CheckRadioButton(dialog, IdFirstSource, IdLastSource, IdFirstSource + Settings.MessageSource);
    CheckRadioButton(dialog, IdFirstSound, IdLastSound, IdFirstSound + Settings.SoundOption);
    CheckRadioButton(dialog, IdFirstAction, IdLastAction, IdFirstAction + Settings.WindowAction);
    // The rules come after the filling because they read the lengths of the edits.
    ApplySourceRules(dialog);
    ApplySoundRules(dialog);
    Enable(dialog, IdReverseSort, Settings.ShowHeaders);
    // Taken before the user can click anything, since check boxes and radio buttons change
    // Settings at once.
    SetupSnapshot.settings = Settings;
    SetupSnapshot.setupChanged = SetupChanged;
    // If no backup can be made the name stays empty, and both Cancel and ApplySetup pass over it.
    if (!MakeWAVBaseBackup(SetupWAVBaseBackup, sizeof SetupWAVBaseBackup))
        SetupWAVBaseBackup[0] = '\0';
    InitComplete = TRUE;
    return TRUE;
}

// Besides Settings, the WAVBase is put back from its backup, if one was made at opening.
void Cancel(HWND dialog) {
    EndDialog(dialog, 0);
    RestoreSetupSnapshot();
    if (SetupWAVBaseBackup[0] != '\0') RestoreWAVBaseBackup(SetupWAVBaseBackup);
    SetupWAVBaseBackup[0] = '\0';
    DialogOpen = 0;
}

void Help(HWND dialog) {
    WinHelp(dialog, HelpFile, HELP_CONTEXT, 1);
}

// A check box turns its flag over; the mark follows the flag.
BOOL ToggleFlag(HWND dialog, int id) {
    // The new flag is the opposite of the mark on show, so this relies on check boxes that do not
    // turn over by themselves; an automatic one would be turned back.
    for (const FLAGBUTTON& button : FlagButtons) {
        if (button.id != id) continue;
        *button.flag = IsDlgButtonChecked(dialog, id) ? 0 : 1;
        CheckDlgButton(dialog, id, *button.flag);
        // The sort order means something only with headers shown, so its box follows this one.
        if (id == IdShowHeaders) Enable(dialog, IdReverseSort, Settings.ShowHeaders);
        if (id == IdAlarm) ApplyAlarmRules(dialog);
        return TRUE;
    }
    // FALSE tells OnCommand that the id is no check box and has to be looked for elsewhere.
    return FALSE;
}

// The mail-file Browse: the server list for PMail/NetWare, the file dialog for a disk file.
void BrowseMailFile(HWND dialog) {
    if (Settings.MessageSource == SourcePMailNetWare) {
        // DialogBox gives -1 if the dialog cannot be created, so only a positive result means that
        // a server was stored.
        if (ChooseNetWareServer(dialog) > 0) {
            for (char* p = Settings.MailFile; *p != '\0'; ++p)
                if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
            // The edit has to show the choice, because OK reads Settings.MailFile back from it.
            SetDlgItemText(dialog, IdMailFile, Settings.MailFile);
        }
        // The server dialog made itself the target of help requests; Setup takes them back.
        HelpTarget = dialog;
        return;
    }
    if (Settings.MessageSource != SourceDiskFile) return;
    // A mailbox that does not exist yet may be named, in a folder that does.
    BrowseForFileWith(
        dialog, GetDlgItem(dialog, IdMailFile), Settings.MailFile, sizeof Settings.MailFile - 1,
        "All files (*.*)\0*.*\0Star-dot files (*.)\0*.\0Mailbox files (*.MBX)\0*.mbx\0"
        "UUPC mail files (*.SPB)\0*.spb\0Waffle mail files (*.F)\0*.f\0",
        "Mail file", OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST);
}

void TestSound(HWND dialog) {
    GetDlgItemText(dialog, IdSoundFile, Settings.SoundFile, sizeof Settings.SoundFile);
    PlaySoundFile(Settings.SoundFile);
}

// Check boxes and the three radio groups are handled first and return; the switch sees the
// remaining ids.
void OnCommand(HWND dialog, int id, WORD notification) {
    if (ToggleFlag(dialog, id)) return;
    if (id >= IdFirstSource && id <= IdLastSource) {
        // Button 121, for example, stores 121 - 119 = 2, the reverse of the marking in
        // OnInitDialog.
        Settings.MessageSource = static_cast<BYTE>(id - IdFirstSource);
        CheckRadioButton(dialog, IdFirstSource, IdLastSource, id);
        ApplySourceRules(dialog);
        return;
    }
    if (id >= IdFirstAction && id <= IdLastAction) {
        Settings.WindowAction = static_cast<BYTE>(id - IdFirstAction);
        CheckRadioButton(dialog, IdFirstAction, IdLastAction, id);
        return;
    }
    if (id >= IdFirstSound && id <= IdLastSound) {
        Settings.SoundOption = static_cast<BYTE>(id - IdFirstSound);
        CheckRadioButton(dialog, IdFirstSound, IdLastSound, id);
        ApplySoundRules(dialog);
        return;
    }
    switch (id) {
    case IDOK:
    // ApplySetup needs the id to tell Save from OK.
    case IdSave: ApplySetup(dialog, id); break;
    case IDCANCEL: Cancel(dialog); break;
    // By the time of EN_UPDATE the edit already has its new text, so the length is current. Other
    // sources need no check, as OK does not depend on the edit there.
    case IdMailFile:
        if (notification == EN_UPDATE && InitComplete && Settings.MessageSource == SourceDiskFile)
            ApplyOkEnabled(dialog);
        break;
    case IdSoundFile:
        if (notification == EN_UPDATE && InitComplete) Enable(dialog, IdTest, TestEnabled(dialog));
        break;
    case IdBrowseMailFile: BrowseMailFile(dialog); break;
    case IdBrowseReader:
        BrowseForFile(dialog, GetDlgItem(dialog, IdMailReader), Settings.MailReader,
                      sizeof Settings.MailReader - 1,
                      "Programs (*.EXE)\0*.exe\0PIF files (*.PIF)\0*.pif\0All files (*.*)\0*.*\0",
                      "Mail reader");
        break;
    case IdBrowseSound:
        BrowseForFile(dialog, GetDlgItem(dialog, IdSoundFile), Settings.SoundFile,
                      sizeof Settings.SoundFile - 1, SoundFilters, "Sound file");
        break;
    case IdTest: TestSound(dialog); break;
    case IdColors:
        DialogBoxWithHelpKey("ColorBox", dialog, COLORDLGPROC);
        HelpTarget = dialog;
        break;
    case IdWAVBase:
        DialogBox(ProgramInstance, "WavBaseBox", dialog, WAVBASEDLGPROC);
        HelpTarget = dialog;
        break;
    case IdLogin:
        DialogBox(ProgramInstance, "LoginDlg", dialog, LOGINDLGPROC);
        HelpTarget = dialog;
        break;
    case IdHelp: Help(dialog); break;
    default: break;
    }
}

} // namespace

BOOL CALLBACK SETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    // In Win16 the control id is in wParam and the notification code in the high word of lParam.
    case WM_COMMAND: OnCommand(dialog, static_cast<int>(wParam), HIWORD(lParam)); return TRUE;
    case WM_USER:
        if (wParam == HELP_REQUEST) Help(dialog);
        return TRUE;
    default: return FALSE;
    }
}

// The values are copied one by one because a copy of the whole record would also undo changes of
// the window geometry made while the dialog was open.
void RestoreSetupSnapshot() {
    const SETTINGS& s = SetupSnapshot.settings;
    Settings.PollInterval = s.PollInterval;
    Settings.AlarmInterval = s.AlarmInterval;
    Settings.MessageSource = s.MessageSource;
    Settings.SoundOption = s.SoundOption;
    Settings.WindowAction = s.WindowAction;
    Settings.ShowHeaders = s.ShowHeaders;
    Settings.ReverseSort = s.ReverseSort;
    Settings.UnreadOnly = s.UnreadOnly;
    Settings.NetErrors = s.NetErrors;
    Settings.ActivateWindow = s.ActivateWindow;
    Settings.HideIcon = s.HideIcon;
    Settings.LaunchReader = s.LaunchReader;
    Settings.LaunchOnMail = s.LaunchOnMail;
    Settings.SuspendPoll = s.SuspendPoll;
    Settings.LastIconPosition = s.LastIconPosition;
    Settings.Alarm = s.Alarm;
    Settings.TrayIcon = s.TrayIcon;
    Settings.Notify = s.Notify;
    for (int i = 0; i < 5; ++i) Settings.ColorList[i] = s.ColorList[i];
    // The expanded forms of these four texts are not copied: ReadSetupFields stores them, and it
    // runs only once validation has passed.
    lstrcpy(Settings.WindowCaption, s.WindowCaption);
    lstrcpy(Settings.MailFile, s.MailFile);
    lstrcpy(Settings.MailReader, s.MailReader);
    lstrcpy(Settings.SoundFile, s.SoundFile);
    // With the texts go the expanded forms the Login dialog's OK stored, so they match again.
    CopyLoginSettings(Settings, s);
    lstrcpy(Settings.WAVBaseDefault, s.WAVBaseDefault);
    SetupChanged = SetupSnapshot.setupChanged;
}

// For example " 12abc" gives 12 and "-5" gives -5, which the floors in ReadSetupFields then raise.
int ParseSetupNumber(LPCSTR text) {
    LPCSTR p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    BOOL negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long value = 0;
    // Digits stop counting once the value reaches 32767, so it never exceeds 327669 and fits a
    // long: "99999" becomes 99999 here and is then cut to 32767.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < 32767) value = value * 10 + (*p - '0');
    // A number pasted past the edit's limit stays within the setting's 16 bits.
    if (value > 32767) value = 32767;
    return static_cast<int>(negative ? -value : value);
}
