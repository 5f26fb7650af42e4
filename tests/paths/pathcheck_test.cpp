// Path completion and the checks of the mail file, the mail reader and sound files, on a drive C:
// over a temporary folder (current directory C:\WORK) and a drive D: (current directory D:\SUB).
#include "paths/pathcheck.h"

#include "app/configfile.h"
#include "app/programstate.h"
#include "support/test_support.h"

#include <dos.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;
using testing_support::MapDrives;
using testing_support::TempDir;

// Feeds tables of paths to CompletePath and to the checks built around paths, on drives whose
// files and current directories are known. CompletePath leaves word of a cut in CompletePathCut,
// which describes the latest call only. The checks of the mail file, the mail reader and the sound
// file answer with a BOOL and show one message when they refuse, so those tests compare the answer
// and the recorded messages together. CheckMailFile also depends on Settings.MessageSource, which
// has to be set before the call.
class PathCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        std::filesystem::create_directories(root_.path() / "WORK");
        std::filesystem::create_directories(root_.path() / "OTHER" / "SUB");
        root_.Write("WORK/READER.EXE", "MZ");
        root_.Write("WORK/RING.WAV", "RIFF");
        root_.Write("WORK/FILE.TXT", "text");
        MapDrives("C=" + root_.path().string() + ";D=" + (root_.path() / "OTHER").string(),
                  root_.path() / "WORK");
        // DOS keeps a current directory for each drive, and changing that of D: does not make D:
        // the current drive.
        ASSERT_EQ(_chdir("D:\\SUB"), 0);
        GetCurrentDir();
    }
    // Runs before root_ is destroyed, so the drives and the current directory have left the folder
    // by the time it is deleted.
    void TearDown() override { MapDrives("", std::filesystem::temp_directory_path()); }

    TempDir root_;
};

TEST_F(PathCheckTest, CompletionTable) {
    struct Case {
        std::string path;
        std::string defaultDir;
        std::string result;
    };
    // Server paths and names with a volume such as "sys:" stay as they are. A drive letter without
    // a backslash takes that drive's own current directory and not the default: "c:file" with the
    // default C:\ELSE becomes C:\WORK\file. A leading backslash takes only the drive from the
    // default, and a bare name takes all of it.
    const std::vector<Case> cases = {
        {"\\\\SERVER\\SHARE\\F", "C:\\WORK", "\\\\SERVER\\SHARE\\F"},
        {"SERVER/SYS:MAIL\\1\\*.CNM", "C:\\WORK", "SERVER/SYS:MAIL\\1\\*.CNM"},
        {"sys:mail", "C:\\WORK", "sys:mail"},
        {"c:\\a\\b", "C:\\WORK", "c:\\a\\b"},
        {"D:FILE", "C:\\WORK", "D:\\SUB\\FILE"},
        {"c:file", "C:\\ELSE", "C:\\WORK\\file"},
        {"Q:FILE", "C:\\WORK", "Q:\\FILE"}, // no such drive: its root
        {"\\FILE", "C:\\WORK", "C:\\FILE"},
        {"FILE", "C:\\WORK", "C:\\WORK\\FILE"},
        {"FILE", "C:", "C:\\FILE"},
        {"", "C:\\WORK", "C:\\WORK\\"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CompletePath(c.path.c_str(), c.defaultDir.c_str()), c.result.c_str())
            << c.path;
        EXPECT_FALSE(CompletePathCut) << c.path;
    }
    // The current directory of D: now ends in a backslash itself, so adding another would give
    // "D:\\FILE" with two.
    ASSERT_EQ(_chdir("D:\\"), 0);
    EXPECT_STREQ(CompletePath("D:FILE", "C:\\WORK"), "D:\\FILE"); // a root adds no backslash
}

TEST_F(PathCheckTest, CompletionIsCutAtItsCapacity) {
    std::string name(140, 'n');
    std::string result = CompletePath(name.c_str(), "C:\\WORK");
    // "C:\WORK\" takes 8 of the 127 characters, which leaves room for 119 of the 140 n.
    EXPECT_EQ(result, ("C:\\WORK\\" + name).substr(0, 127));
    EXPECT_TRUE(CompletePathCut);
    // A completion that fits clears the flag left by the one before.
    CompletePath("SHORT", "C:\\WORK");
    EXPECT_FALSE(CompletePathCut);
}

