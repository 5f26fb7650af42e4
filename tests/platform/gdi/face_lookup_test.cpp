// Finding face files: fontconfig is mapped only from a lookup until the next unload, a lookup
// after an unload finds the same files, and an answer kept from an earlier lookup is given without
// loading fontconfig at all.
#include <gtest/gtest.h>

#include "gdi/face_lookup.h"
#include "gdi/kept_lookups.h"
#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

bool FontconfigIsMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libfontconfig") != std::string::npos) return true;
    return false;
}

// Keeps the answers of one test in a cache folder of its own.
class CacheFolder {
  public:
    CacheFolder() {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
        setenv("XDG_CACHE_HOME", folder_.path().c_str(), 1);
    }
    ~CacheFolder() {
        if (old_)
            setenv("XDG_CACHE_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

  private:
    testing_support::TempDir folder_;
    std::optional<std::string> old_;
};

TEST(FaceLookup, FontconfigIsMappedOnlyBetweenALookupAndTheUnloadAndKeptAnswersNeedIt) {
    using win16::gdi::LookUpFaceFile;
    CacheFolder cache;
    win16::gdi::UnloadFaceLookup(); // whatever earlier tests looked up
    ASSERT_FALSE(FontconfigIsMapped());

    auto bold = LookUpFaceFile("Liberation Sans", true, false);
    ASSERT_TRUE(bold.has_value());
    EXPECT_NE(bold->path.find("LiberationSans-Bold."), std::string::npos) << bold->path;
    EXPECT_TRUE(FontconfigIsMapped());

    win16::gdi::UnloadFaceLookup();
    EXPECT_FALSE(FontconfigIsMapped());
    win16::gdi::UnloadFaceLookup(); // nothing looked up since: nothing to do

    // The host's configuration is older than a moment, so the answer was kept, and the next
    // lookup of the same face takes it without fontconfig.
    auto file = win16::gdi::KeptLookupsFile();
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(std::filesystem::exists(*file)) << *file;
    auto again = LookUpFaceFile("Liberation Sans", true, false);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, bold->path);
    EXPECT_EQ(again->index, bold->index);
    EXPECT_FALSE(FontconfigIsMapped());

    // Another face is not kept yet: fontconfig is loaded again for it.
    auto mono = LookUpFaceFile("Liberation Mono", false, true);
    ASSERT_TRUE(mono.has_value());
    EXPECT_NE(mono->path.find("LiberationMono-Italic."), std::string::npos) << mono->path;
    EXPECT_TRUE(FontconfigIsMapped());
    // A family the host lacks gets fontconfig's substitute, not nothing.
    EXPECT_TRUE(LookUpFaceFile("No Such Face Anywhere", false, false).has_value());
    win16::gdi::UnloadFaceLookup();
    EXPECT_FALSE(FontconfigIsMapped());

    // Both answers are kept side by side.
    auto keptMono = LookUpFaceFile("Liberation Mono", false, true);
    auto keptBold = LookUpFaceFile("Liberation Sans", true, false);
    ASSERT_TRUE(keptMono && keptBold);
    EXPECT_EQ(keptMono->path, mono->path);
    EXPECT_EQ(keptBold->path, bold->path);
    EXPECT_FALSE(FontconfigIsMapped());
}

} // namespace
