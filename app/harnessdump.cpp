// The snapshot that the test harness writes for a script's "dump" action: every setting except the
// password, the mail and display state, the poll flags, the window's view and geometry, the
// program's system-menu commands as the menu shows them, and the header list with its entries, as
// one line of JSON. Text is written as the program holds it, in the system's code page, with
// control characters escaped; the harness writes the file as UTF-8.
#include "app/harnessdump.h"

#include "app/configfile.h"
#include "app/headerview.h"
#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "app/pollwait.h"
#include "app/winmain.h"
#include "common/geometry.h"
#include "common/pollstate.h"
#include "mail/headerlist.h"

#include <cstdio>

namespace {

// Room for the longest settings and a full list of 100 entries whose every byte needs escaping.
char Dump[160 * 1024];
// Characters in Dump without the terminator; it stays at most sizeof Dump - 1, so a terminator
// fits after the last one.
size_t Length = 0;

// Appends at Length, so the order of calls is the order of the output. When the buffer is full the
// rest is dropped silently, and a dump cut this way lacks its closing brackets; Dump has to grow
// with the fields.
void Put(LPCSTR text) {
    for (; *text != '\0' && Length + 1 < sizeof Dump; ++text) Dump[Length++] = *text;
    Dump[Length] = '\0';
}

void PutQuoted(LPCSTR text) {
    Put("\"");
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        char piece[8];
        if (*p == '"' || *p == '\\')
            std::snprintf(piece, sizeof piece, "\\%c", *p);
        else if (*p < 0x20 || *p == 0x7F)
            std::snprintf(piece, sizeof piece, "\\u%04x", *p);
        else
            std::snprintf(piece, sizeof piece, "%c", *p);
        Put(piece);
    }
    Put("\"");
}

// Each field after the first of an object begins with a comma.
void Key(LPCSTR name, BOOL& first) {
    // The caller's flag belongs to one object: it starts TRUE, the first key clears it, and each
    // nested object needs a flag of its own or its first key would get a comma.
    if (!first) Put(",");
    first = FALSE;
    PutQuoted(name);
    Put(":");
}

void Text(LPCSTR name, LPCSTR value, BOOL& first) {
    Key(name, first);
    PutQuoted(value);
}

// The 24 characters hold even a 64-bit value: sign, 19 digits and terminator.
void Number(LPCSTR name, long value, BOOL& first) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    Key(name, first);
    Put(text);
}

void Flag(LPCSTR name, WORD value, BOOL& first) {
    Key(name, first);
    Put(value ? "true" : "false");
}

// Gives the two numbers as one string, "10,20", not as a JSON array.
void Pair(LPCSTR name, int a, int b, BOOL& first) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", a, b);
    Text(name, text, first);
}

// The longest result fills the array exactly: four numbers of 11 characters, such as -2147483648,
// three commas and the terminator make 48.
void Rect(LPCSTR name, const RECT& r, BOOL& first) {
    char text[48];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    Text(name, text, first);
}

