// GetOpenFileName driven by a script through the dialog's own controls: from a mail file's
// folder up and into another folder to pick a file; Cancel; a typed pattern that filters the
// files; a folder that does not exist refused with Windows' message while the dialog stays
// open; a missing file under OFN_FILEMUSTEXIST; the result cut to nMaxFile; and the record's
// checks before any dialog opens.
#include "../user/ui_fixture.h"

#include "harness/journal.h"
#include "harness/script.h"
#include "support/test_support.h"

#include "win16/commdlg.h"

#include <dos.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace ui_tests;

// Each entry is a description and its pattern, both ended by a NUL; the literal's own final NUL
// adds the empty string that ends the list. nFilterIndex counts the pairs from 1, so the fixture's
// 2 starts with "*.*".
const char kFilters[] = "Sound files (*.WAV)\0*.wav\0All files (*.*)\0*.*\0";

// Every test starts from the same filled-in record and changes only the fields it is about. The
// scripts name controls by number: 1 and 2 are OK and Cancel, 1120 the files, 1121 the folders,
// 1152 the typed name.
class OpenDialogTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        saved = std::filesystem::current_path();
        // The selections in the scripts count on this tree. In sounds "b.wav" stands at index 1
        // behind "a.txt", and moves to 0 once "*.wav" filters the list.
        for (const char* f : {"mail/box.mbx", "sounds/a.txt", "sounds/b.wav", "sounds/c.wav"})
            dir.Write(f, "x");
        testing_support::MapDrives("Q=" + dir.path().string(), dir.path());
        owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
        std::memset(file, 0, sizeof file);
        std::strcpy(file, "box.mbx");
        ofn = OPENFILENAME{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = kFilters;
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = "Q:\\MAIL";
        ofn.lpstrTitle = "Sound file";
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
        // Taken as the last step, so that Boxes() counts only what is journaled from here on. A
        // test that opens a second dialog moves the mark forward itself.
        mark = win16::harness::JournalSequence();
    }
    void TearDown() override {
        // The mapping onto dir is given up while the folder is still there: dir is a member and
        // goes with the fixture, after TearDown.
        testing_support::MapDrives("", saved);
        UiTest::TearDown();
    }
    // Lines have to be queued before GetOpenFileName, which returns only when its dialog has
    // closed. Each script therefore ends with a click on OK or Cancel.
    static void Script(std::initializer_list<const char*> lines) {
        for (const char* line : lines) win16::harness::AddScriptLine(line);
    }
    // The texts of the message boxes shown since the test began.
    std::vector<std::string> Boxes() {
        // The entries are whole journal lines in JSON escaping, not bare message texts, so tests
        // search them for a part. A backslash in a message is two characters here, and a line
        // break is a backslash and an "n".
        std::vector<std::string> texts;
        win16::harness::ForEachJournalLineAfter(mark, [&](uint64_t, const std::string& line) {
            if (line.find("\"event\":\"messagebox\"") != std::string::npos) texts.push_back(line);
        });
        return texts;
    }

    testing_support::TempDir dir;
    std::filesystem::path saved;
    HWND owner = 0;
    char file[128];
    OPENFILENAME ofn{};
    uint64_t mark = 0;
};

