// Finding face files: fontconfig is mapped only from a lookup until the next unload, and a lookup
// after an unload loads its configuration again and finds the same files.
#include <gtest/gtest.h>

#include "gdi/face_lookup.h"

#include <fstream>
#include <string>

namespace {

bool FontconfigIsMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libfontconfig") != std::string::npos) return true;
    return false;
}

TEST(FaceLookup, FontconfigIsMappedOnlyBetweenALookupAndTheUnload) {
    using win16::gdi::LookUpFaceFile;
    win16::gdi::UnloadFaceLookup(); // whatever earlier tests looked up
    ASSERT_FALSE(FontconfigIsMapped());

    auto bold = LookUpFaceFile("Liberation Sans", true, false);
    ASSERT_TRUE(bold.has_value());
    EXPECT_NE(bold->path.find("LiberationSans-Bold."), std::string::npos) << bold->path;
    EXPECT_TRUE(FontconfigIsMapped());

    win16::gdi::UnloadFaceLookup();
    EXPECT_FALSE(FontconfigIsMapped());
    win16::gdi::UnloadFaceLookup(); // nothing looked up since: nothing to do

    auto again = LookUpFaceFile("Liberation Sans", true, false);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, bold->path);
    EXPECT_EQ(again->index, bold->index);
    auto mono = LookUpFaceFile("Liberation Mono", false, true);
    ASSERT_TRUE(mono.has_value());
    EXPECT_NE(mono->path.find("LiberationMono-Italic."), std::string::npos) << mono->path;
    // A family the host lacks gets fontconfig's substitute, not nothing.
    EXPECT_TRUE(LookUpFaceFile("No Such Face Anywhere", false, false).has_value());
    win16::gdi::UnloadFaceLookup();
    EXPECT_FALSE(FontconfigIsMapped());
}

} // namespace