// Writes a member of the outer object without a comma before or after it; HarnessDump puts those
// between the sections. Settings with an Expanded twin appear in both forms.
void PutSettings() {
    BOOL first = TRUE;
    Put("\"settings\":{");
    Number("MessageSource", Settings.MessageSource, first);
    Number("AlarmInterval", Settings.AlarmInterval, first);
    Text("WindowCaption", Settings.WindowCaption, first);
    Text("WindowCaptionExpanded", Settings.WindowCaptionExpanded, first);
    Text("MailFile", Settings.MailFile, first);
    Text("MailFileExpanded", Settings.MailFileExpanded, first);
    Text("MailReader", Settings.MailReader, first);
    Text("MailReaderExpanded", Settings.MailReaderExpanded, first);
    Text("Login", Settings.Login, first);
    Text("LoginExpanded", Settings.LoginExpanded, first);
    Text("IMAPMailBox", Settings.IMAPMailBox, first);
    Text("IMAPMailBoxExpanded", Settings.IMAPMailBoxExpanded, first);
    Text("MailHost", Settings.MailHost, first);
    Text("MailHostExpanded", Settings.MailHostExpanded, first);
    Number("Security", Settings.Security, first);
    Number("SoundOption", Settings.SoundOption, first);
    Text("SoundFile", Settings.SoundFile, first);
    Text("SoundFileExpanded", Settings.SoundFileExpanded, first);
    Text("WAVBaseDefault", Settings.WAVBaseDefault, first);
    Text("WAVBaseDefaultExpanded", Settings.WAVBaseDefaultExpanded, first);
    Number("WindowAction", Settings.WindowAction, first);
    Flag("ShowHeaders", Settings.ShowHeaders, first);
    Flag("ReverseSort", Settings.ReverseSort, first);
    Flag("UnreadOnly", Settings.UnreadOnly, first);
    Flag("NetErrors", Settings.NetErrors, first);
    Flag("ActivateWindow", Settings.ActivateWindow, first);
    Flag("HideIcon", Settings.HideIcon, first);
    Flag("LaunchReader", Settings.LaunchReader, first);
    Flag("LaunchOnMail", Settings.LaunchOnMail, first);
    Flag("SuspendPoll", Settings.SuspendPoll, first);
    Flag("TrayIcon", Settings.TrayIcon, first);
    Flag("Notify", Settings.Notify, first);
    Number("PollInterval", Settings.PollInterval, first);
    Flag("Alarm", Settings.Alarm, first);
    Pair("Position", Settings.Position.x, Settings.Position.y, first);
    Flag("LastIconPosition", Settings.LastIconPosition, first);
    Pair("IconPosition", Settings.IconPosition.x, Settings.IconPosition.y, first);
    Pair("HeaderSize", Settings.HeaderSize.cx, Settings.HeaderSize.cy, first);
    // Five numbers of ten digits and four commas need 54 characters and a terminator, so 64 leaves
    // room.
    char colors[64];
    FormatColorList(colors, sizeof colors);
    Text("ColorList", colors, first);
    Pair("NoHeaderSize", Settings.NoHeaderSize.cx, Settings.NoHeaderSize.cy, first);
    Text("ConfigFile", ConfigFile, first);
    Flag("SetupRequired", SetupRequired, first);
    Flag("SetupChanged", SetupChanged, first);
    Put("}");
}

LPCSTR DisplayStateName() {
    switch (DisplayState) {
    case NoMail: return "NoMail";
    case MailShown: return "MailShown";
    case MailCleared: return "MailCleared";
    default: return "?";
    }
}

// Scroll positions and limits are given as SetScrollRanges and the scroll handlers last left them;
// nothing is recalculated for the dump.
void PutState() {
    BOOL first = TRUE;
    Put("\"state\":{");
    Flag("MailPresent", MailPresent, first);
    Number("MailStamp", static_cast<long>(MailStamp), first);
    Text("DisplayState", DisplayStateName(), first);
    Flag("HeaderViewActive", HeaderViewActive(), first);
    Number("PollCountdown", PollCountdown, first);
    Flag("ScanBusy", ScanBusy, first);
    Number("DeferredRequest", DeferredRequest, first);
    Flag("DialogOpen", DialogOpen, first);
    // The dialog counts as open while its window handle is nonzero.
    Flag("PollWaitOpen", PollWaitDialog != 0, first);
    Flag("ReaderWatched", ReaderWatched, first);
    Flag("ReaderTaskPolled", ReaderTaskPolled, first);
    // As the system menu itself shows it.
    Flag("PollNowEnabled",
         SystemMenu != 0 && !(GetMenuState(SystemMenu, CmdPollNow, MF_BYCOMMAND) & MF_GRAYED),
         first);
    Flag("AlarmOn", AlarmOn, first);
    Flag("Minimized", Minimized, first);
    Flag("Maximized", Maximized, first);
    Flag("IconHovered", IconHovered, first);
    Number("ScrollLine", ScrollLine, first);
    Number("ScrollLineMax", ScrollLineMax, first);
    Number("ScrollColumn", ScrollColumn, first);
    Number("ScrollColumnMax", ScrollColumnMax, first);
    Rect("HeaderRect", HeaderRect, first);
    Rect("NoHeaderRect", NoHeaderRect, first);
    Put("}");
}

