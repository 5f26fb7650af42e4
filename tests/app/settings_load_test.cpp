// LoadSettings over configuration files written for each case: defaults, limits, booleans, number
// lists, the checks of the text settings and the messages they show.
#include "app/configfile.h"

#include "dos/dos_namespace.h"
#include "sources/netware.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::MapDrives;
using testing_support::TempDir;

// Writes small configuration files and checks what LoadSettings makes of them in the global
// Settings, in SetupRequired and in the messages it shows. A test passes its lines to Load, which
// rewrites the file under the "Postlet" section and hands over to LoadFresh; that clears the
// globals, loads, and returns the recorded message texts. SetUp maps drive C to a temporary
// directory and points ConfigFile at a file there, so that a path such as C:\MAIL in a setting
// meets a real directory. The globals are shared, so a test has to check its results before its
// next load wipes them.
class LoadSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mail file check needs this directory but not the file in it: C:\MAIL\inbox.MBX is
        // accepted without existing, while C:\NOPE\MAIL.MBX is refused.
        std::filesystem::create_directories(root_.path() / "MAIL");
        MapDrives("C=" + root_.path().string(), root_.path());
        GetCurrentDir();
        std::strcpy(ConfigFile, "C:\\POSTLET.INI");
    }
    void TearDown() override {
        // The environment belongs to the process, so a variable set by one test would still be
        // defined in the next. Unsetting a name that was not set does no harm.
        for (const char* name : {"PT_BOX", "PT_EMPTY", "PT_LOGIN"}) unsetenv(name);
        MapDrives("", std::filesystem::temp_directory_path());
    }

    // Loads the settings from a file holding the "Postlet" section with these lines.
    std::vector<std::string> Load(const std::string& lines) {
        root_.Write("POSTLET.INI", "[Postlet]\n" + lines);
        return LoadFresh();
    }
    std::vector<std::string> LoadFresh() {
        // Cleared so that a value seen afterwards comes from this load. SetupRequired is cleared
        // too, since a 1 left by an earlier case would pass for a result of this one.
        Settings = SETTINGS{};
        SetupRequired = 0;
        JournalRecorder journal;
        LoadSettings();
        return journal.MessageTexts();
    }

    // Destroyed with the fixture, after TearDown has taken the drive mapping away from it.
    TempDir root_;
};

// No file is written here. The intervals of 60 and 30 and NetErrors at 1 differ from the zeros
// LoadFresh puts in, so they must come from LoadSettings itself. A missing file brings neither a
// message nor SetupRequired.
TEST_F(LoadSettingsTest, MissingFileGivesTheDefaults) {
    EXPECT_TRUE(LoadFresh().empty());
    EXPECT_EQ(SetupRequired, 0);
    EXPECT_EQ(Settings.MessageSource, SourceDiskFile);
    EXPECT_EQ(Settings.AlarmInterval, 30);
    EXPECT_EQ(Settings.PollInterval, 60);
    EXPECT_EQ(Settings.SoundOption, SoundBeep);
    EXPECT_EQ(Settings.WindowAction, ActionNone);
    EXPECT_EQ(Settings.NetErrors, 1);
    for (WORD flag :
         {Settings.ShowHeaders, Settings.ReverseSort, Settings.UnreadOnly, Settings.ActivateWindow,
          Settings.HideIcon, Settings.LaunchReader, Settings.LaunchOnMail, Settings.SuspendPoll,
          Settings.Alarm, Settings.LastIconPosition, Settings.TrayIcon, Settings.Notify})
        EXPECT_EQ(flag, 0);
    EXPECT_STREQ(Settings.MailFile, "");
    EXPECT_STREQ(Settings.Password, "");
    const DWORD colors[5] = {65535, 0, 16711680, 16777215, 65535};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], colors[i]) << i;
    EXPECT_EQ(Settings.Position.x, 0);
    EXPECT_EQ(Settings.NoHeaderSize.cy, 0);
}

