// The WAVBase: loading and saving through real INI files on a mapped drive, the table order, the
// match of sender lines, the edits, and the temporary backup.
#include "sound/wavbase.h"

#include "common/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::MapDrives;
using testing_support::TempDir;

using Table = std::vector<std::pair<std::string, std::string>>;

// Tests fill the global WAVBase from an INI file or by AddWAVBaseEntry, act on it, and compare a
// snapshot of it, order included, with the expected pairs. The snapshot also checks that
// entryCount agrees with the entries held. The table, its change mark, CurrentDir and TMP are
// shared by the whole process, so the fixture resets them before each test and cleans up
// afterwards. Files are written and checked by host path, while the code under test sees the same
// folder as C:.
Table CurrentTable() {
    Table table;
    EXPECT_EQ(static_cast<size_t>(WAVBase.entryCount), WAVBase.entries.size());
    for (const auto& entry : WAVBase.entries) table.emplace_back(entry.match, entry.soundFile);
    return table;
}

// A temporary folder as drive C:, which is also the current directory.
class WAVBaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMP");
        if (tmp != nullptr) savedTmp_ = tmp;
        // An unset TMP is kept apart from an empty one, so that TearDown can put back exactly what
        // was there.
        hadTmp_ = tmp != nullptr;
        // TMP is cleared before Map, because mapping the drives is what carries its value into the
        // program's environment.
        unsetenv("TMP");
        Map();
        lstrcpy(savedCurrentDir_, CurrentDir);
        lstrcpy(CurrentDir, "C:\\");
        FreeWAVBase();
        WAVBaseChanged = 0;
    }
    void TearDown() override {
        FreeWAVBase();
        lstrcpy(CurrentDir, savedCurrentDir_);
        if (hadTmp_)
            setenv("TMP", savedTmp_.c_str(), 1);
        else
            unsetenv("TMP");
        // The drives are mapped last, after TMP has its old value again, and no longer point into
        // the temporary folder.
        MapDrives("", std::filesystem::temp_directory_path());
    }
    // Maps C: again, so that a changed TMP reaches the program's environment.
    void Map() { MapDrives("C=" + dir_.path().string(), dir_.path()); }
    std::filesystem::path Host(const std::string& name) const { return dir_.path() / name; }

    TempDir dir_;
    std::string savedTmp_;
    bool hadTmp_ = false;
    char savedCurrentDir_[128] = {};
};

// The order is descending with case folded: "Zed" comes first although its capital has a lower
// code than "bob". A longer text stands before its own prefix, "Bobby" before "bob", and the empty
// text is last.
const Table SortedSample = {
    {"Zed", "$SOUNDS$\\zed.wav"}, {"Bobby", "C:\\BOBBY.WAV"}, {"bob", "C:\\BOB.WAV"},
    {"alice", "alice.wav"},       {"", "C:\\ANYONE.WAV"},
};

TEST_F(WAVBaseTest, LoadsKeysInAnyOrderIntoTheSortedTable) {
    // The key itself holds the entry, match text before the "#" and sound file after it, and the
    // value stays empty. The keys here are deliberately not in table order.
    dir_.Write("postlet.ini", "[Postlet]\nPollInterval=60\n"
                              "[WAVBase]\n"
                              "bob#C:\\BOB.WAV=\n"
                              "alice#alice.wav=\n"
                              "#C:\\ANYONE.WAV=\n"
                              "Zed#$SOUNDS$\\zed.wav=\n"
                              "Bobby#C:\\BOBBY.WAV=\n");
    EXPECT_EQ(LoadWAVBase("C:\\POSTLET.INI"), 0);
    EXPECT_EQ(CurrentTable(), SortedSample);
    // Loading does not count as a change.
    EXPECT_EQ(WAVBaseChanged, 0);
}

TEST_F(WAVBaseTest, CutsLongTextsAndKeepsKeysWithoutHash) {
    // Both texts are longer than an entry keeps: 70 characters are cut to 59 for the match and 140
    // to 126 for the sound file.
    const std::string match(70, 'm'), sound(140, 's');
    dir_.Write("long.ini", "[WAVBase]\n" + match + "#" + sound + "=\n" +
                               "no hash here=\n"
                               "split#at#first.wav=\n");
    EXPECT_EQ(LoadWAVBase("C:\\LONG.INI"), 0);
    // The first "#" divides a key, so "split#at#first.wav" keeps the second one in its sound file.
    // A key without any becomes a match text with an empty sound file.
    const Table expected = {{"split", "at#first.wav"},
                            {"no hash here", ""},
                            {match.substr(0, 59), sound.substr(0, 126)}};
    EXPECT_EQ(CurrentTable(), expected);
}

TEST_F(WAVBaseTest, AMissingFileLeavesTheTableAlone) {
    ASSERT_TRUE(AddWAVBaseEntry("keep", "keep.wav"));
    // The result is 0 here too, so a caller cannot tell a missing file from a loaded one by it.
    EXPECT_EQ(LoadWAVBase("C:\\NOSUCH.INI"), 0);
    EXPECT_EQ(CurrentTable(), (Table{{"keep", "keep.wav"}}));
}

