// LoadSettings: reads every key of the "Postlet" section in a fixed order, each text setting that
// names something expanded and checked. An unusable value shows its own message, leaves its
// expanded copy empty and sets SetupRequired; loading always goes on to the end.
#include "app/configfile.h"

#include "common/errorbox.h"
#include "paths/environment.h"
#include "paths/pathcheck.h"
#include "sources/netware.h"

#include <cstring>

namespace {

const char Section[] = "Postlet";

void ReadText(LPCSTR key, LPSTR stored, int size) {
    GetPrivateProfileString(Section, key, "", stored, size, ConfigFile);
}

// Reads a text key into `stored` and expands it; null after the expansion's message.
LPSTR ReadExpanded(LPCSTR key, LPSTR stored, int size) {
    ReadText(key, stored, size);
    return ExpandEnvironment(stored);
}

// Keeps an expansion in its field, cut to the field's capacity, or records that the setting is
// unusable (its field stays empty).
void Accept(LPSTR field, int size, LPCSTR expansion, BOOL usable) {
    field[0] = 0;
    if (expansion != nullptr && usable)
        lstrcpyn(field, expansion, size);
    else
        SetupRequired = 1;
}

// A boolean is true only for exactly "TRUE"; the buffer is wide enough that a longer value such
// as "TRUE1" is not cut down to "TRUE".
WORD ReadBoolean(LPCSTR key, BOOL defaultValue) {
    char value[16];
    GetPrivateProfileString(Section, key, defaultValue ? "TRUE" : "FALSE", value, sizeof value,
                            ConfigFile);
    return std::strcmp(value, "TRUE") == 0 ? 1 : 0;
}

// Integers come from the profile as 16-bit words; a signed setting takes them as such.
int16_t ReadSigned(LPCSTR key, int defaultValue) {
    return static_cast<int16_t>(GetPrivateProfileInt(Section, key, defaultValue, ConfigFile));
}

BYTE ReadByte(LPCSTR key, int defaultValue) {
    return static_cast<BYTE>(GetPrivateProfileInt(Section, key, defaultValue, ConfigFile));
}

BOOL IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A pair "%d,%d" of signed 16-bit numbers; missing numbers keep the values the fields had.
void ReadPair(LPCSTR key, int16_t& first, int16_t& second) {
    char text[64];
    GetPrivateProfileString(Section, key, "0,0", text, sizeof text, ConfigFile);
    DWORD values[2] = {static_cast<DWORD>(static_cast<WORD>(first)),
                       static_cast<DWORD>(static_cast<WORD>(second))};
    ParseNumberList(text, values, 2);
    first = static_cast<int16_t>(static_cast<WORD>(values[0]));
    second = static_cast<int16_t>(static_cast<WORD>(values[1]));
}

// The colours 3 and 4 fill the window and the pictures' backgrounds, so they become the nearest
// colours the display can show solid.
void MapBackgroundColors() {
    HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (display == 0) return;
    Settings.ColorList[ColorNoMailBack] =
        GetNearestColor(display, Settings.ColorList[ColorNoMailBack]);
    Settings.ColorList[ColorMailBack] = GetNearestColor(display, Settings.ColorList[ColorMailBack]);
    DeleteDC(display);
}

} // namespace

int ParseNumberList(LPCSTR text, DWORD* values, int count) {
    LPCSTR p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ',') return i;
            ++p;
        }
        while (IsSpace(*p)) ++p;
        BOOL negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (*p < '0' || *p > '9') return i;
        DWORD value = 0;
        while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<DWORD>(*p++ - '0');
        values[i] = negative ? 0u - value : value;
    }
    return count;
}