// What the system menu shows of the program's commands, read back from the menu itself ("&Poll
// now!" is in the state, as PollNowEnabled).
void PutMenu() {
    BOOL first = TRUE;
    Put("\"menu\":{");
    // The fourth command is CmdShow or CmdClear. GetMenuState answers -1 for an id that is not in
    // the menu, so a missing CmdShow means that CmdClear is taken.
    UINT fourth = GetMenuState(SystemMenu, CmdShow, MF_BYCOMMAND) != static_cast<UINT>(-1)
                      ? CmdShow
                      : CmdClear;
    // Starts empty so that a failed GetMenuString gives an empty string instead of stray bytes.
    char text[32] = "";
    GetMenuString(SystemMenu, fourth, text, sizeof text, MF_BYCOMMAND);
    Text("FourthCommand", text, first);
    const struct {
        LPCSTR name;
        UINT id;
    } commands[] = {{"FourthGrayed", fourth}, {"SetupGrayed", CmdSetup}, {"AboutGrayed", CmdAbout}};
    for (const auto& command : commands) {
        UINT state = GetMenuState(SystemMenu, command.id, MF_BYCOMMAND);
        // The test for -1 must stay beside the mask: -1 has every bit set, so a missing command
        // would otherwise be reported as grayed.
        Flag(command.name, state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0, first);
    }
    Put("}");
}

// The window's client area in screen coordinates and the font metrics the view uses.
void PutWindow() {
    BOOL first = TRUE;
    Put("\"window\":{");
    Number("MainWindow", MainWindow, first);
    // Without a main window these zeros are written, so both pairs read "0,0" and the fields are
    // present all the same.
    RECT client = {0, 0, 0, 0};
    POINT origin = {0, 0};
    if (MainWindow != 0) {
        GetClientRect(MainWindow, &client);
        ClientToScreen(MainWindow, &origin);
    }
    Pair("ClientOrigin", origin.x, origin.y, first);
    Pair("ClientSize", client.right - client.left, client.bottom - client.top, first);
    Number("LineHeight", LineHeight, first);
    Number("CharWidth", CharWidth, first);
    Put("}");
}

void PutHeaders() {
    BOOL first = TRUE;
    Put("\"headers\":{");
    Number("count", HeaderList.count, first);
    Number("total", HeaderList.total, first);
    Key("entries", first);
    Put("[");
    // FreeBuffers leaves the pointer null; the array is then empty, whatever count says.
    for (int i = 0; HeaderList.shown != nullptr && i < HeaderList.count; ++i) {
        const HeaderEntry& entry = HeaderList.shown[i];
        // A new flag for each entry, so that its first key has no comma; the comma between entries
        // is written with the brace, giving [{...},{...}].
        BOOL firstField = TRUE;
        Put(i == 0 ? "{" : ",{");
        Number("ordinal", entry.ordinal, firstField);
        Number("soundIndex", entry.soundIndex, firstField);
        Text("from", entry.from, firstField);
        Text("subject", entry.subject, firstField);
        Put("}");
    }
    Put("]}");
}

} // namespace

const char* HarnessDump() {
    // Starting over at zero makes each call overwrite the snapshot before it; without this a
    // second dump would be appended to the first.
    Length = 0;
    Dump[0] = '\0';
    Put("{");
    PutSettings();
    Put(",");
    PutState();
    Put(",");
    PutMenu();
    Put(",");
    PutWindow();
    Put(",");
    PutHeaders();
    Put("}");
    return Dump;
}
