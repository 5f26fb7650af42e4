// The tests' main: the layer's clock, journal and drives start as the program's start-up code
// would start them, so that a test sees the same system the program does.
#include <gtest/gtest.h>

#include "kernel/boot.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    win16::StartHostServices();
    return RUN_ALL_TESTS();
}