// The minimum is 5 for PollInterval and 1 for AlarmInterval, so a stored 3 becomes 5 and 3.
// Numbers past 32767 do not fit the signed 16-bit settings and end at the minimum: 70000 gives 5,
// not the 4464 left in its low 16 bits. Text and an empty value end there too, not at the defaults
// of 60 and 30.
TEST_F(LoadSettingsTest, IntervalsAreRaisedToTheirMinimum) {
    struct Case {
        const char* stored;
        int16_t poll;
        int16_t alarm;
    };
    const Case cases[] = {
        {"0", 5, 1},     {"3", 5, 3},     {"5", 5, 5},     {"6", 6, 6},  {"32767", 32767, 32767},
        {"32768", 5, 1}, {"65535", 5, 1}, {"70000", 5, 1}, {"-3", 5, 1}, {"abc", 5, 1},
        {"", 5, 1},
    };
    for (const auto& c : cases) {
        Load(std::string("PollInterval=") + c.stored + "\nAlarmInterval=" + c.stored + "\n");
        EXPECT_EQ(Settings.PollInterval, c.poll) << c.stored;
        EXPECT_EQ(Settings.AlarmInterval, c.alarm) << c.stored;
    }
}

// The comparison minds case and covers the whole value. NetErrors is the telling key, because its
// default is 1: an empty or misspelt value turns it off, while a missing key leaves it on.
TEST_F(LoadSettingsTest, BooleansAreTrueOnlyForExactlyTRUE) {
    struct Case {
        const char* stored;
        WORD value;
    };
    const Case cases[] = {{"TRUE", 1},      {"true", 0}, {"True", 0},  {"TRUE1", 0},
                          {"TRUEFALSE", 0}, {"1", 0},    {"FALSE", 0}, {"", 0}};
    for (const auto& c : cases) {
        std::string text;
        for (const char* key : {"ShowHeaders", "NetErrors", "TrayIcon", "Notify"})
            text += std::string(key) + "=" + c.stored + "\n";
        Load(text);
        EXPECT_EQ(Settings.ShowHeaders, c.value) << c.stored;
        EXPECT_EQ(Settings.NetErrors, c.value) << c.stored;
        EXPECT_EQ(Settings.TrayIcon, c.value) << c.stored;
        EXPECT_EQ(Settings.Notify, c.value) << c.stored;
    }
}

// Only 0, 1 and 2 name a way of securing the connection; anything else says so and leaves the
// connection as plain as an old configuration without the key has it.
TEST_F(LoadSettingsTest, SecurityIsOneOfThreeValues) {
    struct Case {
        const char* stored;
        BYTE value;
        bool refused;
    };
    // 258 is 0x102, whose low byte is 2. It has to be refused before it is cut to a BYTE, or it
    // would pass for SecurityTls. An empty value and "TLS" hold no number and give SecurityNone
    // without a message.
    const Case cases[] = {{"0", SecurityNone, false},  {"1", SecurityStartTls, false},
                          {"2", SecurityTls, false},   {"3", SecurityNone, true},
                          {"258", SecurityNone, true}, {"-1", SecurityNone, true},
                          {"", SecurityNone, false},   {"TLS", SecurityNone, false}};
    for (const auto& c : cases) {
        auto messages = Load(std::string("Security=") + c.stored + "\n");
        EXPECT_EQ(Settings.Security, c.value) << c.stored;
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{"Invalid security setting"}
                                      : std::vector<std::string>{})
            << c.stored;
        EXPECT_EQ(SetupRequired, 0) << c.stored;
    }
    EXPECT_TRUE(LoadFresh().empty());
    EXPECT_EQ(Settings.Security, SecurityNone);
}

