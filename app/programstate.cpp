#include "app/programstate.h"

#include "app/configfile.h"
#include "app/headerview.h"
#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "app/pictures.h"
#include "app/polldriver.h"
#include "app/pollwait.h"
#include "app/trayicon.h"
#include "app/winmain.h"
#include "common/geometry.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/programcalls.h"
#include "common/settings.h"
#include "dialogs/setup.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "net/headerbuffer.h"
#include "net/imap4.h"
#include "net/pop3.h"
#include "net/transport.h"
#include "paths/pathcheck.h"
#include "sound/wavbase.h"
#include "sources/netware.h"
#include "sources/vim.h"

#include <cstring>

void ResetProgramState() {
    Settings = SETTINGS{};
    ConfigFile[0] = 0;
    CurrentDir[0] = 0;
    SetupRequired = 0;
    SetupChanged = 0;
    NoMailColorChanged = MailColorChanged = 0;
    SetupWAVBaseBackup[0] = 0;

    ScanBusy = MapiBusy = VimBusy = NetBusy = 0;
    PollInProgress = 0;
    DialogOpen = 0;
    DeferredRequest = RequestNone;
    ReaderWatched = 0;
    ReaderTaskPolled = 0;
    ReaderTask = 0;
    HelpTarget = 0;
    EndMessagePoll = FinishMessagePoll;
    Program = PROGRAMCALLS{OpenPollWait,   ShowMail,       ShowNoMail,       StopAlarm,
                           SaveSettings,   RemakePictures, HeaderViewActive, HideWindowIcon,
                           ShowWindowIcon, SetShortTitle,  SetLongTitle,     &AlarmOn,
                           &Minimized,     &Maximized,     &NoMailIcon,      &MailIcon};
    HoverOutTicks = 0;

    // The list, the seen files, the mail state and the poll countdown; the list's layout is
    // unchanged at start, as no poll has published one.
    ResetMailState();
    HeaderList.layoutChanged = 0;
    newestStamp = 0;
    SetNoMailCommand();
    EnablePollNow(TRUE);
    AlarmOn = 0;
    AlarmCountdown = 0;

    // The newest VIM date starts at zero; the library and its session are the process's own.
    std::memset(VimState.newestVimDate, 0, sizeof VimState.newestVimDate);

    ResetNetPoll();
    ReleaseHeaderBlock();
    Pop3Client = POP3CLIENT{};
    ImapClient = IMAPCLIENT{};

    HeaderRect = RECT{};
    NoHeaderRect = RECT{};
    Placement = WINDOWPLACEMENT{};
    Placement.length = 22; // the record's size in the system's own terms
    Placing = 0;
    Minimized = Maximized = IconHovered = 0;
    TrayIconShown = TrayRefused = NotifyIconAdded = 0;
    SavePositionsOnExit = 0;
    LineHeight = CharWidth = 0;
    EntryGap = TextWidth = 0;
    ScrollLine = ScrollLineMax = ScrollColumn = ScrollColumnMax = 0;

    FreeWAVBase();
    WAVBaseChanged = 0;
    ScanPath = Settings.MailFileExpanded;
    CompletePathCut = FALSE;
}
