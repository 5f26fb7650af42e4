// The program saving its window geometry at exit into a configuration file as the user left it:
// a read-only file is not written and the program says so; a file with two names, in a folder
// the user cannot write or of another user is saved under every name with its mode, owner and
// links kept.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <filesystem>
#include <fstream>
#include <pwd.h>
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

// What the save must keep of a file besides its text.
struct Kept {
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    bool operator==(const Kept&) const = default;
};

Kept Status(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return {};
    return {info.st_mode & 07777u, info.st_uid, info.st_gid, info.st_nlink};
}

TEST(ProfileSave, GeometryIsSavedIntoTheFileAsTheUserLeftIt) {
    struct Case {
        const char* name;
        unsigned mode;
        bool hardLink;    // a second name, OTHER.INI, links to POSTLET.INI
        bool closeFolder; // POSTLET.INI links to a file in a folder that takes no new file
        bool otherOwner;  // the file belongs to another user (set up as root only)
        bool saved;
    };
    const Case cases[] = {
        {"read-only", 0444, false, false, false, false},
        {"shared by the group", 0664, false, false, false, true},
        {"two names", 0644, true, false, false, true},
        {"in a closed folder, through a link", 0644, false, true, false, true},
        {"another user's", 0664, false, false, true, true},
    };
    const passwd* other = getpwnam("nobody");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closeFolder && geteuid() == 0) continue; // root writes into any folder
        if (c.otherOwner && (geteuid() != 0 || other == nullptr)) continue;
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
        if (c.otherOwner) {
            ASSERT_EQ(chown(ini.c_str(), other->pw_uid, other->pw_gid), 0);
        }
        if (c.hardLink) std::filesystem::create_hard_link(ini, program.folder() / "OTHER.INI");
        const Kept kept = Status(ini);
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
        EXPECT_EQ(Status(ini), kept) << "mode, owner and links as they were";
        if (c.hardLink) {
            EXPECT_EQ(Text(program.folder() / "OTHER.INI"), after);
        }
    }
}

} // namespace
