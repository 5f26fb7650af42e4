// DOS wildcards as DOS's directory search applies them to 8.3 names.
#include "dos/dos_internal.h"

#include <gtest/gtest.h>

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

constexpr WildcardCase kCases[] = {
    // "*" alone has an empty extension field: only names without an extension.
    {"*", "README", true},
    {"*", "README.TXT", false},
    {"*.*", "README.TXT", true},
    {"*.*", "README", true},
    {"*.", "README", true},
    {"*.", "README.TXT", false},
    // "?" matches one character or the end of its field, never more.
    {"A?C.*", "ABC.TXT", true},
    {"A?C.*", "AXC", true},
    {"A?C.*", "AC", false},
    {"A?C.*", "ABCD.TXT", false},
    {"???", "AB", true},
    {"???", "ABC", true},
    {"???", "ABCD", false},
    {"???", "ABC.TXT", false},
    {"?", "A", true},
    {"?", "AB", false},
    {"*.T?T", "A.TXT", true},
    {"*.T?T", "A.TT", false},
    {"*.TX?", "A.TX", true},
    {"*.T?", "A.TXT", false},
    {"*.???", "README", true},
    // PMail's new-mail files and the unread-only prefix.
    {"*.CNM", "12345678.CNM", true},
    {"!*.CNM", "!ABC.CNM", true},
    {"!*.CNM", "!.CNM", true},
    {"!*.CNM", "!A.CNM", true},
    {"!*.CNM", "ABC.CNM", false},
    {"!*.CNM", "!ABC.TXT", false},
    // Letters compare without regard to case; plain names must match exactly.
    {"*.cnm", "ABC.CNM", true},
    {"abc.txt", "ABC.TXT", true},
    {"README.TXT", "README.TX", false},
    {"README", "README.TXT", false},
    // Characters after "*" in its field are ignored, fields are cut to their width.
    {"A*B.TXT", "AXYZ.TXT", true},
    {"A*B.TXT", "BXYZ.TXT", false},
    {"LONGNAMEXYZ.TXT", "LONGNAME.TXT", true},
    {"*.TEXT", "A.TEX", true},
    {"POST~*.MBO", "POST~1A2.MBO", true},
};

TEST(DosWildcards, MatchAsDosDoes) {
    for (const auto& c : kCases)
        EXPECT_EQ(win16::dos::MatchesPattern(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\" against \"" << c.name << "\"";
}

TEST(DosWildcards, TellPatternsFromNames) {
    EXPECT_TRUE(win16::dos::HasWildcards("*.CNM"));
    EXPECT_TRUE(win16::dos::HasWildcards("A?C"));
    EXPECT_FALSE(win16::dos::HasWildcards("postlet-demo.mbox"));
}

} // namespace
