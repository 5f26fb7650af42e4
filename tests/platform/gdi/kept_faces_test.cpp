// Kept face answers: given back only while every path they depend on and the environment are as
// they were; a change of any kind, a recent change, or a damaged file reads as no answer.
#include <gtest/gtest.h>

#include "gdi/kept_faces.h"
#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using win16::gdi::FaceFile;
using win16::gdi::KeepFaceFile;
using win16::gdi::KeptFaceFile;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Fontconfig's files as the test makes them: a configuration file, a font folder with a face in
// it, and a user file that is not there.
struct Host {
    testing_support::TempDir dir;
    fs::path config = dir.Write("etc/fonts.conf", "<fontconfig/>\n");
    fs::path face = dir.Write("fonts/Face.ttf", "not really a face");
    fs::path fonts = face.parent_path();
    fs::path absent = dir.path() / "home/.fonts.conf";
    fs::path kept = dir.path() / "cache/postlet/faces";

    // Keeps an answer as if fontconfig had read the files well after they were written.
    bool Keep(const std::string& family, const FaceFile& found) {
        return KeepFaceFile(kept, family, true, false, found,
                            {config.string(), fonts.string(), absent.string()},
                            NowNs() + 10'000'000'000);
    }
};

// A file system's clock moves in ticks: a change made right after a stamp was taken must fall
// into a later tick to show.
void NextTick() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(KeptFaces, AnAnswerIsGivenUntilWhatItDependsOnChanges) {
    struct Case {
        const char* name;
        std::function<void(Host&)> change;
        bool stillKept;
    };
    const Case cases[] = {
        {"nothing changed", [](Host&) {}, true},
        {"the configuration rewritten, same size",
         [](Host& h) { std::ofstream(h.config) << "<fontconfig >\n"; }, false},
        {"the configuration deleted", [](Host& h) { fs::remove(h.config); }, false},
        {"the configuration replaced by a rename",
         [](Host& h) {
             auto other = h.dir.Write("etc/new.conf", "<fontconfig/>\n");
             fs::rename(other, h.config);
         },
         false},
        {"a missing user file created", [](Host& h) { h.dir.Write("home/.fonts.conf", "x"); },
         false},
        {"a face added to the font folder", [](Host& h) { h.dir.Write("fonts/New.ttf", "x"); },
         false},
        {"the face file replaced", [](Host& h) { std::ofstream(h.face) << "another face!!!!!"; },
         false},
        {"the language changed", [](Host&) { setenv("FC_LANG", "de", 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        FaceFile found{host.face.string(), 2};
        ASSERT_TRUE(host.Keep("Liberation Sans", found));
        NextTick();
        c.change(host);
        auto kept = KeptFaceFile(host.kept, "Liberation Sans", true, false);
        unsetenv("FC_LANG");
        ASSERT_EQ(kept.has_value(), c.stillKept);
        if (kept) {
            EXPECT_EQ(kept->path, found.path);
            EXPECT_EQ(kept->index, 2);
        }
        // Only the face asked for, in its weight and slant.
        EXPECT_FALSE(KeptFaceFile(host.kept, "Liberation Sans", false, false));
        EXPECT_FALSE(KeptFaceFile(host.kept, "Liberation Mono", true, false));
    }
}

TEST(KeptFaces, AnswersAddUpAndTheEnvironmentBackAsItWasValidatesThemAgain) {
    Host host;
    ASSERT_TRUE(host.Keep("Liberation Sans", FaceFile{host.face.string(), 0}));
    ASSERT_TRUE(host.Keep("Tms Rmn", FaceFile{host.config.string(), 1}));
    EXPECT_TRUE(KeptFaceFile(host.kept, "Liberation Sans", true, false));
    EXPECT_TRUE(KeptFaceFile(host.kept, "Tms Rmn", true, false));
    setenv("FONTCONFIG_FILE", host.config.c_str(), 1);
    EXPECT_FALSE(KeptFaceFile(host.kept, "Tms Rmn", true, false));
    unsetenv("FONTCONFIG_FILE");
    EXPECT_TRUE(KeptFaceFile(host.kept, "Tms Rmn", true, false));
}

TEST(KeptFaces, NothingIsKeptFromFilesChangedJustBeforeTheyWereReadOrThatCannotBeWritten) {
    Host host;
    FaceFile found{host.face.string(), 0};
    // The files were written a moment ago: within a coarse clock's tick of fontconfig reading
    // them, a later change might leave their stamps as they are.
    EXPECT_FALSE(KeepFaceFile(host.kept, "Liberation Sans", true, false, found,
                              {host.config.string()}, NowNs()));
    EXPECT_FALSE(fs::exists(host.kept));
    // Names that would not read back as themselves, and a path that is not absolute.
    EXPECT_FALSE(host.Keep("Two\nLines", found));
    EXPECT_FALSE(host.Keep("Tab\tName", found));
    EXPECT_FALSE(host.Keep("Liberation Sans", FaceFile{"relative.ttf", 0}));
    EXPECT_FALSE(fs::exists(host.kept));
    // A cache folder that cannot be made.
    host.dir.Write("blocked", "a file, not a folder");
    EXPECT_FALSE(KeepFaceFile(host.dir.path() / "blocked/postlet/faces", "Liberation Sans", true,
                              false, found, {host.config.string()}, NowNs() + 10'000'000'000));
}

TEST(KeptFaces, ADamagedFileReadsAsNoAnswer) {
    Host host;
    ASSERT_TRUE(host.Keep("Liberation Sans", FaceFile{host.face.string(), 0}));
    std::string whole;
    {
        std::ifstream in(host.kept, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_TRUE(KeptFaceFile(host.kept, "Liberation Sans", true, false));
    for (size_t cut : {size_t{0}, size_t{5}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        std::ofstream(host.kept, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        EXPECT_FALSE(KeptFaceFile(host.kept, "Liberation Sans", true, false));
    }
    std::string garbled = whole;
    garbled.replace(garbled.find("stamp ") + 6, 1, "x");
    std::ofstream(host.kept, std::ios::binary | std::ios::trunc) << garbled;
    EXPECT_FALSE(KeptFaceFile(host.kept, "Liberation Sans", true, false));
    // The next answer replaces the damaged file.
    ASSERT_TRUE(host.Keep("Liberation Sans", FaceFile{host.face.string(), 0}));
    EXPECT_TRUE(KeptFaceFile(host.kept, "Liberation Sans", true, false));
}

} // namespace
