// The program saving its window geometry at exit into a configuration file as the user left it:
// a read-only file is not written and the program says so; a file with two names, or in a folder
// the user cannot write, is saved under every name with its mode kept.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

std::string Text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

unsigned Mode(const std::filesystem::path& file) {
    struct stat info {};
    return stat(file.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

TEST(ProfileSave, GeometryIsSavedIntoTheFileAsTheUserLeftIt) {
    struct Case {
        const char* name;
        unsigned mode;
        bool hardLink;    // a second name, OTHER.INI, links to POSTLET.INI
        bool closeFolder; // POSTLET.INI links to a file in a folder that takes no new file
        bool saved;
    };
    const Case cases[] = {
        {"read-only", 0444, false, false, false},
        {"shared by the group", 0664, false, false, true},
        {"two names", 0644, true, false, true},
        {"in a closed folder, through a link", 0644, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closeFolder && geteuid() == 0) continue; // root writes into any folder
        harness_program::Program program;
        program.Config({"MailFile=C:\\INBOX"});
        program.File("INBOX", "");
        auto ini = program.folder() / "POSTLET.INI";
        const auto closed = program.folder() / "closed";
        if (c.closeFolder) {
            std::filesystem::create_directory(closed);
            std::filesystem::rename(ini, closed / "POSTLET.INI");
            std::filesystem::create_symlink(closed / "POSTLET.INI", ini);
            ini = closed / "POSTLET.INI";
        }
        const std::string before = Text(ini);
        ASSERT_EQ(chmod(ini.c_str(), c.mode), 0);
        if (c.hardLink) std::filesystem::create_hard_link(ini, program.folder() / "OTHER.INI");
        if (c.closeFolder) {
            ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
        }

        auto run = program.Run({"wait 2", "close", "answer OK"});
        if (c.closeFolder) chmod(closed.c_str(), 0700);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        std::vector<std::string> texts;
        for (const auto& line : EventsOf(run, "messagebox"))
            texts.push_back(JsonField(line, "text"));
        const std::string after = Text(ini);
        if (c.saved) {
            EXPECT_EQ(texts, std::vector<std::string>{});
            EXPECT_NE(after.find("Position="), std::string::npos) << after;
            EXPECT_NE(after.find("NoHeaderSize="), std::string::npos) << after;
            EXPECT_EQ(after.rfind(before, 0), 0u) << "the user's keys stay first, as they were";
        } else {
            EXPECT_EQ(texts, std::vector<std::string>{"Error saving modification information"});
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(Mode(ini), c.mode);
        if (c.hardLink) {
            EXPECT_EQ(Text(program.folder() / "OTHER.INI"), after);
        }
    }
}

} // namespace
