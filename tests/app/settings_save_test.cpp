// Writing the configuration: the setup keys in their order and forms, the geometry keys, the
// question at the end, and the messages of failed writes.
#include "app/configfile.h"
#include "app/programstate.h"
#include "common/geometry.h"

#include "harness/script.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::MapDrives;
using testing_support::TempDir;

// Fills the global settings and geometry, writes them out and reads the resulting file back.
// SaveSettings writes the setup; SavePositions writes positions and sizes and then, if
// SetupChanged is set, asks whether to save the setup too. SetUp resets the program state and
// points ConfigFile at a file in a temporary directory mapped as drive C, and the tests of failing
// writes redirect it to a directory that does not exist. Keys, Value and FileText then show the
// file as key order, single values and raw text.
class SaveSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetupChanged matters most here: left at 1 by an earlier test, it would bring up the
        // question in SavePositions.
        ResetProgramState();
        MapDrives("C=" + root_.path().string(), root_.path());
        GetCurrentDir();
        std::strcpy(ConfigFile, "C:\\POSTLET.INI");
    }
    void TearDown() override {
        // An answer still queued when a test ends early would otherwise go to a question in a
        // later test.
        win16::harness::ClearScript();
        MapDrives("", std::filesystem::temp_directory_path());
    }

    std::string FileText() const {
        // If the file was not written, the stream fails to open and the text is empty, so Keys
        // returns an empty list.
        std::ifstream in(root_.path() / "POSTLET.INI");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The keys of the file, in the order in which they stand.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        std::istringstream in(FileText());
        std::string line;
        while (std::getline(in, line)) {
            auto equals = line.find('=');
            // Lines without an equals sign, such as the section header, are left out.
            if (equals != std::string::npos) keys.push_back(line.substr(0, equals));
        }
        return keys;
    }
    std::string Value(const char* key) const {
        char value[200];
        // The default "(none)" tells a key that is missing from one stored with an empty value.
        GetPrivateProfileString("Postlet", key, "(none)", value, sizeof value, ConfigFile);
        return value;
    }

    TempDir root_;
};

TEST_F(SaveSettingsTest, SetupKeysAreWrittenInOrder) {
    SetupChanged = 1;
    JournalRecorder journal;
    SaveSettings();
    EXPECT_TRUE(journal.MessageTexts().empty());
    EXPECT_EQ(SetupChanged, 0);
    const std::vector<std::string> order = {
        "WindowCaption", "MailFile",         "MailReader",   "SoundFile",     "WAVBaseDefault",
        "PollInterval",  "AlarmInterval",    "ShowHeaders",  "ReverseSort",   "UnreadOnly",
        "NetErrors",     "ActivateWindow",   "HideIcon",     "LaunchReader",  "LaunchOnMail",
        "SuspendPoll",   "LastIconPosition", "WindowAction", "MessageSource", "SoundOption",
        "Login",         "Password",         "MailHost",     "IMAPMailBox",   "Alarm",
        "ColorList",     "Security",         "TrayIcon",     "Notify"};
    auto keys = Keys();
    // Must stop the test when keys are missing, because the range below would run past the end of
    // the vector. Further keys may follow the listed ones.
    ASSERT_GE(keys.size(), order.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + order.size()), order);
}

