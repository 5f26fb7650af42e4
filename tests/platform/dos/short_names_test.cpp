// Short names: which host names are valid 8.3 names, the aliases of the others, and the
// uniqueness of short names within a folder.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <map>
#include <regex>
#include <set>

using namespace win16::dos;

namespace {

// Checks the mapping from host file names to DOS short names, first one function at a time and
// then through a real folder. The early tests pass strings straight to the validity,
// canonical-form and alias functions. The last one writes files, lists the folder, and resolves
// each listed short name back to its host file, which needs drive C mapped first. Aliases are
// matched by shape, since their three hex digits are computed from the name.
TEST(DosShortNames, ValidNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"README.TXT", true}, {"readme.txt", true},   {"A", true},          {"ABCDEFGH.IJK", true},
        {"MY~1.$$$", true},   {"!ABC.CNM", true},     {"ABCDEFGHI", false}, {"A.B.C", false},
        {"A.TEXT", false},    {".PROFILE", false},    {"NAME.", false},     {"A B", false},
        {"A+B", false},       {"caf\xc3\xa9", false}, {"", false},          {".", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
}

TEST(DosShortNames, CanonicalFormOfTypedNames) {
    EXPECT_EQ(CanonicalShortName("mail.ini"), "MAIL.INI");
    // A trailing dot is dropped from a typed name, though the validity check rejects "NAME." as a
    // host name.
    EXPECT_EQ(CanonicalShortName("MAIL."), "MAIL");
    // A name that cannot be put in 8.3 form gives an empty string; it is not cut to fit.
    EXPECT_EQ(CanonicalShortName("verylongname"), "");
    EXPECT_EQ(CanonicalShortName("."), "");
}

TEST(DosShortNames, AliasesFollowTheScheme) {
    struct Case {
        const char* host;
        const char* shape;
    } cases[] = {
        {"postlet-demo.mbox", R"(POST~[0-9A-F]{3}\.MBO)"},
        {".bashrc", R"(BASH~[0-9A-F]{3})"},
        {".config.json", R"(CONF~[0-9A-F]{3}\.JSO)"},
        {"a b c.tar.gz", R"(ABCT~[0-9A-F]{3}\.GZ)"},
        {"\xc3\xbc"
         "ber.txt",
         R"(_BER~[0-9A-F]{3}\.TXT)"},
        {"a+b=c", R"(A_B_~[0-9A-F]{3})"},
        {"...", R"(~[0-9A-F]{3})"},
        {"name.", R"(NAME~[0-9A-F]{3})"},
        {"README.TEXT", R"(READ~[0-9A-F]{3}\.TEX)"},
    };
    for (const auto& c : cases) {
        std::string alias = ShortAlias(c.host);
        EXPECT_TRUE(std::regex_match(alias, std::regex(c.shape))) << c.host << " -> " << alias;
        EXPECT_TRUE(IsValidShortName(alias)) << alias;
        EXPECT_EQ(ShortAlias(c.host), alias) << "an alias must not change between calls";
    }
}

TEST(DosShortNames, AliasesOfSimilarNamesRarelyCollide) {
    std::set<std::string> aliases;
    for (int i = 0; i < 100; ++i)
        aliases.insert(ShortAlias("message-" + std::to_string(i) + ".mbox"));
    // All the names share the stem MESS and the extension MBO, so only three hex digits, 4096
    // values, tell them apart. About one clash among 100 names is expected; five are tolerated.
    EXPECT_GE(aliases.size(), 95u);
}

using DosFolderNames = DosTest;

TEST_F(DosFolderNames, ShortNamesAreUniqueInAFolder) {
    // Two names whose first aliases collide, found by trying.
    std::string first, second;
    std::map<std::string, std::string> byAlias;
    for (int i = 0; second.empty(); ++i) {
        std::string name = std::string("x").append(std::to_string(i)).append("-long.txt");
        // When the alias is already present, emplace leaves the map alone and returns the existing
        // entry, so it->second is the name tried earlier.
        auto [it, fresh] = byAlias.emplace(ShortAlias(name), name);
        if (!fresh) {
            first = it->second;
            second = name;
        }
    }
    Write(first);
    Write(second);
    Write("README.TXT");
    Write("readme.txt");
    Write(ShortAlias("postlet-demo.mbox")); // a plain file that happens to carry that alias
    Write("postlet-demo.mbox");
    // These share the stem NOTE and extension TEX, so several of the 300 first aliases should
    // clash.
    for (int i = 0; i < 300; ++i) Write("note " + std::to_string(i) + ".text");

    auto entries = ListFolder(root());
    std::set<std::string> shortNames;
    std::map<std::string, std::string> shortOf;
    for (const auto& e : entries) {
        EXPECT_TRUE(IsValidShortName(e.shortName)) << e.hostName << " -> " << e.shortName;
        EXPECT_TRUE(shortNames.insert(e.shortName).second) << "duplicate " << e.shortName;
        shortOf[e.hostName] = e.shortName;
    }
    // Six single files plus 300 notes. README.TXT and readme.txt count separately, so the host
    // file system must distinguish case.
    EXPECT_EQ(entries.size(), 306u);
    // The earlier name keeps its alias, the later one moves to another.
    EXPECT_EQ(shortOf[std::min(first, second)], ShortAlias(first));
    // Earlier means string order, not creation order: x10-long.txt sorts before x9-long.txt.
    EXPECT_NE(shortOf[std::max(first, second)], ShortAlias(first));
    // Of two names that differ in case, the first in sorted order shows the 8.3 form.
    EXPECT_EQ(shortOf["README.TXT"], "README.TXT");
    EXPECT_TRUE(std::regex_match(shortOf["readme.txt"], std::regex(R"(READ~[0-9A-F]{3}\.TXT)")));
    EXPECT_NE(shortOf["postlet-demo.mbox"], ShortAlias("postlet-demo.mbox"));

    // Every short name leads back to its own file.
    MapC();
    for (const auto& e : entries) {
        auto host = DosToHost("C:\\" + e.shortName, Lookup::Existing);
        ASSERT_TRUE(host) << e.shortName;
        EXPECT_EQ(host->filename().string(), e.hostName) << e.shortName;
    }
}

} // namespace
