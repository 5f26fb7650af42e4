// BrowseForFile through the real common dialog, driven by a script: a choice comes back lower
// case with the edit's "$NAME$" reference put back, a cancel changes nothing, and a text that
// cannot be expanded opens no dialog.
#include "paths/browse.h"

#include "dos/dos_namespace.h"
#include "harness/journal.h"
#include "harness/script.h"
#include "platform/user/ui_fixture.h"
#include "support/test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace ui_tests;

const char kSoundFilters[] = "Sound files (*.WAV)\0*.wav\0All files (*.*)\0*.*\0";

class BrowseTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        saved = std::filesystem::current_path();
        for (const char* f : {"sounds/a.txt", "sounds/b.wav", "sounds/c.wav"}) dir.Write(f, "x");
        testing_support::MapDrives("Q=" + dir.path().string(), dir.path());
        setenv("PT_SOUNDS", "Q:\\SOUNDS", 1);
        win16::dos::InitEnvironment();
        owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
        edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10,
                            200, 20, owner, static_cast<HMENU>(116), kInstance, nullptr);
        ASSERT_NE(edit, 0);
        std::memset(buffer, 0, sizeof buffer);
        mark = win16::harness::JournalSequence();
    }
    void TearDown() override {
        // First, so that the windows and the hook go whatever else fails.
        UiTest::TearDown();
        unsetenv("PT_SOUNDS");
        win16::dos::InitEnvironment();
        testing_support::MapDrives("", saved);
    }
    std::string EditText() {
        char text[160];
        GetWindowText(edit, text, sizeof text);
        return text;
    }
    int Boxes() {
        int boxes = 0;
        win16::harness::ForEachJournalLineAfter(mark, [&](uint64_t, const std::string& line) {
            boxes += line.find("\"event\":\"messagebox\"") != std::string::npos;
        });
        return boxes;
    }

    testing_support::TempDir dir;
    std::filesystem::path saved;
    HWND owner = 0, edit = 0;
    char buffer[128];
    uint64_t mark = 0;
};

TEST_F(BrowseTest, AChoiceKeepsTheReferenceOfTheOldText) {
    SetWindowText(edit, "$PT_SOUNDS$\\B.WAV");
    // The dialog opens in Q:\SOUNDS on the sound filter: b.wav and c.wav.
    win16::harness::AddScriptLine("control 1120 select 1");
    win16::harness::AddScriptLine("control 1 click");
    EXPECT_TRUE(BrowseForFile(owner, edit, buffer, 127, kSoundFilters, "Sound file"));
    EXPECT_STREQ(buffer, "$PT_SOUNDS$\\c.wav");
    EXPECT_EQ(EditText(), "$PT_SOUNDS$\\c.wav");
    EXPECT_EQ(Boxes(), 0);
}

TEST_F(BrowseTest, ACancelLeavesTheEdit) {
    SetWindowText(edit, "q:\\sounds\\b.wav");
    win16::harness::AddScriptLine("control 2 click");
    EXPECT_FALSE(BrowseForFile(owner, edit, buffer, 127, kSoundFilters, "Sound file"));
    EXPECT_EQ(EditText(), "q:\\sounds\\b.wav");
    EXPECT_STREQ(buffer, "q:\\sounds\\b.wav") << "the buffer holds what the edit said";
}

TEST_F(BrowseTest, AnUnexpandableTextOpensNoDialog) {
    SetWindowText(edit, "$PT_SOUNDS\\b.wav");
    EXPECT_FALSE(BrowseForFile(owner, edit, buffer, 127, kSoundFilters, "Sound file"));
    EXPECT_EQ(Boxes(), 1) << "Malformed environment variable";
    EXPECT_EQ(EditText(), "$PT_SOUNDS\\b.wav");
}

} // namespace
