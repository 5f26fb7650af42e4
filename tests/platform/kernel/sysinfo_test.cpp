// System information: the version pair, the mode flags, the error mode and the tick count.
#include <gtest/gtest.h>

#include <windows.h>

#include "harness/clock.h"
#include "kernel/kernel_internal.h"

namespace {

// Checks the system queries by exact value. The mode, the error mode and the clock are
// process-wide state, so the tests that change them put them back at the end for whatever runs
// next.
TEST(SystemInformation, VersionIsWindows310OnDos622) {
    DWORD version = GetVersion();
    // The two words use opposite byte orders: 0x0A03 has the major version 3 in its low byte,
    // while 0x0616 has the major version 6 in its high byte.
    EXPECT_EQ(version, 0x06160A03u);
    EXPECT_EQ(LOBYTE(LOWORD(version)), 3);
    EXPECT_EQ(HIBYTE(LOWORD(version)), 10);
    EXPECT_EQ(HIBYTE(HIWORD(version)), 6);
    EXPECT_EQ(LOBYTE(HIWORD(version)), 22);
    // The program's own check: major * 100 + minor.
    EXPECT_EQ(LOBYTE(LOWORD(version)) * 100 + HIBYTE(LOWORD(version)), 310);
}

TEST(SystemInformation, FlagsReportTheModeChosen) {
    EXPECT_EQ(GetWinFlags(), DWORD(WF_PMODE | WF_CPU386 | WF_ENHANCED | WF_80x87));
    win16::kernel::SetStandardMode(true);
    EXPECT_EQ(GetWinFlags(), DWORD(WF_PMODE | WF_CPU386 | WF_STANDARD | WF_80x87));
    EXPECT_EQ(GetWinFlags() & 0x20, 0u);
    win16::kernel::SetStandardMode(false);
    EXPECT_NE(GetWinFlags() & 0x20, 0u);
}

TEST(SystemInformation, ErrorModeAnswersThePreviousOne) {
    // Setting is also how the old mode is read, so the first call saves it and the last restores
    // it.
    UINT original = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(original), SEM_FAILCRITICALERRORS);
}

TEST(SystemInformation, TickCountReadsTheClock) {
    bool wasVirtual = win16::harness::ClockIsVirtual();
    win16::harness::SetVirtualClock(true);
    EXPECT_EQ(GetTickCount(), 0u);
    win16::harness::ClockAdvanceTo(123456);
    EXPECT_EQ(GetTickCount(), 123456u);
    win16::harness::SetVirtualClock(wasVirtual);
}

} // namespace
