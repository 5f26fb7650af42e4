// The tests' main: the layer's clock, journal and drives start as the program's start-up code
// would start them, so that a test sees the same system the program does.
#include <gtest/gtest.h>

#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/clock.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    win16::harness::InitClock();
    win16::dos::InitDrives();
    win16::dos::InitEnvironment();
    win16::gdi::InitDisplay();
    return RUN_ALL_TESTS();
}