TEST_F(OpenDialogTest, BrowsesFromTheMailFolderToAnotherAndPicksAFile) {
    std::string dumpFile = (dir.path() / "dump.json").string();
    std::string dumpLine = "dump " + dumpFile;
    char before[144];
    // Drive 0 means the current drive. The browsing below passes through two other folders, so an
    // unchanged answer afterwards shows that the flag was obeyed.
    ASSERT_NE(_getdcwd(0, before, sizeof before), nullptr);
    Script({
        "control 1121 select 0", // "q:\", the root, first of the path's open folders
        "key ENTER",             // Enter on the folder list opens the folder
        "control 1121 select 2", // "sounds", after the root and "mail"
        "key ENTER",
        "control 1120 select 1", // "b.wav", after "a.txt"
        dumpLine.c_str(),
        "control 1 click",
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // What the dialog showed before OK, as the harness reads it back.
    std::ifstream in(dumpFile);
    std::stringstream dump;
    dump << in.rdbuf();
    std::string json = dump.str();
    // The dump was taken after "b.wav" was selected and before OK, hence the focus on the file
    // list and the name already in the edit control. The folder list has no selection, because
    // entering sounds filled it anew.
    for (const char* part : {
             "\"caption\":\"Sound file\"",
             "{\"id\":1152,\"class\":\"EDIT\",\"text\":\"b.wav\"",
             "\"id\":1120,\"class\":\"LISTBOX\",\"text\":\"\",\"enabled\":true,\"visible\":true,"
             "\"focus\":true,\"selection\":1,\"lines\":[\"a.txt\",\"b.wav\",\"c.wav\"]}",
             "{\"id\":1121,\"class\":\"LISTBOX\",\"text\":\"\",\"enabled\":true,\"visible\":true,"
             "\"focus\":false,\"selection\":-1,\"lines\":[\"q:\\\\\",\"sounds\"]}",
             "{\"id\":1136,\"class\":\"COMBOBOX\",\"text\":\"All files (*.*)\"",
             "\"selection\":1,\"lines\":[\"Sound files (*.WAV)\",\"All files (*.*)\"]",
             "\"lines\":[\"q:\",\"z:\"]",
             "{\"id\":1088,\"class\":\"STATIC\",\"text\":\"q:\\\\sounds\"",
         })
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    EXPECT_STREQ(file, "q:\\sounds\\b.wav");
    // Both offsets count from 0 in "q:\sounds\b.wav": the last backslash is at 9, so the name
    // starts at 10; the dot is at 11, so the extension starts at 12.
    EXPECT_EQ(ofn.nFileOffset, 10u);
    EXPECT_EQ(ofn.nFileExtension, 12u);
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(win16::harness::ScriptFinished());
    char after[144];
    ASSERT_NE(_getdcwd(0, after, sizeof after), nullptr);
    EXPECT_STREQ(after, before) << "OFN_NOCHANGEDIR leaves the current directory";
    EXPECT_TRUE(Boxes().empty());
}

// The yellow of each folder line's picture, as seen on the screen while the dialog is open: the
// positions of its yellow pixels from the first yellow column on, and where that column is.
struct FolderPicture {
    // Stays -1 until a yellow pixel is found. Positions are kept relative to this column and to
    // the line's top, so the same picture compares equal at another indent or on another line.
    int left = -1;
    std::vector<std::pair<int, int>> yellow;
};
// A timer procedure gets no pointer of the caller's, so the pictures travel through this static
// list. It outlives a test and has to be cleared before use.
std::vector<FolderPicture>& SeenFolders() {
    static std::vector<FolderPicture> seen;
    return seen;
}

// Runs from the dialog's own message loop, while the dialog is the active window. The timer is
// killed first so that it fires once; a second run would append every line again.
void CALLBACK LookAtFolders(HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    HWND list = GetDlgItem(GetActiveWindow(), 1121);
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    HDC dc = GetDC(list);
    for (int line = 0; line < count; ++line) {
        RECT r{};
        // The rectangle is in the list's client coordinates, the same as those of the DC from
        // GetDC, so its pixels can be read without conversion.
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(line), POINTER_LPARAM(&r));
        FolderPicture picture;
        // Columns form the outer loop so that the first hit lies in the leftmost yellow column.
        // Going row by row, left would depend on the shape of the picture's top row.
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (GetPixel(dc, x, y) == RGB(255, 255, 0)) {
                    if (picture.left < 0) picture.left = x;
                    picture.yellow.emplace_back(x - picture.left, y - r.top);
                }
        SeenFolders().push_back(picture);
    }
    ReleaseDC(list, dc);
}

TEST_F(OpenDialogTest, TheFolderListShowsThePathOpenAndTheFoldersInItClosed) {
    ofn.lpstrInitialDir = "Q:\\";
    SeenFolders().clear();
    // Set before the call, since only the dialog's loop delivers it. The script's wait holds
    // Cancel back; were the dialog gone too early, no pictures would be there and the count below
    // would fail.
    UINT timer = SetTimer(0, 0, 500, LookAtFolders);
    ASSERT_NE(timer, 0u);
    Script({"wait 1", "control 2 click"});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    const auto& seen = SeenFolders();
    ASSERT_EQ(seen.size(), 3u) << "the root, open; mail and sounds, closed";
    for (const auto& picture : seen) EXPECT_FALSE(picture.yellow.empty());
    EXPECT_NE(seen[0].yellow, seen[1].yellow) << "an open folder is drawn otherwise than a closed";
    EXPECT_EQ(seen[1].yellow, seen[2].yellow);
    EXPECT_GT(seen[1].left, seen[0].left) << "the folders in the root stand further in";
    EXPECT_EQ(seen[1].left, seen[2].left);
}

TEST_F(OpenDialogTest, CancelLeavesTheBufferAsItWas) {
    Script({"control 1121 select 0", "key ENTER", "control 2 click"});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "box.mbx");
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
}

