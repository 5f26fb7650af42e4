// GetTempFileName: the folder it chooses, the form of the name, the clock-chosen number that
// steps past existing files, and the capacity of the caller's buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include "harness/clock.h"
#include "platform/kernel/scoped_environment.h"
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using kernel_tests::ScopedDrives;
using kernel_tests::ScopedVariable;
using testing_support::TempDir;

namespace {

// C: is the test's folder (and current), D: a second folder; TEMP and TMP are set per test.
class TempFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(c_.path() / "TEMP");
        std::filesystem::create_directories(c_.path() / "TMPDIR");
        wasVirtual_ = win16::harness::ClockIsVirtual();
        win16::harness::SetVirtualClock(true);
        drives_.emplace(Drives(), c_.path());
    }
    void TearDown() override { win16::harness::SetVirtualClock(wasVirtual_); }

    std::string Drives() const { return "C=" + c_.path().string() + ";D=" + d_.path().string(); }

    // Sets TEMP and TMP (null: unset) and builds the DOS environment and drives again.
    void Environment(const char* temp, const char* tmp) {
        if (temp == nullptr)
            unsetenv("TEMP");
        else
            setenv("TEMP", temp, 1);
        if (tmp == nullptr)
            unsetenv("TMP");
        else
            setenv("TMP", tmp, 1);
        drives_->Map(Drives(), c_.path());
    }

    TempDir c_, d_;
    std::optional<ScopedDrives> drives_; // goes last, so the environment it rebuilds is the old one
    ScopedVariable temp_{"TEMP", nullptr};
    ScopedVariable tmp_{"TMP", nullptr};
    bool wasVirtual_ = false;
};

TEST_F(TempFiles, TheNameIsMadeInTempAndTheFileCreated) {
    std::string temp = (c_.path() / "TEMP").string();
    Environment(temp.c_str(), nullptr);
    win16::harness::ClockAdvanceTo(0x51A2C);
    char name[144];
    int number = GetTempFileName(0, "PSTLT", 0, name);
    EXPECT_EQ(number, 0x1A2C) << "the number comes from the clock";
    EXPECT_STREQ(name, "C:\\TEMP\\~PST1A2C.TMP");
    EXPECT_TRUE(std::filesystem::is_regular_file(c_.path() / "TEMP" / "~PST1A2C.TMP"));
    EXPECT_EQ(std::filesystem::file_size(c_.path() / "TEMP" / "~PST1A2C.TMP"), 0u);

    // The same clock again: the taken number is stepped past.
    EXPECT_EQ(GetTempFileName(0, "PSTLT", 0, name), 0x1A2D);
    EXPECT_STREQ(name, "C:\\TEMP\\~PST1A2D.TMP");
    c_.Write("TEMP/~PST1A2E.TMP", "taken");
    c_.Write("TEMP/~pst1a2f.tmp", "taken, in other case");
    EXPECT_EQ(GetTempFileName(0, "PSTLT", 0, name), 0x1A30);
    EXPECT_STREQ(name, "C:\\TEMP\\~PST1A30.TMP");
}

TEST_F(TempFiles, TheNumberZeroIsNeverChosenAndTheCountWraps) {
    Environment((c_.path() / "TEMP").c_str(), nullptr);
    char name[144];
    EXPECT_EQ(GetTempFileName(0, "A", 0, name), 1) << "clock at 0";
    EXPECT_STREQ(name, "C:\\TEMP\\~A0001.TMP");
    win16::harness::ClockAdvanceTo(0xFFFF);
    c_.Write("TEMP/~AFFFF.TMP", "");
    EXPECT_EQ(GetTempFileName(0, "A", 0, name), 2) << "FFFF taken, 0 skipped, 1 taken";
    EXPECT_STREQ(name, "C:\\TEMP\\~A0002.TMP");
}

TEST_F(TempFiles, TheFolderIsTempThenTmpThenTheCurrentRoot) {
    const struct {
        const char* temp;
        const char* tmp;
        BYTE drive;
        const char* expected;
    } cases[] = {
        {"C:\\TEMP", "C:\\TMPDIR", 0, "C:\\TEMP\\~PST002A.TMP"},
        {"C:\\TEMP\\", nullptr, 0, "C:\\TEMP\\~PST002A.TMP"},
        {"D:", nullptr, 0, "D:~PST002A.TMP"},
        {nullptr, "C:\\TMPDIR", 0, "C:\\TMPDIR\\~PST002A.TMP"},
        {"", "C:\\TMPDIR", 0, "C:\\TMPDIR\\~PST002A.TMP"},
        {nullptr, nullptr, 0, "C:\\~PST002A.TMP"},
        {nullptr, nullptr, 'D', "C:\\~PST002A.TMP"},
        {"C:\\TEMP", nullptr, TF_FORCEDRIVE | 'D', "D:\\~PST002A.TMP"},
        {"C:\\TEMP", nullptr, TF_FORCEDRIVE | 'd', "D:\\~PST002A.TMP"},
        {"D:\\", nullptr, TF_FORCEDRIVE, "C:\\~PST002A.TMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Environment(c.temp, c.tmp);
        char name[144];
        EXPECT_EQ(GetTempFileName(c.drive, "PSTLT", 0x2A, name), 0x2A);
        EXPECT_STREQ(name, c.expected);
    }
    EXPECT_TRUE(std::filesystem::is_empty(d_.path())) << "a given number creates nothing";
}

TEST_F(TempFiles, ThePrefixGivesAtMostThreeCharacters) {
    Environment("C:\\TEMP", nullptr);
    const struct {
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"PSTLT", "C:\\TEMP\\~PSTBEEF.TMP"},
        {"ab", "C:\\TEMP\\~abBEEF.TMP"},
        {"", "C:\\TEMP\\~BEEF.TMP"},
        {nullptr, "C:\\TEMP\\~BEEF.TMP"},
    };
    for (const auto& c : cases) {
        char name[144];
        EXPECT_EQ(GetTempFileName(0, c.prefix, 0xBEEF, name), 0xBEEF);
        EXPECT_STREQ(name, c.expected);
    }
}

TEST_F(TempFiles, FailuresAnswerZero) {
    Environment("C:\\NO\\SUCH\\FOLDER", nullptr);
    char name[144] = "old";
    EXPECT_EQ(GetTempFileName(0, "PST", 0, name), 0);
    EXPECT_STREQ(name, "");

    // A folder whose path with the name would not fit the 144-byte buffer: nothing past it is
    // written and nothing created.
    std::string deep = "C:";
    while (deep.size() < 140) deep += "\\FOLDER";
    Environment(deep.c_str(), nullptr);
    std::vector<char> buffer(200, '\xCC');
    EXPECT_EQ(GetTempFileName(0, "PST", 0x1234, buffer.data()), 0);
    EXPECT_EQ(GetTempFileName(0, "PST", 0, buffer.data()), 0);
    for (size_t i = 144; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\xCC') << "byte " << i;
}

} // namespace
