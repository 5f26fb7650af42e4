// The configuration in memory: the Settings record with every value of the "Postlet" section, the
// configuration file's name, the current directory at start and the setup flags
// (app/configfile.h chooses, reads and writes the file).
#pragma once

#include <windows.h>

// Message sources.
enum {
    SourceDiskFile = 0,
    SourcePMailNetWare = 1,
    SourceMSMail = 2,
    SourceWindowsMessaging = 3,
    SourceVim = 4,
    SourcePop3 = 5,
    SourceImap4 = 6
};
// How the network sources protect their connection.
enum { SecurityNone = 0, SecurityStartTls = 1, SecurityTls = 2 };
// Sound options.
enum { SoundBeep = 0, SoundCustom = 1, SoundWAVBase = 2, SoundNone = 3 };
// Window actions on new mail.
enum { ActionToTop = 0, ActionRestore = 1, ActionNone = 2 };
// Entries of ColorList.
enum {
    ColorHeaderBack = 0,
    ColorFromText = 1,
    ColorSubjectText = 2,
    ColorNoMailBack = 3,
    ColorMailBack = 4
};

struct POINT16 {
    int16_t x, y;
};
struct SIZE16 {
    int16_t cx, cy;
};

struct SETTINGS {
    BYTE MessageSource;
    int16_t AlarmInterval;
    char WindowCaption[41];
    char WindowCaptionExpanded[41];
    char MailFile[128];
    char MailFileExpanded[128];
    char MailReader[128];
    char MailReaderExpanded[128];
    char Login[1024];
    char LoginExpanded[1025];
    char IMAPMailBox[127];
    char IMAPMailBoxExpanded[128];
    char Password[42]; // the plain text; encoded afresh whenever it is written
    char MailHost[128];
    char MailHostExpanded[129]; // a host name or dotted address, optionally ":PORT"
    BYTE Security;              // SecurityNone, SecurityStartTls or SecurityTls
    BYTE SoundOption;
    char SoundFile[128];
    char SoundFileExpanded[128];
    char WAVBaseDefault[128];
    char WAVBaseDefaultExpanded[128];
    BYTE WindowAction;
    WORD ShowHeaders;
    WORD ReverseSort;
    WORD UnreadOnly;
    WORD NetErrors;
    WORD ActivateWindow;
    WORD HideIcon;
    WORD LaunchReader;
    WORD LaunchOnMail;
    WORD SuspendPoll;
    int16_t PollInterval;
    WORD Alarm;
    WORD TrayIcon; // a minimised window shows in the desktop's tray instead of as an icon
    WORD Notify;   // new mail also shows a desktop notification
    POINT16 Position;
    WORD LastIconPosition;
    POINT16 IconPosition;
    SIZE16 HeaderSize;
    DWORD ColorList[5];
    SIZE16 NoHeaderSize;
};

extern SETTINGS Settings;
extern char ConfigFile[128];
extern char CurrentDir[128];
extern WORD SetupRequired;
extern WORD SetupChanged;
// Set by the Colours dialog when the window colour without mail or with mail changed, so that
// Setup makes that picture again on its window colour; Setup clears both when it opens.
extern WORD NoMailColorChanged;
extern WORD MailColorChanged;