TEST_F(OpenDialogTest, ATypedPatternFiltersTheFilesAndATypedFolderIsEntered) {
    ofn.lpstrInitialDir = "Q:\\SOUNDS";
    Script({
        "control 1152 settext *.wav",
        "key ENTER",
        "control 1120 select 0", // "b.wav": "a.txt" is filtered out
        "control 1152 settext ..\\mail",
        "key ENTER", // a folder's name enters it
        "control 1152 settext box.mbx",
        "control 1 click",
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "q:\\mail\\box.mbx") << "the name is taken in the folder entered";

    // The same record is used again, with the first result still in the file buffer; the folder of
    // the new result must come from lpstrInitialDir.
    Script({"control 1152 settext *.wav", "key ENTER", "control 1120 select 0", "control 1 click"});
    ofn.lpstrInitialDir = "Q:\\SOUNDS";
    ofn.Flags |= OFN_FILEMUSTEXIST;
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "q:\\sounds\\b.wav");
}

TEST_F(OpenDialogTest, AFolderThatDoesNotExistIsRefusedAndTheDialogStays) {
    // Assigned rather than added to, which drops the fixture's OFN_FILEMUSTEXIST and
    // OFN_NOCHANGEDIR. Both the new file's name and the changed folder checked below depend on
    // that.
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // "answer OK" closes the message box, not the dialog, so the next line types into the same
    // dialog.
    Script({
        "control 1152 settext q:\\nowhere\\new.mbx",
        "key ENTER",
        "answer OK",
        "control 1152 settext q:\\mail\\new.mbx", // a new file in a folder that is there
        "control 1 click",
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "q:\\mail\\new.mbx") << "without OFN_FILEMUSTEXIST a new file may be named";
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("q:\\\\nowhere\\\\new.mbx\\nPath not found.\\nPlease verify the "
                            "correct path was given."),
              std::string::npos)
        << boxes[0];
    char current[144];
    ASSERT_NE(_getdcwd(0, current, sizeof current), nullptr);
    EXPECT_EQ(lstrcmpi(current, "Q:\\MAIL"), 0)
        << current << ": without OFN_NOCHANGEDIR the user's folder stays current";

    // A file that must exist and does not.
    mark = win16::harness::JournalSequence();
    // With the mark moved on, the first box no longer counts. The refusal leaves the dialog open,
    // so it takes the Cancel at the end to make the call return FALSE.
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    Script({"control 1152 settext gone.wav", "key ENTER", "answer OK", "control 2 click"});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("gone.wav\\nFile not found."), std::string::npos) << boxes[0];
}

TEST_F(OpenDialogTest, TheResultIsCutToTheCallersBuffer) {
    // Ten bytes hold nine characters and the NUL: "q:\mail\box.mbx" is cut after "q:\mail\b". The
    // title's six bytes leave "box.m". The call still succeeds.
    char small[10] = "box.mbx";
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    char title[6];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    Script({"control 1120 select 0", "control 1 click"});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(small, "q:\\mail\\b");
    EXPECT_STREQ(title, "box.m");
}

TEST_F(OpenDialogTest, ABadRecordOpensNoDialog) {
    // No script is queued here, as each call must fail before a dialog needs an answer. The size
    // is put right again before the next check, so that the hook flag, set with no hook procedure,
    // is the only thing wrong.
    ofn.lStructSize = sizeof ofn - 4;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    ofn.lStructSize = sizeof ofn;
    ofn.Flags |= OFN_ENABLEHOOK;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));
    EXPECT_FALSE(GetOpenFileName(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

} // namespace
