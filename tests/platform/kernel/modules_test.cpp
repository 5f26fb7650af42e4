// The program's module file and the Windows and system directories, in DOS form and cut to the
// caller's buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include "dos/dos_namespace.h"
#include "kernel/kernel_internal.h"
#include "platform/kernel/scoped_environment.h"
#include "support/test_support.h"

#include <optional>
#include <string>
#include <vector>

using kernel_tests::ScopedDrives;
using kernel_tests::ScopedVariable;
using testing_support::TempDir;

namespace {

// Checks the paths the layer reports for the running program and its Windows directories, and what
// reaches a buffer that is too small. The fixture maps a temporary folder as C: and registers a
// program file in it; the registered path is shared by the whole process, so SetUp saves the old
// one and TearDown restores it. The two groups of calls report cuts differently: GetModuleFileName
// answers the characters it copied, while the directory calls answer the size they would need.
class Modules : public ::testing::Test {
  protected:
    void SetUp() override {
        drives_.emplace("C=" + dir_.path().string(), dir_.path());
        dir_.Write("POSTLET.EXE", "program");
        oldProgram_ = win16::kernel::ProgramFile();
        win16::kernel::InitModules(dir_.path() / "POSTLET.EXE");
    }
    void TearDown() override { win16::kernel::InitModules(oldProgram_); }
    TempDir dir_;
    std::optional<ScopedDrives> drives_;
    std::filesystem::path oldProgram_;
};

TEST_F(Modules, TheProgramsFileIsAnsweredInDosForm) {
    HINSTANCE instance = win16::kernel::ProgramInstance();
    EXPECT_GT(instance, 32);
    char buffer[128];
    EXPECT_EQ(GetModuleFileName(instance, buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, "C:\\POSTLET.EXE");

    // The filler shows where writing stopped: with size 5, four characters and a zero fill indexes
    // 0 to 4, and index 5 keeps its mark.
    std::vector<char> small(16, '#');
    EXPECT_EQ(GetModuleFileName(instance, small.data(), 5), 4);
    EXPECT_STREQ(small.data(), "C:\\P");
    EXPECT_EQ(small[5], '#');
    EXPECT_EQ(GetModuleFileName(instance, small.data(), 0), 0);
    // Still the C from the call before, since size 0 writes nothing, not even a closing zero.
    EXPECT_EQ(small[0], 'C');

    EXPECT_EQ(GetModuleFileName(0x2222, buffer, sizeof buffer), 0);
    // The buffer held the program's path until now, so the failed call must have emptied it.
    EXPECT_STREQ(buffer, "");
}

TEST_F(Modules, DirectoriesComeFromPostletWindir) {
    std::filesystem::create_directories(dir_.path() / "WINDOWS" / "SYSTEM");
    ScopedVariable windir("POSTLET_WINDIR", (dir_.path() / "WINDOWS").c_str());
    char buffer[144];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");

    // Too small a buffer: the size it needs is answered, and it holds what fits.
    std::vector<char> small(16, '#');
    // The needed size counts the closing zero, 10 + 1, while a successful call leaves it out. A
    // result not below the buffer's size therefore means the path was cut.
    EXPECT_EQ(GetWindowsDirectory(small.data(), 5), 11u);
    EXPECT_STREQ(small.data(), "C:\\W");
    EXPECT_EQ(small[5], '#');
    EXPECT_EQ(GetSystemDirectory(small.data(), 10), 18u);
    EXPECT_STREQ(small.data(), "C:\\WINDOW");
    // Exactly enough room: 11 bytes hold ten characters and the zero, so the plain length comes
    // back.
    EXPECT_EQ(GetWindowsDirectory(small.data(), 11), 10u);
    EXPECT_STREQ(small.data(), "C:\\WINDOWS");
}

TEST_F(Modules, TheWindowsDirectoryNeedNotExistAndDefaultsBelowHome) {
    ScopedVariable windir("POSTLET_WINDIR", nullptr);
    // HOME is moved into the temporary folder so that the default lands on the mapped drive. The
    // directory is not created here, and the calls must answer all the same.
    ScopedVariable home("HOME", dir_.path().c_str());
    EXPECT_EQ(win16::kernel::WindowsDirectoryHost(), dir_.path() / ".postlet" / "windows");
    char buffer[144];
    UINT length = GetWindowsDirectory(buffer, sizeof buffer);
    EXPECT_GT(length, 3u);
    EXPECT_EQ(std::string(buffer), win16::dos::HostToDos(dir_.path() / ".postlet" / "windows"));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(std::string(buffer).rfind("C:\\", 0), 0u) << buffer;
    // The 7 extra characters are those of \SYSTEM.
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), length + 7);
}

} // namespace