TEST_F(WAVBaseTest, SavingAndLoadingGivesTheSameTable) {
    for (const auto& [match, sound] : SortedSample)
        ASSERT_TRUE(AddWAVBaseEntry(match.c_str(), sound.c_str()));
    // The save replaces the section and leaves the rest of the file alone.
    dir_.Write("saved.ini", "[Postlet]\nPollInterval=60\n[WAVBase]\nold#old.wav=\n");
    ASSERT_EQ(SaveWAVBase("C:\\SAVED.INI"), 0);
    // The table is emptied first, so what is compared below can only have come from the file.
    FreeWAVBase();
    ASSERT_EQ(LoadWAVBase("C:\\SAVED.INI"), 0);
    EXPECT_EQ(CurrentTable(), SortedSample);
    EXPECT_EQ(GetPrivateProfileInt("Postlet", "PollInterval", 0, "C:\\SAVED.INI"), 60);

    // An empty table leaves no section, and loads back empty.
    FreeWAVBase();
    ASSERT_EQ(SaveWAVBase("C:\\SAVED.INI"), 0);
    char keys[64];
    // A null key name asks for the list of the section's keys, and a length of 0 means there are
    // none.
    EXPECT_EQ(GetPrivateProfileString("WAVBase", nullptr, "", keys, sizeof(keys), "C:\\SAVED.INI"),
              0);
    // The stale entry shows that a file without the section empties the table, whereas a missing
    // file leaves it alone.
    ASSERT_TRUE(AddWAVBaseEntry("stale", "stale.wav"));
    ASSERT_EQ(LoadWAVBase("C:\\SAVED.INI"), 0);
    EXPECT_TRUE(CurrentTable().empty());
}

TEST_F(WAVBaseTest, AFailedWriteIsReported) {
    ASSERT_TRUE(AddWAVBaseEntry("bob", "bob.wav"));
    JournalRecorder journal;
    // The folder does not exist, so the write fails; the caller gets -1 and the user one message.
    EXPECT_EQ(SaveWAVBase("C:\\NOSUCH\\POSTLET.INI"), -1);
    EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"Error saving WAVBase"});
}

TEST_F(WAVBaseTest, MatchingTriesLongerTextsFirstAndFoldsCase) {
    const char* names[] = {"bob", "BOBBY", "", "Carol"};
    for (const char* name : names)
        ASSERT_TRUE(AddWAVBaseEntry(name, (std::string(name) + ".wav").c_str()));
    struct MatchCase {
        const char* text;
        const char* sound;
    };
    // "Bobby Smith" contains both "bob" and "BOBBY", and the longer one wins because it stands
    // earlier in the table. The empty text is found in any line, so as the last entry it catches
    // what nothing else matches, even an empty line.
    const MatchCase cases[] = {
        {"Bobby Smith <bobby@example.org>", "BOBBY.wav"},
        {"BOB JONES <JONES@EXAMPLE.ORG>", "bob.wav"},
        {"carol@example.org", "Carol.wav"},
        {"Dave <dave@example.org>", ".wav"},
        {"", ".wav"},
    };
    for (const auto& c : cases) {
        int index = MatchSound(c.text);
        ASSERT_GE(index, 0) << c.text;
        EXPECT_STREQ(WAVBaseSoundFile(index), c.sound) << c.text;
    }
    // Only the letters A to Z are folded.
    FreeWAVBase();
    ASSERT_TRUE(AddWAVBaseEntry("\xC9mile", "emile.wav"));
    // The bytes E9 and C9 differ and are not folded, so nothing matches; below, the first byte is
    // equal and only "mile" needs folding.
    EXPECT_EQ(MatchSound("\xE9mile"), -1);
    EXPECT_EQ(MatchSound("\xC9MILE"), 0);
    // The text is looked at up to its 254th character.
    FreeWAVBase();
    ASSERT_TRUE(AddWAVBaseEntry("tail", "tail.wav"));
    // With 250 dots "tail" ends at character 254 and is found. One more dot pushes its last letter
    // to 255, out of reach.
    EXPECT_EQ(MatchSound((std::string(250, '.') + "tail").c_str()), 0);
    EXPECT_EQ(MatchSound((std::string(251, '.') + "tail").c_str()), -1);
}

