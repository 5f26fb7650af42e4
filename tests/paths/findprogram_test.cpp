// FindProgram: where a program is looked for, in which order, and with which extensions.
#include "paths/findprogram.h"

#include "app/configfile.h"
#include "app/winmain.h"
#include "kernel/kernel_internal.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using testing_support::MapDrives;
using testing_support::TempDir;

class FindProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        originalProgram_ = win16::kernel::ProgramFile();
        if (const char* path = std::getenv("PATH")) originalPath_ = path;
        if (const char* windir = std::getenv("POSTLET_WINDIR")) originalWindir_ = windir;
        for (const char* folder : {"WORK", "WINDOWS/SYSTEM", "BIN", "P1", "P2", "APPS.D"})
            std::filesystem::create_directories(root_.path() / folder);
        setenv("POSTLET_WINDIR", (root_.path() / "WINDOWS").c_str(), 1);
        setenv("PATH",
               ((root_.path() / "P1").string() + ":" + (root_.path() / "P2").string()).c_str(), 1);
        MapDrives("C=" + root_.path().string(), root_.path() / "WORK");
        GetCurrentDir();
        win16::kernel::InitModules(root_.path() / "BIN" / "postlet");
        ProgramInstance = win16::kernel::ProgramInstance();
    }
    void TearDown() override {
        win16::kernel::InitModules(originalProgram_);
        ProgramInstance = 0;
        if (originalWindir_)
            setenv("POSTLET_WINDIR", originalWindir_->c_str(), 1);
        else
            unsetenv("POSTLET_WINDIR");
        setenv("PATH", originalPath_.c_str(), 1);
        MapDrives("", std::filesystem::temp_directory_path());
    }
    void Put(const std::string& relative) { root_.Write(relative, "MZ"); }
    void SetDosPath(const std::string& value) {
        setenv("PATH", value.c_str(), 1);
        MapDrives("C=" + root_.path().string(), root_.path() / "WORK");
    }

    TempDir root_;
    std::filesystem::path originalProgram_;
    std::string originalPath_;
    std::optional<std::string> originalWindir_;
};

TEST_F(FindProgramTest, BareNameIsLookedForInEveryUsualPlace) {
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"WORK/CURRENT.EXE", "CURRENT"},
        {"WINDOWS/INWIN.EXE", "inwin"},
        {"WINDOWS/SYSTEM/INSYS.COM", "INSYS"},
        {"BIN/BESIDE.PIF", "BESIDE"},
        {"P1/FIRST.BAT", "FIRST"},
        {"P2/SECOND.EXE", "SECOND.EXE"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(FindProgram(c.name)) << c.name;
        Put(c.file);
        EXPECT_TRUE(FindProgram(c.name)) << c.name;
    }
    EXPECT_FALSE(FindProgram("ELSEWHERE"));
}

TEST_F(FindProgramTest, ExtensionsAndPlacesAreTakenAsWritten) {
    Put("WORK/TOOL.TXT");
    Put("WORK/TOOL.EXE");
    Put("APPS.D/READER.EXE");
    Put("WORK/SUB/ONLYHERE.EXE");
    std::filesystem::create_directories(root_.path() / "WORK" / "DIR.EXE");
    struct Case {
        const char* name;
        BOOL found;
    };
    const Case cases[] = {
        {"TOOL", TRUE},
        {"TOOL.TXT", TRUE},  // a name with an extension is tried as it is
        {"TOOL.COM", FALSE}, // and only so
        {"DIR", FALSE},      // a directory is no program
        {"C:\\WORK\\TOOL", TRUE},
        {"C:TOOL", TRUE}, // the current directory of drive C
        {"SUB\\ONLYHERE", TRUE},
        {"C:\\APPS.D\\READER", FALSE}, // the "." of the directory counts as an extension
        {"C:\\APPS.D\\READER.EXE", TRUE},
        {"C:\\P1\\TOOL", FALSE}, // a path is looked for only where it says
        {"Q:\\TOOL", FALSE},
        {"", FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(FindProgram(c.name), c.found) << c.name;
}

TEST_F(FindProgramTest, FolderCutOffByThePathCapacityIsNotTried) {
    // PATH is read up to 127 characters. Its last folder, cut there, would name another folder
    // ("C:\P2\" and 115 x, after "C:\P1;") that holds the program; that one must not be
    // taken for it.
    std::string cut = "P2/" + std::string(115, 'x');
    std::string full = "P2/" + std::string(130, 'x');
    std::filesystem::create_directories(root_.path() / full);
    Put(cut + "/DEEP.EXE");
    Put("P1/NEAR.EXE");
    SetDosPath((root_.path() / "P1").string() + ":" + (root_.path() / full).string());
    EXPECT_TRUE(FindProgram("NEAR"));
    EXPECT_FALSE(FindProgram("DEEP"));
    SetDosPath((root_.path() / cut).string());
    EXPECT_TRUE(FindProgram("DEEP"));
}

} // namespace