TEST_F(PathCheckTest, ParentDirectoryTable) {
    struct Case {
        const char* path;
        BOOL exists;
    };
    // Only the part before the last name has to exist, and it has to be a directory:
    // C:\WORK\NEW.BOX passes without the file, while C:\WORK\FILE.TXT\X fails because its parent
    // is a file. A doubled backslash fails even where the directory exists without it.
    const Case cases[] = {
        {"C:\\WORK\\NEW.BOX", TRUE},
        {"C:\\NEW.BOX", TRUE},
        {"C:\\WORK", TRUE},
        {"c:\\work\\new.box", TRUE},
        {"C:\\NOPE\\NEW.BOX", FALSE},
        {"C:\\WORK\\\\NEW.BOX", FALSE},
        {"C:\\\\WORK\\NEW.BOX", FALSE},
        {"C:\\WORK\\FILE.TXT\\X", FALSE},
        {"D:NEW.BOX", TRUE},
        {"Q:\\NEW.BOX", FALSE},
        {"\\WORK\\NEW.BOX", TRUE},
        {"", FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckParentDirectory(c.path), c.exists) << c.path;
}

TEST_F(PathCheckTest, MailFileTable) {
    const std::string message = "Invalid name or path for mail file";
    struct Case {
        int source;
        const char* text;
        BOOL passes;
    };
    // Only the disk file source has its path checked; the same missing folder passes for the other
    // two. A "/" with no backslash before it marks a server path, which passes without a look at
    // the disk.
    const Case cases[] = {
        {SourceDiskFile, "C:\\WORK\\NEW.BOX", TRUE}, // the file need not exist
        {SourceDiskFile, "C:\\WORK\\*.CNM", TRUE},
        {SourceDiskFile, "NEW.BOX", TRUE},
        {SourceDiskFile, "C:\\NOPE\\MAIL.BOX", FALSE},
        {SourceDiskFile, "NOPE\\MAIL.BOX", FALSE},
        {SourceDiskFile, "SERVER/SYS:MAIL\\1\\*.CNM", TRUE}, // left to the NetWare shell
        {SourceDiskFile, "SERVER/SYS", TRUE},
        {SourceDiskFile, "C:\\NOPE\\A/B", FALSE}, // a "/" after a backslash is no server path
        {SourcePop3, "C:\\NOPE\\MAIL.BOX", TRUE},
        {SourcePMailNetWare, "C:\\NOPE\\MAIL.BOX", TRUE},
    };
    for (const auto& c : cases) {
        Settings.MessageSource = static_cast<BYTE>(c.source);
        JournalRecorder journal;
        EXPECT_EQ(CheckMailFile(c.text), c.passes) << c.text;
        EXPECT_EQ(journal.MessageTexts(),
                  c.passes ? std::vector<std::string>{} : std::vector<std::string>{message})
            << c.text;
    }
}

TEST_F(PathCheckTest, MailReaderTable) {
    const std::string badString = "Invalid mail reader string";
    const std::string notFound = "Can't find mail reader in path";
    struct Case {
        std::string text;
        std::string message; // empty when it passes
    };
    // At most one "%s" is allowed and no other percent sign, not even a doubled one. The refused
    // strings name a program that exists, so only the format can be the cause. Arguments are left
    // out of the search: "reader.exe /x %s" looks for reader.exe alone. An empty text passes,
    // meaning that no reader has to be found.
    const std::vector<Case> cases = {
        {"", ""},
        {"C:\\WORK\\READER.EXE", ""},
        {"C:\\WORK\\READER %s", ""},
        {"reader.exe /x %s", ""},
        {"C:\\WORK\\READER.EXE %s %s", badString},
        {"C:\\WORK\\READER.EXE %d", badString},
        {"C:\\WORK\\READER.EXE 100%", badString},
        {"C:\\WORK\\READER.EXE %%s", badString},
        {"C:\\WORK\\NOPE.EXE", notFound},
        {"D:\\READER.EXE", notFound},
        {std::string(200, 'r') + ".EXE", notFound},
    };
    for (const auto& c : cases) {
        JournalRecorder journal;
        EXPECT_EQ(CheckMailReader(c.text.c_str()), c.message.empty()) << c.text;
        EXPECT_EQ(journal.MessageTexts(), c.message.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.message})
            << c.text;
    }
}

TEST_F(PathCheckTest, SoundFileTable) {
    struct Case {
        const char* text;
        BOOL passes;
    };
    // The file has to exist and be a file: the directory C:\WORK is refused. Unlike the mail
    // reader, an empty text is refused too.
    const Case cases[] = {{"C:\\WORK\\RING.WAV", TRUE},
                          {"ring.wav", TRUE},
                          {"C:\\WORK\\GONE.WAV", FALSE},
                          {"C:\\WORK", FALSE},
                          {"", FALSE}};
    for (const auto& c : cases) {
        JournalRecorder journal;
        EXPECT_EQ(CheckSoundFile(c.text), c.passes) << c.text;
        EXPECT_EQ(journal.MessageTexts(), c.passes ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"Invalid sound file"})
            << c.text;
    }
}

} // namespace
