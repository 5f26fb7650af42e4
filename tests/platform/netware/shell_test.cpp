// The NetWare shell's configuration file, its services through intdosx and through DPMI's
// simulated real-mode interrupt, and the conventional memory and selectors those reach.
#include "netware/shell.h"
#include "support/test_support.h"

#include <dos.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::TempDir;

class ShellTest : public ::testing::Test {
  protected:
    void TearDown() override { win16::netware::ClearShell(); }
    bool Load(const std::string& text, std::string* error) {
        return win16::netware::LoadShellConfiguration(dir_.Write("shell.cfg", text), error);
    }
    TempDir dir_;
};

TEST_F(ShellTest, BadConfigurationsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"[server 9]\nname = X\n", "line 1: expected [server 1] to [server 8]"},
        {"preferred = 9\n", "line 1: a connection ID is 0 to 8"},
        {"[server 1]\nname = A\nobject = XYZ\n", "line 3: an object ID is a hexadecimal number"},
        {"[server 1]\nconnection = 256\n", "line 2: a connection number is 0 to 255"},
        {"[server 2]\nconnection = 1\n", "server 2 has no name"},
        {"colour = red\n", "line 1: unknown key"},
        {"just words\n", "line 1: expected KEY = VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Load(c.text, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(Load("[server 1]\nname = " + std::string(48, 'N') + "\n", &error));
    EXPECT_NE(error.find("a server name has 1 to 47 characters"), std::string::npos) << error;
    // A refused file leaves a workstation without connections, not half of the file.
    EXPECT_FALSE(Load("[server 1]\nname = FS1\nconnection = 2\nbad\n", &error));
    union REGS regs {};
    struct SREGS sregs {};
    regs.x.ax = 0xEF04;
    intdosx(&regs, &regs, &sregs);
    auto* table = static_cast<const char*>(MK_FP(sregs.es, regs.x.si));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0);
}

TEST_F(ShellTest, RealModeCallsReachTheTableInConventionalMemory) {
    std::string error;
    ASSERT_TRUE(Load("default = 2\n[server 2]\nname = FS2\nconnection = 9\nobject = ABC\n"
                     "sys = /srv/fs2\n",
                     &error))
        << error;
    // The table through DPMI: a real-mode address, whose bytes a selector over it shows.
    unsigned char call[50] = {};
    call[0x1C] = 0x04; // AX = 0xEF04
    call[0x1D] = 0xEF;
    union REGS regs {};
    struct SREGS sregs {};
    segread(&sregs);
    regs.x.ax = 0x0300;
    regs.x.bx = 0x21;
    sregs.es = static_cast<uint16_t>(FP_SEG(call));
    regs.x.di = static_cast<uint16_t>(FP_OFF(call));
    int86x(0x31, &regs, &regs, &sregs);
    EXPECT_EQ(regs.x.cflag, 0);
    DWORD linear = (call[0x22] | call[0x23] << 8) * 16u + (call[0x04] | call[0x05] << 8);
    UINT selector = AllocSelector(0);
    ASSERT_NE(selector, 0);
    EXPECT_EQ(SetSelectorBase(selector, linear), selector);
    EXPECT_EQ(SetSelectorLimit(selector, 383), 0);
    auto* table = static_cast<const char*>(MK_FP(selector, 0));
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table + 48, "FS2");
    EXPECT_EQ(MK_FP(selector, 384), nullptr); // beyond the limit
    EXPECT_EQ(FreeSelector(selector), 0);
    EXPECT_EQ(MK_FP(selector, 0), nullptr);
    EXPECT_EQ(FreeSelector(selector), selector);

    // The connection number of the default server, and a refused DPMI call.
    std::memset(call, 0, sizeof call);
    call[0x1D] = 0xDC;
    int86x(0x31, &regs, &regs, &sregs);
    EXPECT_EQ(call[0x1C], 9);
    regs.x.ax = 0x0300;
    regs.x.bx = 0x10; // not interrupt 0x21
    int86x(0x31, &regs, &regs, &sregs);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 0x8021);

    EXPECT_EQ(win16::netware::SysVolumeFolder(""), std::filesystem::path("/srv/fs2"));
    EXPECT_EQ(win16::netware::SysVolumeFolder("fs2"), std::filesystem::path("/srv/fs2"));
    EXPECT_FALSE(win16::netware::SysVolumeFolder("FS1"));
}

TEST_F(ShellTest, ConventionalMemoryBlocks) {
    DWORD a = GlobalDosAlloc(100);
    DWORD b = GlobalDosAlloc(100);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Whole paragraphs, one after the other, below 640 KB; the selector reaches the same bytes.
    EXPECT_EQ(HIWORD(b) - HIWORD(a), 7);
    EXPECT_LT(HIWORD(b), 0xA000);
    auto* bytes = static_cast<unsigned char*>(MK_FP(LOWORD(a), 0));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(MK_FP(LOWORD(a), 100), nullptr);
    EXPECT_EQ(GlobalDosFree(LOWORD(a)), 0);
    EXPECT_EQ(GlobalDosFree(LOWORD(a)), LOWORD(a));
    DWORD c = GlobalDosAlloc(16); // first fit: the freed room
    EXPECT_EQ(HIWORD(c), HIWORD(a));
    EXPECT_EQ(GlobalDosAlloc(0x10001), 0u);
    GlobalDosFree(LOWORD(b));
    GlobalDosFree(LOWORD(c));
}

} // namespace
