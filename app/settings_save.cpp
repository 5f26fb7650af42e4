// Writing the configuration back: the setup keys when the user saves the setup, the window
// geometry when the program ends. Only the stored forms of text settings are written, never their
// expansions; the password is encoded afresh for each write.
#include "app/configfile.h"
#include "common/errorbox.h"
#include "common/geometry.h"
#include "sound/wavbase.h"

#include <cstdio>

namespace {

const char Section[] = "Postlet";

BOOL Write(LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(Section, key, value, ConfigFile) != 0;
}

BOOL WriteBoolean(LPCSTR key, WORD value) {
    return Write(key, value ? "TRUE" : "FALSE");
}

BOOL WriteNumber(LPCSTR key, int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    return Write(key, text);
}

// Width and height of a rectangle as kept: both edges count.
BOOL WriteSize(LPCSTR key, const RECT& rect) {
    char text[14];
    std::snprintf(text, sizeof text, "%d,%d", static_cast<int16_t>(rect.right - rect.left + 1),
                  static_cast<int16_t>(rect.bottom - rect.top + 1));
    return Write(key, text);
}

BOOL WritePoint(LPCSTR key, const POINT16& point) {
    char text[14];
    std::snprintf(text, sizeof text, "%d,%d", point.x, point.y);
    return Write(key, text);
}

// The setup keys in their order; the first failing write ends the sequence.
} // namespace

void FormatColorList(LPSTR text, int size) {
    std::snprintf(text, static_cast<size_t>(size), "%lu,%lu,%lu,%lu,%lu",
                  static_cast<unsigned long>(Settings.ColorList[0]),
                  static_cast<unsigned long>(Settings.ColorList[1]),
                  static_cast<unsigned long>(Settings.ColorList[2]),
                  static_cast<unsigned long>(Settings.ColorList[3]),
                  static_cast<unsigned long>(Settings.ColorList[4]));
}

namespace {

BOOL WriteSetupKeys() {
    char password[85];
    EncodePassword(Settings.Password, password, sizeof password);
    char colors[56];
    FormatColorList(colors, sizeof colors);
    return Write("WindowCaption", Settings.WindowCaption) && Write("MailFile", Settings.MailFile) &&
           Write("MailReader", Settings.MailReader) && Write("SoundFile", Settings.SoundFile) &&
           Write("WAVBaseDefault", Settings.WAVBaseDefault) &&
           WriteNumber("PollInterval", Settings.PollInterval) &&
           WriteNumber("AlarmInterval", Settings.AlarmInterval) &&
           WriteBoolean("ShowHeaders", Settings.ShowHeaders) &&
           WriteBoolean("ReverseSort", Settings.ReverseSort) &&
           WriteBoolean("UnreadOnly", Settings.UnreadOnly) &&
           WriteBoolean("NetErrors", Settings.NetErrors) &&
           WriteBoolean("ActivateWindow", Settings.ActivateWindow) &&
           WriteBoolean("HideIcon", Settings.HideIcon) &&
           WriteBoolean("LaunchReader", Settings.LaunchReader) &&
           WriteBoolean("LaunchOnMail", Settings.LaunchOnMail) &&
           WriteBoolean("SuspendPoll", Settings.SuspendPoll) &&
           WriteBoolean("LastIconPosition", Settings.LastIconPosition) &&
           WriteNumber("WindowAction", Settings.WindowAction) &&
           WriteNumber("MessageSource", Settings.MessageSource) &&
           WriteNumber("SoundOption", Settings.SoundOption) && Write("Login", Settings.Login) &&
           Write("Password", password) && Write("MailHost", Settings.MailHost) &&
           Write("IMAPMailBox", Settings.IMAPMailBox) && WriteBoolean("Alarm", Settings.Alarm) &&
           Write("ColorList", colors) && WriteNumber("Security", Settings.Security) &&
           WriteBoolean("TrayIcon", Settings.TrayIcon) && WriteBoolean("Notify", Settings.Notify);
}

} // namespace

void SaveSettings() {
    if (!WriteSetupKeys()) ErrorBox("Error saving setup");
    // The WAVBase is written even after a failure: it is a section of its own.
    SaveWAVBase(ConfigFile);
    SetupChanged = 0;
}

void SavePositions() {
    BOOL written = WritePoint("Position", Settings.Position) &&
                   WritePoint("IconPosition", Settings.IconPosition) &&
                   WriteSize("HeaderSize", HeaderRect) && WriteSize("NoHeaderSize", NoHeaderRect);
    if (!written) ErrorBox("Error saving modification information");
    if (SetupChanged && MessageBox(0, "Setup has changed.\n\nSave setup?    ", "Postlet",
                                   MB_YESNO | MB_ICONQUESTION) == IDYES)
        SaveSettings();
}