TEST_F(SaveSettingsTest, StoredFormsAndFormats) {
    // The two forms differ on purpose: the one with the variable has to reach the file, or the
    // setting would be fixed to the value the variable has now.
    std::strcpy(Settings.MailFile, "$HOME$\\MAIL.MBX");
    std::strcpy(Settings.MailFileExpanded, "Z:\\HOME\\ME\\MAIL.MBX");
    std::strcpy(Settings.Password, "secret");
    Settings.PollInterval = 300;
    Settings.AlarmInterval = 45;
    Settings.ShowHeaders = 1;
    Settings.MessageSource = SourcePop3;
    Settings.WindowAction = ActionRestore;
    // Shows that colours are written unsigned: 4294967295, not -1.
    Settings.ColorList[0] = 0xFFFFFFFFu;
    Settings.ColorList[4] = 65535;
    Settings.Security = SecurityStartTls;
    SaveSettings();
    EXPECT_EQ(Value("MailFile"), "$HOME$\\MAIL.MBX");
    EXPECT_EQ(Value("PollInterval"), "300");
    EXPECT_EQ(Value("AlarmInterval"), "45");
    EXPECT_EQ(Value("ShowHeaders"), "TRUE");
    EXPECT_EQ(Value("ReverseSort"), "FALSE");
    EXPECT_EQ(Value("MessageSource"), "5");
    EXPECT_EQ(Value("WindowAction"), "1");
    EXPECT_EQ(Value("ColorList"), "4294967295,0,0,0,65535");
    EXPECT_EQ(Value("Security"), "1");
    char plain[42];
    // The stored form is checked by decoding it, so the test does not depend on how the scrambled
    // text looks.
    DecodePassword(Value("Password").c_str(), plain, sizeof plain);
    EXPECT_STREQ(plain, "secret");
    // The file never holds the password in the clear, and only its owner may read it: the
    // stored form is a scrambling, not an encryption.
    EXPECT_EQ(FileText().find("secret"), std::string::npos);
    auto permissions = std::filesystem::status(root_.path() / "POSTLET.INI").permissions();
    EXPECT_EQ(permissions &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(SaveSettingsTest, WhatIsSavedLoadsBack) {
    std::strcpy(Settings.WindowCaption, "Post");
    std::strcpy(Settings.Login, "me");
    std::strcpy(Settings.MailHost, "mail.example.org");
    std::strcpy(Settings.IMAPMailBox, "INBOX");
    // Holds characters above 0x7F and a blank, which have to survive encoding, the file and
    // decoding.
    std::strcpy(Settings.Password, "p\xE4ss w\xF6rd");
    Settings.MessageSource = SourceImap4;
    Settings.SoundOption = SoundNone;
    Settings.PollInterval = 120;
    // The intervals, NetErrors and SoundOption are set to other values than their defaults, so a
    // key that was not saved would show up after loading.
    Settings.AlarmInterval = 10;
    Settings.SuspendPoll = 1;
    Settings.Alarm = 1;
    Settings.NetErrors = 0;
    // The last two entries have a zero high byte, so the mapping of background colours on loading
    // leaves them as they are.
    const DWORD colors[5] = {1, 2, 3, 0x00FF0000, 0x0000FF00};
    std::memcpy(Settings.ColorList, colors, sizeof colors);
    SETTINGS saved = Settings;
    SaveSettings();
    // Without this the comparison would pass on the old values even if nothing was loaded.
    Settings = SETTINGS{};
    LoadSettings();
    EXPECT_STREQ(Settings.WindowCaption, saved.WindowCaption);
    EXPECT_STREQ(Settings.LoginExpanded, "me");
    EXPECT_STREQ(Settings.MailHostExpanded, "mail.example.org");
    EXPECT_STREQ(Settings.IMAPMailBox, "INBOX");
    EXPECT_STREQ(Settings.Password, saved.Password);
    EXPECT_EQ(Settings.MessageSource, SourceImap4);
    EXPECT_EQ(Settings.SoundOption, SoundNone);
    EXPECT_EQ(Settings.PollInterval, 120);
    EXPECT_EQ(Settings.AlarmInterval, 10);
    EXPECT_EQ(Settings.SuspendPoll, 1);
    EXPECT_EQ(Settings.Alarm, 1);
    EXPECT_EQ(Settings.NetErrors, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings.ColorList[i], colors[i]) << i;
}

TEST_F(SaveSettingsTest, FailedWriteShowsOneMessageAndStillClearsTheFlag) {
    std::strcpy(ConfigFile, "C:\\NOPE\\POSTLET.INI");
    SetupChanged = 1;
    JournalRecorder journal;
    SaveSettings();
    auto texts = journal.MessageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Error saving setup");
    // The setup has many keys and none of them can be written here, yet the user sees the message
    // once.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Error saving setup"), 1);
    EXPECT_EQ(SetupChanged, 0);
}

TEST_F(SaveSettingsTest, PositionsAndSizesAreWritten) {
    Settings.Position = {10, 20};
    Settings.IconPosition = {-5, 7};
    // The edges are inclusive, so a size is right - left + 1: 299 - 0 + 1 = 300 here, and 109 - 10
    // + 1 = 100 for the rectangle without headers.
    HeaderRect = RECT{0, 0, 299, 199};
    NoHeaderRect = RECT{10, 10, 109, 59};
    JournalRecorder journal;
    SavePositions();
    EXPECT_TRUE(journal.MessageTexts().empty()); // no question while the setup is unchanged
    EXPECT_EQ(Keys(),
              (std::vector<std::string>{"Position", "IconPosition", "HeaderSize", "NoHeaderSize"}));
    EXPECT_EQ(Value("Position"), "10,20");
    EXPECT_EQ(Value("IconPosition"), "-5,7");
    EXPECT_EQ(Value("HeaderSize"), "300,200");
    EXPECT_EQ(Value("NoHeaderSize"), "100,50");
}

TEST_F(SaveSettingsTest, ChangedSetupIsSavedOnlyWhenTheUserSaysYes) {
    std::strcpy(Settings.WindowCaption, "Asked");
    SetupChanged = 1;
    {
        JournalRecorder journal;
        // The answer has to be queued before SavePositions, which asks the question during the
        // call.
        win16::harness::AddScriptLine("answer NO");
        SavePositions();
        ASSERT_EQ(journal.MessageTexts(),
                  std::vector<std::string>{"Setup has changed.\n\nSave setup?    "});
        // The question is the last thing recorded. The owner "0" checked below means that the box
        // has no owner window.
        const std::string& line = journal.lines().back();
        EXPECT_EQ(testing_support::JsonField(line, "title"), "Postlet");
        EXPECT_EQ(testing_support::JsonField(line, "buttons"), "YESNO");
        EXPECT_EQ(testing_support::JsonField(line, "icon"), "question");
        EXPECT_EQ(testing_support::JsonField(line, "owner"), "0");
    }
    EXPECT_EQ(Value("WindowCaption"), "(none)");
    // After No the flag stays set, which is why the second SavePositions asks again.
    EXPECT_EQ(SetupChanged, 1);

    win16::harness::AddScriptLine("answer YES");
    SavePositions();
    EXPECT_EQ(Value("WindowCaption"), "Asked");
    EXPECT_EQ(SetupChanged, 0);
}

TEST_F(SaveSettingsTest, FailedGeometryWriteIsReportedAndTheQuestionStillComes) {
    std::strcpy(ConfigFile, "C:\\NOPE\\POSTLET.INI");
    SetupChanged = 1;
    JournalRecorder journal;
    SavePositions(); // the question's default answer is Yes, and that save fails as well
    auto texts = journal.MessageTexts();
    // Guards the range of three below. The order matters: the geometry error comes first, then the
    // question, then the error of the save it started.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(texts.begin(), texts.begin() + 3),
        (std::vector<std::string>{"Error saving modification information",
                                  "Setup has changed.\n\nSave setup?    ", "Error saving setup"}));
}

} // namespace