// Reading stops at the first place that holds no number, and the rest stays 0: in ",9" the 9 is
// not reached, and "1, 2,x,4" gives 1, 2, 0, 0, 0. A blank after a comma is accepted.
TEST_F(LoadSettingsTest, NumberListsKeepMissingNumbersAtZero) {
    Load("ColorList=255\nPosition=7\nHeaderSize=300,200\nNoHeaderSize=,9\n");
    // One stored number replaces the whole default list; the other entries become 0 and do not
    // keep their default colours.
    const DWORD colors[5] = {255, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], colors[i]) << i;
    EXPECT_EQ(Settings.Position.x, 7);
    EXPECT_EQ(Settings.Position.y, 0);
    EXPECT_EQ(Settings.HeaderSize.cx, 300);
    EXPECT_EQ(Settings.HeaderSize.cy, 200);
    EXPECT_EQ(Settings.NoHeaderSize.cx, 0);
    EXPECT_EQ(Settings.NoHeaderSize.cy, 0);

    Load("ColorList=1, 2,x,4\nPosition=-20,-30\nHeaderSize=99999999999999999999,5\n");
    const DWORD partial[5] = {1, 2, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], partial[i]) << i;
    EXPECT_EQ(Settings.Position.x, -20);
    EXPECT_EQ(Settings.Position.y, -30);
    // A number too large for its field does not end the list, so the 5 behind it is still read.
    // What cx becomes is left open.
    EXPECT_EQ(Settings.HeaderSize.cy, 5);
}

TEST_F(LoadSettingsTest, IconPositionIsReadOnlyWhenKept) {
    Load("IconPosition=40,50\n");
    EXPECT_EQ(Settings.IconPosition.x, 0);
    Load("LastIconPosition=TRUE\nIconPosition=40,50\n");
    EXPECT_EQ(Settings.IconPosition.x, 40);
    EXPECT_EQ(Settings.IconPosition.y, 50);
}

TEST_F(LoadSettingsTest, OnlyTheBackgroundColoursAreMappedToTheDisplay) {
    // The high byte selects palette behaviour; a solid display colour has none.
    Load("ColorList=4294967295,4294967295,4294967295,4294967295,4294967295\n");
    // 4294967295 is 0xFFFFFFFF. The first three entries keep it as stored; the two background
    // entries lose the high byte.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Settings.ColorList[i], 0xFFFFFFFFu) << i;
    EXPECT_EQ(Settings.ColorList[ColorNoMailBack], 0x00FFFFFFu);
    EXPECT_EQ(Settings.ColorList[ColorMailBack], 0x00FFFFFFu);
}

TEST_F(LoadSettingsTest, LoginAndHostAreRequiredBySourcesThatUseThem) {
    struct Case {
        int source;
        const char* login;
        const char* host;
        WORD required;
    };
    // Source 5 needs both values, source 2 a login but no host, source 0 neither. For source 4
    // both are empty, so its case shows that something is required but not which of the two.
    const Case cases[] = {
        {5, "", "pop.example.org", 1},
        {5, "me", "", 1},
        {5, "me", "pop.example.org", 0},
        {6, "me", "", 1},
        {2, "", "", 1},
        {4, "", "", 1},
        {2, "me", "", 0},
        {0, "", "", 0},
    };
    for (const auto& c : cases) {
        auto messages = Load("MessageSource=" + std::to_string(c.source) + "\nLogin=" + c.login +
                             "\nMailHost=" + c.host + "\n");
        EXPECT_EQ(SetupRequired, c.required) << c.source << " " << c.login << " " << c.host;
        EXPECT_TRUE(messages.empty()); // a missing value is no error of its own
    }
}

TEST_F(LoadSettingsTest, ExpandsTextSettingsAndKeepsTheStoredForms) {
    setenv("PT_BOX", "inbox", 1);
    setenv("PT_LOGIN", "someone", 1);
    setenv("PT_EMPTY", "", 1);
    // Called after the setenv calls, so that the variables are there when the DOS environment is
    // set up.
    win16::dos::InitEnvironment();
    // A name between dollar signs is replaced by its value, and $$ gives a single dollar sign. In
    // $PT_LOGIN$$PT_EMPTY$ the two middle signs close one name and open the next, so they are not
    // taken for that escape. A variable defined as empty adds nothing and is no error.
    auto messages = Load("MailFile=C:\\MAIL\\$PT_BOX$.MBX\nLogin=$PT_LOGIN$$PT_EMPTY$\n"
                         "WindowCaption=Mail for $PT_LOGIN$ (%n)\nIMAPMailBox=A$$B\n");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(SetupRequired, 0);
    EXPECT_STREQ(Settings.MailFile, "C:\\MAIL\\$PT_BOX$.MBX");
    EXPECT_STREQ(Settings.MailFileExpanded, "C:\\MAIL\\inbox.MBX");
    EXPECT_EQ(ScanPath, Settings.MailFileExpanded);
    EXPECT_STREQ(Settings.LoginExpanded, "someone");
    EXPECT_STREQ(Settings.WindowCaptionExpanded, "Mail for someone (%n)");
    EXPECT_STREQ(Settings.IMAPMailBoxExpanded, "A$B");
}

