// Kept answers of the font libraries: given back only while every path they depend on and the
// environment are as they were; a change of any kind, a recent change, or a damaged file reads as
// no answer.
#include <gtest/gtest.h>

#include "gdi/kept_lookups.h"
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
using win16::gdi::KeepAnswer;
using win16::gdi::KeptAnswer;
using win16::gdi::RealTimeNs;

// Fontconfig's files as the test makes them: a configuration file, a font folder with a face in
// it, and a user file that is not there.
struct Host {
    testing_support::TempDir dir;
    fs::path config = dir.Write("etc/fonts.conf", "<fontconfig/>\n");
    fs::path face = dir.Write("fonts/Face.ttf", "not really a face");
    fs::path fonts = face.parent_path();
    fs::path absent = dir.path() / "home/.fonts.conf";
    fs::path kept = dir.path() / "cache/postlet/fonts";

    // Keeps an answer as if fontconfig had read the files well after they were written.
    bool Keep(const std::string& question, const std::string& answer) {
        return KeepAnswer(kept, question, answer,
                          {config.string(), fonts.string(), absent.string(), face.string()},
                          RealTimeNs() + 10'000'000'000);
    }
};

// A file system's clock moves in ticks: a change made right after a stamp was taken must fall
// into a later tick to show.
void NextTick() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(KeptLookups, AnAnswerIsGivenUntilWhatItDependsOnChanges) {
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
        ASSERT_TRUE(host.Keep("face 1 0 Liberation Sans", "2 " + host.face.string()));
        NextTick();
        c.change(host);
        auto kept = KeptAnswer(host.kept, "face 1 0 Liberation Sans");
        unsetenv("FC_LANG");
        ASSERT_EQ(kept.has_value(), c.stillKept);
        if (kept) {
            EXPECT_EQ(*kept, "2 " + host.face.string());
        }
        // Only the question asked.
        EXPECT_FALSE(KeptAnswer(host.kept, "face 0 0 Liberation Sans"));
        EXPECT_FALSE(KeptAnswer(host.kept, "face 1 0 Liberation"));
    }
}

TEST(KeptLookups, AnswersAddUpAndTheEnvironmentBackAsItWasValidatesThemAgain) {
    Host host;
    ASSERT_TRUE(host.Keep("face 1 0 Liberation Sans", "0 /a.ttf"));
    ASSERT_TRUE(host.Keep("measures 1252 1 0 16 0 0 /a.ttf", "2048 1854\t434"));
    EXPECT_EQ(KeptAnswer(host.kept, "face 1 0 Liberation Sans"), "0 /a.ttf");
    EXPECT_EQ(KeptAnswer(host.kept, "measures 1252 1 0 16 0 0 /a.ttf"), "2048 1854\t434");
    setenv("FONTCONFIG_FILE", host.config.c_str(), 1);
    EXPECT_FALSE(KeptAnswer(host.kept, "face 1 0 Liberation Sans"));
    unsetenv("FONTCONFIG_FILE");
    EXPECT_TRUE(KeptAnswer(host.kept, "face 1 0 Liberation Sans"));
}

TEST(KeptLookups, NothingIsKeptFromFilesChangedJustBeforeTheyWereReadOrThatCannotBeWritten) {
    Host host;
    // The files were written a moment ago: within a coarse clock's tick of fontconfig reading
    // them, a later change might leave their stamps as they are.
    EXPECT_FALSE(KeepAnswer(host.kept, "face 1 0 Liberation Sans", "0 /a.ttf",
                            {host.config.string()}, RealTimeNs()));
    EXPECT_FALSE(fs::exists(host.kept));
    // Texts that would not read back as themselves, and a path that is not absolute.
    EXPECT_FALSE(host.Keep("face 1 0 Two\nLines", "0 /a.ttf"));
    EXPECT_FALSE(host.Keep("face 1 0 Tab\tName", "0 /a.ttf"));
    EXPECT_FALSE(host.Keep("face 1 0 Liberation Sans", "0 /a\n.ttf"));
    EXPECT_FALSE(host.Keep("", "0 /a.ttf"));
    EXPECT_FALSE(KeepAnswer(host.kept, "face 1 0 Liberation Sans", "0 /a.ttf", {"relative.ttf"},
                            RealTimeNs() + 10'000'000'000));
    EXPECT_FALSE(fs::exists(host.kept));
    // A cache folder that cannot be made.
    host.dir.Write("blocked", "a file, not a folder");
    EXPECT_FALSE(KeepAnswer(host.dir.path() / "blocked/postlet/fonts", "face 1 0 Liberation Sans",
                            "0 /a.ttf", {host.config.string()}, RealTimeNs() + 10'000'000'000));
}

TEST(KeptLookups, ADamagedFileReadsAsNoAnswer) {
    Host host;
    ASSERT_TRUE(host.Keep("face 1 0 Liberation Sans", "0 /a.ttf"));
    std::string whole;
    {
        std::ifstream in(host.kept, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_TRUE(KeptAnswer(host.kept, "face 1 0 Liberation Sans"));
    for (size_t cut : {size_t{0}, size_t{5}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        std::ofstream(host.kept, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        EXPECT_FALSE(KeptAnswer(host.kept, "face 1 0 Liberation Sans"));
    }
    std::string garbled = whole;
    size_t stamp = garbled.find("stamp ");
    ASSERT_TRUE(stamp != std::string::npos && stamp + 6 < garbled.size()) << whole;
    garbled[stamp + 6] = 'x';
    std::ofstream(host.kept, std::ios::binary | std::ios::trunc) << garbled;
    EXPECT_FALSE(KeptAnswer(host.kept, "face 1 0 Liberation Sans"));
    // The next answer replaces the damaged file.
    ASSERT_TRUE(host.Keep("face 1 0 Liberation Sans", "0 /a.ttf"));
    EXPECT_TRUE(KeptAnswer(host.kept, "face 1 0 Liberation Sans"));
}

} // namespace
