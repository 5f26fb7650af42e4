// Host programs in the DOS namespace: a file with an execute bit and no extension is also seen
// with ".EXE", by name, by its alias, in searches and in its status, and that name resolves to the
// program itself; other files, and a program beside a real ".EXE" file of its name, are not.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace win16::dos;
namespace fs = std::filesystem;

namespace {

class HostProgram : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        Program("mutt");
        Program("claws-mail");
        Program("tool.sh"); // has an extension
        Program("twin");    // a real TWIN.EXE sits beside it
        Write("TWIN.EXE", "real");
        Write("notes", "plain"); // no execute bit
        MakeFolder("bin");       // a folder is no program, whatever its mode
        fs::permissions(root() / "bin", fs::perms::all);
        MapC();
    }
    void Program(const std::string& name) {
        Write(name, "#!/bin/sh\nexit 0\n");
        fs::permissions(root() / name, fs::perms::owner_all | fs::perms::group_read);
    }
    std::vector<std::string> Search(const std::string& pattern) {
        std::vector<std::string> names;
        find_t found;
        for (unsigned error = _dos_findfirst(pattern.c_str(), _A_NORMAL, &found); error == 0;
             error = _dos_findnext(&found))
            names.emplace_back(found.name);
        return names;
    }
};

TEST_F(HostProgram, IsSeenWithExeAndResolvesToItself) {
    struct Case {
        const char* dosName;
        const char* host; // empty: names nothing
    };
    const Case cases[] = {
        {"C:\\MUTT.EXE", "mutt"},
        {"C:\\mutt.exe", "mutt"},
        {"C:\\MUTT", "mutt"},
        {"C:\\claws-mail.exe", "claws-mail"},
        {"C:\\CLAWS-MAIL.EXE", "claws-mail"},
        {"C:\\TWIN.EXE", "TWIN.EXE"},
        {"C:\\notes.exe", ""},
        {"C:\\tool.sh.exe", ""},
        {"C:\\TOOL.EXE", ""},
        {"C:\\bin.exe", ""},
    };
    for (const Case& c : cases) {
        auto host = DosToHost(c.dosName, Lookup::Existing);
        if (c.host[0] == 0) {
            EXPECT_FALSE(host.has_value()) << c.dosName;
            unsigned attrib = 0;
            EXPECT_NE(_dos_getfileattr(c.dosName, &attrib), 0u) << c.dosName;
            continue;
        }
        ASSERT_TRUE(host.has_value()) << c.dosName;
        EXPECT_EQ(*host, root() / c.host) << c.dosName;
    }
}

TEST_F(HostProgram, SearchesListTheExeNameBesideTheProgramsOwn) {
    std::vector<std::string> programs = Search("C:\\*.EXE");
    std::sort(programs.begin(), programs.end());
    std::string claws;
    for (const auto& entry : ListFolder(root()))
        if (entry.hostName == "claws-mail" && entry.program) claws = entry.shortName;
    ASSERT_EQ(claws.substr(0, 5), "CLAW~");
    ASSERT_EQ(claws.substr(claws.size() - 4), ".EXE");
    std::vector<std::string> expected = {claws, "MUTT.EXE", "TWIN.EXE"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(programs, expected) << "one TWIN.EXE only, and no name for notes, tool.sh or bin";

    // The program keeps its own name too, and the alias names the same file.
    EXPECT_EQ(Search("C:\\MUTT"), std::vector<std::string>{"MUTT"});
    EXPECT_EQ(Search("C:\\mutt.exe"), std::vector<std::string>{"MUTT.EXE"});
    auto byAlias = DosToHost("C:\\" + claws, Lookup::Existing);
    ASSERT_TRUE(byAlias.has_value());
    EXPECT_EQ(*byAlias, root() / "claws-mail");

    unsigned attrib = 0xFFFF;
    ASSERT_EQ(_dos_getfileattr("C:\\MUTT.EXE", &attrib), 0u);
    EXPECT_EQ(attrib & (_A_SUBDIR | _A_HIDDEN), 0u);
}

} // namespace