void LoadSettings() {
    LPSTR expansion = nullptr;

    Settings.MessageSource = ReadByte("MessageSource", SourceDiskFile);

    Settings.AlarmInterval = ReadSigned("AlarmInterval", 30);
    if (Settings.AlarmInterval < 1) Settings.AlarmInterval = 1;

    expansion =
        ReadExpanded("WindowCaption", Settings.WindowCaption, sizeof Settings.WindowCaption);
    Accept(Settings.WindowCaptionExpanded, sizeof Settings.WindowCaptionExpanded, expansion, TRUE);

    expansion = ReadExpanded("MailFile", Settings.MailFile, sizeof Settings.MailFile);
    BOOL usable = expansion != nullptr;
    if (usable && Settings.MessageSource == SourceDiskFile && Settings.MailFile[0] != 0)
        usable = CheckMailFile(expansion);
    Accept(Settings.MailFileExpanded, sizeof Settings.MailFileExpanded, expansion, usable);
    if (usable) ResolveMailPath();

    expansion = ReadExpanded("MailReader", Settings.MailReader, sizeof Settings.MailReader);
    usable = expansion != nullptr;
    if (usable && Settings.MailReader[0] != 0) usable = CheckMailReader(expansion);
    Accept(Settings.MailReaderExpanded, sizeof Settings.MailReaderExpanded, expansion, usable);

    expansion = ReadExpanded("Login", Settings.Login, sizeof Settings.Login);
    usable = expansion != nullptr;
    if (usable && Settings.Login[0] == 0 && Settings.MessageSource >= SourceMSMail &&
        Settings.MessageSource <= SourceImap4)
        usable = FALSE;
    Accept(Settings.LoginExpanded, sizeof Settings.LoginExpanded, expansion, usable);

    expansion = ReadExpanded("IMAPMailBox", Settings.IMAPMailBox, sizeof Settings.IMAPMailBox);
    Accept(Settings.IMAPMailBoxExpanded, sizeof Settings.IMAPMailBoxExpanded, expansion, TRUE);

    // The stored form is read whole (2 + 2 * 41 characters) and decoded.
    char stored[85];
    ReadText("Password", stored, sizeof stored);
    DecodePassword(stored, Settings.Password, sizeof Settings.Password);

    expansion = ReadExpanded("MailHost", Settings.MailHost, sizeof Settings.MailHost);
    usable = expansion != nullptr;
    if (usable && Settings.MailHost[0] == 0 &&
        (Settings.MessageSource == SourcePop3 || Settings.MessageSource == SourceImap4))
        usable = FALSE;
    Accept(Settings.MailHostExpanded, sizeof Settings.MailHostExpanded, expansion, usable);

    // Read as a whole word so that a value such as 258 is refused, not taken for its low byte.
    WORD security = static_cast<WORD>(GetPrivateProfileInt(Section, "Security", 0, ConfigFile));
    if (security > SecurityTls) {
        ErrorBox("Invalid security setting");
        security = SecurityNone;
    }
    Settings.Security = static_cast<BYTE>(security);

    Settings.SoundOption = ReadByte("SoundOption", SoundBeep);

    expansion = ReadExpanded("SoundFile", Settings.SoundFile, sizeof Settings.SoundFile);
    usable = expansion != nullptr;
    if (usable && (Settings.SoundOption == SoundCustom || Settings.SoundOption == SoundWAVBase) &&
        Settings.SoundFile[0] != 0)
        usable = CheckSoundFile(expansion);
    Accept(Settings.SoundFileExpanded, sizeof Settings.SoundFileExpanded, expansion, usable);

    expansion =
        ReadExpanded("WAVBaseDefault", Settings.WAVBaseDefault, sizeof Settings.WAVBaseDefault);
    Accept(Settings.WAVBaseDefaultExpanded, sizeof Settings.WAVBaseDefaultExpanded, expansion,
           TRUE);

    Settings.WindowAction = ReadByte("WindowAction", ActionNone);

    Settings.ShowHeaders = ReadBoolean("ShowHeaders", FALSE);
    Settings.ReverseSort = ReadBoolean("ReverseSort", FALSE);
    Settings.UnreadOnly = ReadBoolean("UnreadOnly", FALSE);
    Settings.NetErrors = ReadBoolean("NetErrors", TRUE);
    Settings.ActivateWindow = ReadBoolean("ActivateWindow", FALSE);
    Settings.HideIcon = ReadBoolean("HideIcon", FALSE);
    Settings.LaunchReader = ReadBoolean("LaunchReader", FALSE);
    Settings.LaunchOnMail = ReadBoolean("LaunchOnMail", FALSE);
    Settings.SuspendPoll = ReadBoolean("SuspendPoll", FALSE);
    Settings.TrayIcon = ReadBoolean("TrayIcon", FALSE);
    Settings.Notify = ReadBoolean("Notify", FALSE);

    // Anything above 32767 reads as negative here and so comes up to the minimum as well.
    Settings.PollInterval = ReadSigned("PollInterval", 60);
    if (Settings.PollInterval < 5) Settings.PollInterval = 5;

    Settings.Alarm = ReadBoolean("Alarm", FALSE);

    ReadPair("Position", Settings.Position.x, Settings.Position.y);
    Settings.LastIconPosition = ReadBoolean("LastIconPosition", FALSE);
    if (Settings.LastIconPosition)
        ReadPair("IconPosition", Settings.IconPosition.x, Settings.IconPosition.y);
    ReadPair("HeaderSize", Settings.HeaderSize.cx, Settings.HeaderSize.cy);

    char colors[128];
    GetPrivateProfileString(Section, "ColorList", "65535,0,16711680,16777215,65535", colors,
                            sizeof colors, ConfigFile);
    ParseNumberList(colors, Settings.ColorList, 5);
    MapBackgroundColors();

    ReadPair("NoHeaderSize", Settings.NoHeaderSize.cx, Settings.NoHeaderSize.cy);
}
