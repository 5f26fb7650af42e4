// The WAVBase dialogs on the program's templates, run modally as Setup runs them and driven by
// the script: editing an entry's sound file, Add and Delete with the list and the controls that
// follow them, the backup in TMP and Cancel restoring the table and the default exactly, Test
// playing the sound, and F1 asking for each dialog's help context.
#include "sound/wavbasedlg.h"

#include "../app/program_window.h"
#include "common/program.h"
#include "common/settings.h"
#include "dos/dos_namespace.h"
#include "harness/script.h"
#include "sound/wavbase.h"
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::JsonField;
using testing_support::MapDrives;
using testing_support::TempDir;

using Table = std::vector<std::pair<std::string, std::string>>;

Table CurrentTable() {
    Table table;
    for (const auto& entry : WAVBase.entries) table.emplace_back(entry.match, entry.soundFile);
    return table;
}

// Drive C: is a temporary folder holding three sound files and TMP, which is also the current
// directory.
class WAVBaseDialog : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        for (const char* name : {"BOB.WAV", "ALICE.WAV", "DEFAULT.WAV", "NEW.WAV"})
            dir_.Write(name, "RIFF");
        std::filesystem::create_directories(dir_.path() / "tmp");
        const char* tmp = std::getenv("TMP");
        hadTmp_ = tmp != nullptr;
        if (hadTmp_) savedTmp_ = tmp;
        setenv("TMP", (dir_.path() / "tmp").c_str(), 1);
        MapDrives("C=" + dir_.path().string(), dir_.path());
        lstrcpy(CurrentDir, "C:\\");
        ShowWindow(MainWindow, SW_SHOWNORMAL);
    }
    void TearDown() override {
        FreeWAVBase();
        if (hadTmp_)
            setenv("TMP", savedTmp_.c_str(), 1);
        else
            unsetenv("TMP");
        MapDrives("", std::filesystem::temp_directory_path());
        ProgramWindow::TearDown();
    }
    void Fill(const Table& table) {
        for (const auto& [match, sound] : table)
            ASSERT_TRUE(AddWAVBaseEntry(match.c_str(), sound.c_str()));
        WAVBaseChanged = 0;
    }
    static int Run(std::initializer_list<const char*> script) {
        for (const char* line : script) win16::harness::AddScriptLine(line);
        return DialogBox(ProgramInstance, "WavBaseBox", MainWindow, WAVBASEDLGPROC);
    }
    std::vector<std::string> Backups() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "tmp"))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempDir dir_;
    std::string savedTmp_;
    bool hadTmp_ = false;
};

const Table Sample = {{"bob", "C:\\BOB.WAV"}, {"alice", "C:\\ALICE.WAV"}};

TEST_F(WAVBaseDialog, OkStoresAnEditedSoundFileAndDropsTheBackup) {
    Fill(Sample);
    JournalRecorder journal;
    EXPECT_EQ(Run({"control 105 settext C:\\NEW.WAV", "control 104 select 1",
                   "control 105 settext c:\\alice.wav", "control 101 settext C:\\DEFAULT.WAV",
                   "control 1 click"}),
              1);
    // Line 0 is bob (the descending order); a change of letter case alone stores nothing.
    EXPECT_EQ(CurrentTable(), (Table{{"bob", "C:\\NEW.WAV"}, {"alice", "C:\\ALICE.WAV"}}));
    EXPECT_EQ(WAVBaseChanged, 1);
    EXPECT_STREQ(Settings.WAVBaseDefault, "C:\\DEFAULT.WAV");
    EXPECT_STREQ(Settings.WAVBaseDefaultExpanded, "C:\\DEFAULT.WAV");
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(journal.MessageTexts().empty());
}

TEST_F(WAVBaseDialog, AnUnusableSoundFileKeepsTheSelectionOnTheEditedEntry) {
    Fill(Sample);
    JournalRecorder journal;
    EXPECT_EQ(Run({"control 105 settext C:\\MISSING.WAV", "answer OK", "control 104 select 1",
                   "control 105 settext C:\\NEW.WAV", "control 1 click"}),
              1);
    EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{"Invalid sound file"}));
    // The refused click left entry 0 current, so the next text went to bob.
    EXPECT_EQ(CurrentTable(), (Table{{"bob", "C:\\NEW.WAV"}, {"alice", "C:\\ALICE.WAV"}}));
}

