// The program's environment: host variables with their paths in DOS form.
#include "dos_fixture.h"

#include <dos.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Checks that DOS programs see the host's environment with its paths rewritten in DOS form. A test
// first sets host variables, then calls MapC, and only then reads through _dos_getenv and
// GetDOSEnvironment, because later host changes no longer reach the block. The list of old values
// is shared by Set and TearDown, so a variable changed without Set would leak into later tests.
class DosEnvironment : public DosTest {
  protected:
    void Set(const char* name, const std::string& value) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned; nullopt marks a variable that did not exist.
        if (const char* old = std::getenv(name))
            saved_.emplace_back(name, std::string(old));
        else
            saved_.emplace_back(name, std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    void TearDown() override {
        // Newest first, so that a name set twice ends at its oldest value: PSTLT_LATE goes back to
        // "before" and is then unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        // The base comes last, so its remapping of the drives already finds the host's own
        // variables.
        DosTest::TearDown();
    }

    // The entries of the whole block, in order.
    static std::vector<std::string> Block() {
        std::vector<std::string> entries;
        // Entries lie end to end, each closed by a NUL; an empty string, here a NUL where an entry
        // would start, ends the block.
        for (const char* at = GetDOSEnvironment(); *at != '\0'; at += std::strlen(at) + 1)
            entries.emplace_back(at);
        return entries;
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DosEnvironment, HostPathsShowInDosForm) {
    MakeFolder("Mail");
    MakeFolder("bin");
    MakeFolder("z");
    Set("PSTLT_MAILDIR", (root() / "Mail").string());
    Set("PSTLT_TMP", (root() / "Mail").string() + "/");
    Set("PSTLT_FAR", "/usr/share"); // Z: is mapped elsewhere below: no drive reaches it
    Set("PSTLT_URL", "/x:y");
    Set("PSTLT_WORD", "hello world");
    Set("PSTLT_EMPTY", "");
    Set("PSTLT_MixedCase", "1");
    // Only entries that a drive reaches survive in PATH: /usr/bin, the relative one and the empty
    // one drop out, and the separator becomes a semicolon. A single unreachable path, as in
    // PSTLT_FAR, stays whole.
    Set("PATH", (root() / "bin").string() + ":/usr/bin:relative::" + (root() / "Mail").string());
    MapC("Z=" + (root() / "z").string());

    // Null becomes nullopt, so a variable that is set but empty stays distinct from one that is
    // not set.
    auto value = [](const char* name) -> std::optional<std::string> {
        const char* v = _dos_getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    EXPECT_EQ(value("PSTLT_MAILDIR"), "C:\\Mail");
    EXPECT_EQ(value("PSTLT_TMP"), "C:\\Mail");
    EXPECT_EQ(value("PSTLT_FAR"), "/usr/share"); // kept rather than lost
    EXPECT_EQ(value("PSTLT_URL"), "/x:y");
    EXPECT_EQ(value("PSTLT_WORD"), "hello world");
    EXPECT_EQ(value("PSTLT_EMPTY"), "");
    EXPECT_EQ(value("PATH"), "C:\\bin;C:\\Mail");
    EXPECT_EQ(value("PSTLT_MixedCase"), "1");
    EXPECT_EQ(value("PSTLT_MIXEDCASE"), std::nullopt); // names keep their exact case
    EXPECT_EQ(value("pstlt_word"), std::nullopt);
    EXPECT_EQ(value("PSTLT_WOR"), std::nullopt);
    EXPECT_EQ(value("PSTLT_NOT_SET"), std::nullopt);
    EXPECT_EQ(_dos_getenv(nullptr), nullptr);

    auto block = Block();
    EXPECT_NE(std::find(block.begin(), block.end(), "PSTLT_MAILDIR=C:\\Mail"), block.end());
    EXPECT_NE(std::find(block.begin(), block.end(), "PSTLT_EMPTY="), block.end());
    EXPECT_NE(std::find(block.begin(), block.end(), "PATH=C:\\bin;C:\\Mail"), block.end());
    size_t hostCount = 0;
    for (char** v = environ; *v != nullptr; ++v) ++hostCount;
    // One entry for each host variable: converting values neither loses nor adds any.
    EXPECT_EQ(block.size(), hostCount);
    // A value lies inside the block, right after its name.
    const char* word = _dos_getenv("PSTLT_WORD");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(std::strncmp(word - 11, "PSTLT_WORD=", 11), 0);
    const char* start = GetDOSEnvironment();
    const char* end = start;
    while (*end != '\0') end += std::strlen(end) + 1;
    EXPECT_TRUE(word > start && word < end);
}

TEST_F(DosEnvironment, BuiltOnceAtStart) {
    Set("PSTLT_LATE", "before");
    MapC();
    Set("PSTLT_LATE", "after");
    EXPECT_STREQ(_dos_getenv("PSTLT_LATE"), "before");
    const char* block = GetDOSEnvironment();
    // The same pointer, not just equal text: a second call builds no new block.
    EXPECT_EQ(GetDOSEnvironment(), block);
}

} // namespace