TEST_F(WAVBaseTest, EditsKeepTheOrderAndMarkTheChange) {
    for (const char* name : {"b", "d", "a", "c"}) ASSERT_TRUE(AddWAVBaseEntry(name, name));
    EXPECT_EQ(WAVBaseChanged, 1);
    EXPECT_EQ(CurrentTable(), (Table{{"d", "d"}, {"c", "c"}, {"b", "b"}, {"a", "a"}}));

    WAVBaseChanged = 0;
    // Indexes follow the descending order, so 1 is "c". After the deletion "a" moves up to index
    // 2, which the replacement below relies on.
    DeleteWAVBaseEntry(1);
    EXPECT_EQ(WAVBaseChanged, 1);
    EXPECT_EQ(CurrentTable(), (Table{{"d", "d"}, {"b", "b"}, {"a", "a"}}));

    WAVBaseChanged = 0;
    const std::string longSound(200, 'w');
    EXPECT_TRUE(ReplaceWAVBaseSound(2, longSound.c_str()));
    EXPECT_EQ(WAVBaseChanged, 1);
    // Replacing cuts the sound file to 126 characters, the same limit as loading.
    EXPECT_EQ(std::string(WAVBaseSoundFile(2)), longSound.substr(0, 126));

    // Indexes that name no entry change nothing.
    WAVBaseChanged = 0;
    // Three entries are left, so 3 is the first index past the end. Reading such an index gives an
    // empty string, not null.
    DeleteWAVBaseEntry(3);
    DeleteWAVBaseEntry(-1);
    EXPECT_FALSE(ReplaceWAVBaseSound(3, "x"));
    EXPECT_STREQ(WAVBaseSoundFile(3), "");
    EXPECT_STREQ(WAVBaseSoundFile(-1), "");
    EXPECT_EQ(WAVBaseChanged, 0);
    EXPECT_EQ(WAVBase.entryCount, 3);
}

TEST_F(WAVBaseTest, BackupsTakeTheSmallestFreeNameInTmp) {
    std::filesystem::create_directories(Host("tmp"));
    // TMP is set as a host path and Map must follow it; the backup names then come out in DOS form
    // under C:\TMP.
    setenv("TMP", (dir_.path() / "tmp").c_str(), 1);
    Map();
    ASSERT_TRUE(AddWAVBaseEntry("bob", "bob.wav"));

    char first[128], second[128];
    ASSERT_TRUE(MakeWAVBaseBackup(first, sizeof(first)));
    // The first backup is still on disk, so number 0 is taken and this one gets 1.
    ASSERT_TRUE(MakeWAVBaseBackup(second, sizeof(second)));
    EXPECT_STRCASEEQ(first, "C:\\TMP\\PSTLT0.$$$");
    EXPECT_STRCASEEQ(second, "C:\\TMP\\PSTLT1.$$$");
    EXPECT_TRUE(std::filesystem::exists(Host("tmp/PSTLT0.$$$")));

    // Restoring undoes the edits made since and deletes the file; dropping only deletes.
    DeleteWAVBaseEntry(0);
    ASSERT_TRUE(AddWAVBaseEntry("carol", "carol.wav"));
    // Restoring replaces the table instead of merging into it: "bob" is back and "carol" is gone.
    RestoreWAVBaseBackup(first);
    EXPECT_EQ(CurrentTable(), (Table{{"bob", "bob.wav"}}));
    EXPECT_FALSE(std::filesystem::exists(Host("tmp/PSTLT0.$$$")));
    DropWAVBaseBackup(second);
    EXPECT_FALSE(std::filesystem::exists(Host("tmp/PSTLT1.$$$")));

    // The freed number is taken again.
    char third[128];
    ASSERT_TRUE(MakeWAVBaseBackup(third, sizeof(third)));
    EXPECT_STRCASEEQ(third, "C:\\TMP\\PSTLT0.$$$");
    DropWAVBaseBackup(third);
}

TEST_F(WAVBaseTest, BackupsFallBackToTheCurrentDirectory) {
    struct FolderCase {
        const char* tmp; // nullptr: TMP not set
        const char* expected;
    };
    // An unset TMP and one naming a missing folder both lead to CurrentDir, which SetUp made C:\.
    const FolderCase cases[] = {
        {nullptr, "C:\\PSTLT0.$$$"},
        {"/nonexistent-postlet-folder", "C:\\PSTLT0.$$$"},
    };
    for (const auto& c : cases) {
        if (c.tmp != nullptr)
            setenv("TMP", c.tmp, 1);
        else
            unsetenv("TMP");
        Map();
        char name[128];
        ASSERT_TRUE(MakeWAVBaseBackup(name, sizeof(name))) << (c.tmp ? c.tmp : "(unset)");
        EXPECT_STRCASEEQ(name, c.expected);
        // Each backup is dropped so that the next case finds number 0 free again.
        DropWAVBaseBackup(name);
    }

    // With no usable folder at all the backup is refused.
    lstrcpy(CurrentDir, "C:\\NOSUCH");
    JournalRecorder journal;
    char name[128];
    EXPECT_FALSE(MakeWAVBaseBackup(name, sizeof(name)));
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Can't create temporary file for WAVBase"});
}

TEST_F(WAVBaseTest, ABackupOfAnEmptyTableUndoesLaterAdditions) {
    char name[128];
    // An empty table still gets a backup file, and restoring it has to clear the table. TMP is
    // unset here, so the file lies in the root of C:.
    ASSERT_TRUE(MakeWAVBaseBackup(name, sizeof(name)));
    ASSERT_TRUE(AddWAVBaseEntry("added", "added.wav"));
    RestoreWAVBaseBackup(name);
    EXPECT_TRUE(CurrentTable().empty());
    EXPECT_FALSE(std::filesystem::exists(Host("PSTLT0.$$$")));
}

} // namespace