TEST_F(LoadSettingsTest, UnusableValuesShowTheirMessagesAndLoadingGoesOn) {
    // Gives WAVBaseDefault a file that exists. GONE.WAV in the same directory is refused, so for a
    // sound the file itself must be there, not just its directory.
    root_.Write("MAIL/RING.WAV", "RIFF");
    auto messages = Load("WindowCaption=$PT_UNDEFINED$\n"
                         "MailFile=C:\\NOPE\\MAIL.MBX\n"
                         "MailReader=nothere.exe %s\n"
                         "MailHost=$UNCLOSED\n"
                         "SoundOption=1\n"
                         "SoundFile=C:\\MAIL\\GONE.WAV\n"
                         "WAVBaseDefault=C:\\MAIL\\RING.WAV\n"
                         "PollInterval=90\n");
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Invalid environment variable:\nPT_UNDEFINED",
                            "Invalid name or path for mail file",
                            "Can't find mail reader in path",
                            "Malformed environment variable",
                            "Invalid sound file",
                        }));
    EXPECT_EQ(SetupRequired, 1);
    // A refused text keeps its stored form and loses its expanded one.
    EXPECT_STREQ(Settings.WindowCaption, "$PT_UNDEFINED$");
    EXPECT_STREQ(Settings.WindowCaptionExpanded, "");
    EXPECT_STREQ(Settings.MailFile, "C:\\NOPE\\MAIL.MBX");
    EXPECT_STREQ(Settings.MailFileExpanded, "");
    EXPECT_STREQ(Settings.MailReaderExpanded, "");
    EXPECT_STREQ(Settings.SoundFileExpanded, "");
    EXPECT_STREQ(Settings.WAVBaseDefaultExpanded, "C:\\MAIL\\RING.WAV");
    EXPECT_EQ(Settings.PollInterval, 90); // read after all the failures
}

TEST_F(LoadSettingsTest, ChecksApplyOnlyWhereTheSettingIsUsed) {
    // Another source does not check the mail file; the sound file counts only for Custom and
    // WAVBase; empty texts are not checked at all.
    auto messages = Load("MessageSource=5\nLogin=me\nMailHost=pop\nMailFile=C:\\NOPE\\X\n"
                         "SoundOption=0\nSoundFile=C:\\NOPE.WAV\nMailReader=\n");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(SetupRequired, 0);
    EXPECT_STREQ(Settings.MailFileExpanded, "C:\\NOPE\\X");
    EXPECT_STREQ(Settings.SoundFileExpanded, "C:\\NOPE.WAV");

    messages = Load("SoundOption=2\nSoundFile=\nMailFile=\n");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(SetupRequired, 0);
}

TEST_F(LoadSettingsTest, TextsAreCutToTheirCapacity) {
    std::string caption(60, 'c');
    std::string file = "C:\\MAIL\\" + std::string(150, 'f');
    // The path has 8 + 150 = 158 characters, of which 127 are kept. Source 5 keeps the mail file
    // check out of this case.
    Load("WindowCaption=" + caption + "\nMailFile=" + file + "\nMessageSource=5\n");
    EXPECT_EQ(std::string(Settings.WindowCaption), caption.substr(0, 40));
    EXPECT_EQ(std::string(Settings.WindowCaptionExpanded), caption.substr(0, 40));
    EXPECT_EQ(std::string(Settings.MailFile), file.substr(0, 127));
}

TEST_F(LoadSettingsTest, PasswordIsDecodedFromItsStoredForm) {
    Load("Password=5ED1F1\n");
    EXPECT_STREQ(Settings.Password, "AB");
    // Text that is not a valid stored form gives an empty password, not stray characters.
    Load("Password=nonsense\n");
    EXPECT_STREQ(Settings.Password, "");
}

} // namespace