TEST_F(WAVBaseDialog, CancelGivesBackTheTableAndTheDefaultAsTheyWere) {
    Fill(Sample);
    lstrcpy(Settings.WAVBaseDefault, "C:\\DEFAULT.WAV");
    lstrcpy(Settings.WAVBaseDefaultExpanded, "C:\\DEFAULT.WAV");
    JournalRecorder journal;
    EXPECT_EQ(Run({"control 108 click", "control 101 settext carol",
                   "control 102 settext C:\\NEW.WAV", "control 1 click", "control 109 click",
                   "answer YES", "control 101 settext C:\\MISSING.WAV", "answer OK",
                   "control 1 click", "control 2 click"}),
              0);
    EXPECT_EQ(CurrentTable(), Sample);
    EXPECT_STREQ(Settings.WAVBaseDefault, "C:\\DEFAULT.WAV");
    EXPECT_STREQ(Settings.WAVBaseDefaultExpanded, "C:\\DEFAULT.WAV");
    EXPECT_TRUE(Backups().empty()) << "the backup is deleted after restoring";
    EXPECT_EQ(
        journal.MessageTexts(),
        (std::vector<std::string>{"Delete WAVBase entry for \"carol\"?", "Invalid sound file"}));
}

// Opened without its own loop, so the test can look at it: the backup holds the table while the
// dialog is open, and the controls follow the table and the edits.
TEST_F(WAVBaseDialog, TheBackupAndTheControlsWhileTheDialogIsOpen) {
    Fill(Sample);
    HWND dialog = CreateDialog(ProgramInstance, "WavBaseBox", MainWindow, WAVBASEDLGPROC);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(HelpTarget, dialog);
    EXPECT_EQ(Backups(), (std::vector<std::string>{"PSTLT0.$$$"}));
    FreeWAVBase();
    LoadWAVBase("C:\\TMP\\PSTLT0.$$$");
    EXPECT_EQ(CurrentTable(), Sample);
    EXPECT_EQ(SendDlgItemMessage(dialog, 104, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(dialog, 104, LB_GETCURSEL, 0, 0), 0);
    char text[128];
    GetDlgItemText(dialog, 105, text, sizeof(text));
    EXPECT_STREQ(text, "C:\\BOB.WAV");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 103))) << "no default sound";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 107)));
    SetDlgItemText(dialog, 101, "C:\\DEFAULT.WAV");
    SetDlgItemText(dialog, 105, "");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 103)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 107)));
    DestroyWindow(dialog);
    DropWAVBaseBackup("C:\\TMP\\PSTLT0.$$$");

    // An empty table: the entry controls are grayed.
    FreeWAVBase();
    dialog = CreateDialog(ProgramInstance, "WavBaseBox", MainWindow, WAVBASEDLGPROC);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, 104, LB_GETCOUNT, 0, 0), 0);
    for (int id : {105, 106, 107, 109}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 108)));
    DestroyWindow(dialog);
}

TEST_F(WAVBaseDialog, AddAndDeleteKeepTheListAndItsControlsInStep) {
    JournalRecorder journal;
    // From an empty table: the first Add enables the entry controls, the new order shows, and
    // OK applies edit 105 to line 0. A text of 60 characters keeps 59; a "#" is refused.
    std::string sixty(60, 'z');
    std::string addLong = "control 101 settext " + sixty;
    EXPECT_EQ(
        Run({"control 108 click", "control 101 settext a#b", "control 102 settext C:\\BOB.WAV",
             "answer OK", "control 1 click", "control 101 settext bob", "control 1 click",
             "control 108 click", addLong.c_str(), "control 102 settext C:\\ALICE.WAV",
             "control 1 click", "control 105 settext C:\\NEW.WAV", "control 1 click"}),
        1);
    EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{"String may not contain '#'"}));
    EXPECT_EQ(CurrentTable(),
              (Table{{std::string(59, 'z'), "C:\\NEW.WAV"}, {"bob", "C:\\BOB.WAV"}}));

    // Deleting the last line selects the new last line; deleting the only one empties the edit.
    journal.Clear();
    EXPECT_EQ(Run({"control 104 select 1", "control 109 click", "answer YES", "control 109 click",
                   "answer NO", "control 109 click", "answer YES", "control 1 click"}),
              1);
    EXPECT_TRUE(CurrentTable().empty());
    auto texts = journal.MessageTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Delete WAVBase entry for \"bob\"?");
    EXPECT_EQ(texts[1], "Delete WAVBase entry for \"" + std::string(59, 'z') + "\"?");
}

// An empty match text ends the Add dialog without adding; so does its Cancel.
TEST_F(WAVBaseDialog, AnEmptyMatchAddsNothing) {
    Fill(Sample);
    EXPECT_EQ(Run({"control 108 click", "control 102 settext C:\\NEW.WAV", "control 1 click",
                   "control 108 click", "control 101 settext carol", "control 2 click",
                   "control 1 click"}),
              1);
    EXPECT_EQ(CurrentTable(), Sample);
    EXPECT_EQ(WAVBaseChanged, 0);
}

TEST_F(WAVBaseDialog, TestButtonsPlayTheirEditsSound) {
    Fill(Sample);
    lstrcpy(Settings.WAVBaseDefault, "C:\\DEFAULT.WAV");
    JournalRecorder journal;
    EXPECT_EQ(Run({"control 103 click", "control 107 click", "control 108 click",
                   "control 102 settext C:\\NEW.WAV", "control 104 click", "control 2 click",
                   "control 2 click"}),
              0);
    std::vector<std::string> played;
    for (const auto& line : journal.lines())
        if (JsonField(line, "event") == "sound") played.push_back(JsonField(line, "file"));
    ASSERT_EQ(played.size(), 3u);
    EXPECT_NE(played[0].find("DEFAULT.WAV"), std::string::npos) << played[0];
    EXPECT_NE(played[1].find("BOB.WAV"), std::string::npos) << played[1];
    EXPECT_NE(played[2].find("NEW.WAV"), std::string::npos) << played[2];
}

// Browse opens the file dialog on the edit's folder (C:\ holds alice, bob, default and new.wav):
// the default takes the choice at once, an entry's edit only when it is applied, and the Add
// dialog's edit before its OK.
TEST_F(WAVBaseDialog, BrowseFillsTheEdits) {
    Fill(Sample);
    EXPECT_EQ(Run({"control 106 click", "control 1120 select 3", "control 1 click",
                   "control 102 click", "control 1120 select 2", "control 1 click",
                   "control 108 click", "control 101 settext carol", "control 103 click",
                   "control 1120 select 0", "control 1 click", "control 1 click",
                   "control 105 settext C:\\NEW.WAV", "control 1 click"}),
              1);
    EXPECT_STREQ(Settings.WAVBaseDefault, "c:\\default.wav");
    EXPECT_EQ(CurrentTable(),
              (Table{{"carol", "C:\\NEW.WAV"}, {"bob", "C:\\BOB.WAV"}, {"alice", "C:\\ALICE.WAV"}}))
        << "the entry's Browse was not applied before the Add refilled the list";

    // A browsed default goes back on Cancel.
    EXPECT_EQ(
        Run({"control 102 click", "control 1120 select 1", "control 1 click", "control 2 click"}),
        0);
    EXPECT_STREQ(Settings.WAVBaseDefault, "c:\\default.wav");
}

// F1 through the program's message filter in each dialog, and the Help buttons, open the help
// file on the dialog's context; Escape closes the help window again.
TEST_F(WAVBaseDialog, HelpAsksForEachDialogsContext) {
    lstrcpyn(
        HelpFile,
        win16::dos::HostToDos(std::filesystem::path(POSTLET_BINARY_DIR) / "POSTLET.HLP").c_str(),
        sizeof(HelpFile));
    JournalRecorder journal;
    HHOOK hook =
        SetWindowsHookEx(WH_MSGFILTER, DIALOGFILTERPROC, ProgramInstance, GetCurrentTask());
    EXPECT_EQ(Run({"key F1", "key ESCAPE", "control 108 click", "key F1", "key ESCAPE",
                   "control 105 click", "key ESCAPE", "control 2 click", "key F1", "key ESCAPE",
                   "control 110 click", "key ESCAPE", "control 1 click"}),
              1);
    UnhookWindowsHookEx(hook);
    HelpFile[0] = 0;
    EXPECT_TRUE(journal.MessageTexts().empty()) << "the help file has the topics";
    std::vector<std::string> contexts;
    for (const auto& line : journal.lines())
        if (JsonField(line, "event") == "help") {
            auto at = line.find("\"context\":");
            contexts.push_back(line.substr(at + 10, 1));
        }
    EXPECT_EQ(contexts, (std::vector<std::string>{"4", "5", "5", "4", "4"}));
}

} // namespace
