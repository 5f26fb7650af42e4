// The kernel's string calls: the word order of lstrcmp and lstrcmpi as a table and as a
// consistent order over a set of strings, bounded copies with poisoned buffers, and ANSI case.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the comparison calls first against a table of pairs with exact expected results, then for
// consistency over every pair of a word list. The remaining tests cover length, copying and
// appending, the bounded copy, and case conversion of whole strings and of single characters. Each
// test builds its own data and buffers, so none depends on another having run.
struct OrderCase {
    const char* a;
    const char* b;
    // Exactly -1, 0 or 1, not just a sign, because the test compares with EXPECT_EQ.
    int cmp;  // lstrcmp(a, b)
    int cmpi; // lstrcmpi(a, b)
};

TEST(Collation, PairsCompareInWordOrder) {
    // Characters decide before case does. On a tie lstrcmp takes the first case difference, small
    // letter first: "aBc" against "Abc" is -1 because of the leading a, whatever the B says.
    // Accented letters are not folded even by lstrcmpi, so "\xc0" and "\xe0" differ in both
    // columns. Digits compare one by one, which puts "9" after "10". A null string counts as
    // empty.
    const OrderCase cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},
        {"ABC", "abc", 1, 0},
        {"abc", "ABC", -1, 0},
        {"abc", "aBc", -1, 0},
        {"aBc", "Abc", -1, 0},
        {"Abc", "abd", -1, -1}, // case only counts when everything else ties
        {"a", "B", -1, -1},
        {"B", "a", 1, 1},
        {"Z", "a", 1, 1},
        {"ab", "abc", -1, -1},
        {"ABC", "abcd", -1, -1},
        {"", "a", -1, -1},
        {"", "", 0, 0},
        {"!", "0", -1, -1},
        {"-", "9", -1, -1},
        {" ", "!", -1, -1},
        {"a b", "ab", -1, -1},
        {"9", "10", 1, 1},
        {"0", "a", -1, -1},
        {"9", "A", -1, -1},
        {"~", "0", -1, -1},
        {"z", "\xe9", -1, -1},
        {"Z", "\xc0", -1, -1},
        {"\xc0", "\xe0", -1, -1},
        {"\xe9", "\xc9", 1, 1},
        {"\x80", "\xff", -1, -1},
        {"bob", "Bobby", -1, -1},
        {"Bob", "bob", 1, 0},
        {"19950301", "19950228", 1, 1},
        {nullptr, "", 0, 0},
        {nullptr, "a", -1, -1},
    };
    for (const auto& c : cases) {
        // std::string cannot be built from a null pointer, so a null is spelled out here. Only a
        // may be null in the table; b is used unchecked.
        SCOPED_TRACE(std::string(c.a == nullptr ? "(null)" : c.a) + " vs " + c.b);
        EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp);
        EXPECT_EQ(lstrcmp(c.b, c.a), -c.cmp);
        EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi);
        EXPECT_EQ(lstrcmpi(c.b, c.a), -c.cmpi);
    }
}

// Sorting with either comparison and then checking every pair: an order that is not a strict
// weak order leaves some pair out of place.
TEST(Collation, BothComparisonsAreConsistentOrders) {
    std::vector<std::string> words = {
        "",   "a",  "A",    "aa",   "aA",   "Aa",      "AA",      "ab",   "aB",    "Ab",    "b",
        "B",  "ba", "0",    "09",   "1",    "10",      "!",       " ",    "a b",   "a-b",   "a_b",
        "z",  "Z",  "zz",   "~",    "\x7f", "\x80",    "\xc0",    "\xe0", "\xe9x", "\xc9x", "a\xe9",
        "a1", "a!", "Mail", "mail", "MAIL", "mailbox", "Mailbox", "m"};
    // Both functions must have the same signature, or the braced list would have no single element
    // type.
    for (auto compare : {lstrcmp, lstrcmpi}) {
        for (const auto& a : words) {
            EXPECT_EQ(compare(a.c_str(), a.c_str()), 0) << a;
            for (const auto& b : words)
                ASSERT_EQ(compare(a.c_str(), b.c_str()), -compare(b.c_str(), a.c_str()))
                    << a << " / " << b;
        }
        // Reached only if every pair above gave opposite answers when swapped, since ASSERT_EQ
        // leaves the test. std::sort has undefined behaviour with an inconsistent comparison.
        auto sorted = words;
        std::sort(sorted.begin(), sorted.end(), [&](const std::string& x, const std::string& y) {
            return compare(x.c_str(), y.c_str()) < 0;
        });
        // Every later element is compared, not just the neighbour, so an order that is not
        // transitive shows up. Equality is allowed because lstrcmpi ties words such as "Mail" and
        // "MAIL".
        for (size_t i = 0; i < sorted.size(); ++i)
            for (size_t j = i + 1; j < sorted.size(); ++j)
                ASSERT_LE(compare(sorted[i].c_str(), sorted[j].c_str()), 0)
                    << sorted[i] << " / " << sorted[j];
    }
    // lstrcmp tells every two different strings apart.
    for (const auto& a : words)
        for (const auto& b : words)
            if (a != b) {
                // lstrcmpi has no such check, as it answers 0 for words differing only in ASCII
                // case.
                EXPECT_NE(lstrcmp(a.c_str(), b.c_str()), 0) << a << " / " << b;
            }
}

TEST(Strings, LengthCopyAndAppend) {
    EXPECT_EQ(lstrlen("postlet"), 7);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen(nullptr), 0);

    char buffer[32];
    // EXPECT_EQ on char pointers compares addresses, so this checks that the destination is
    // returned; EXPECT_STREQ checks the text.
    EXPECT_EQ(lstrcpy(buffer, "mail"), buffer);
    EXPECT_STREQ(buffer, "mail");
    EXPECT_EQ(lstrcat(buffer, " box"), buffer);
    EXPECT_STREQ(buffer, "mail box");
    lstrcat(buffer, "");
    EXPECT_STREQ(buffer, "mail box");
    lstrcpy(buffer, "");
    EXPECT_STREQ(buffer, "");
}

TEST(Strings, BoundedCopyNeverPassesItsSize) {
    // The size counts the terminator: "abcdef" needs 7, and 6 leaves "abcde". Size 1 writes only
    // the terminator; 0 or less writes nothing, yet the buffer is still returned.
    const struct {
        const char* source;
        int size;
        const char* expected; // null: nothing written
    } cases[] = {
        {"abcdef", 4, "abc"}, {"abcdef", 7, "abcdef"}, {"abcdef", 6, "abcde"},
        {"abc", 10, "abc"},   {"abc", 1, ""},          {"", 5, ""},
        {"abc", 0, nullptr},  {"abc", -3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " size " + std::to_string(c.size));
        std::vector<char> buffer(16, '\xCC');
        EXPECT_EQ(lstrcpyn(buffer.data(), c.source, c.size), buffer.data());
        // For "abc" with size 10 this is 4, so bytes 4 to 15 must keep the poison: the rest of the
        // allowed size is not padded with zeros.
        size_t written = c.expected == nullptr ? 0 : std::strlen(c.expected) + 1;
        if (c.expected != nullptr) {
            EXPECT_STREQ(buffer.data(), c.expected);
        }
        for (size_t i = written; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '\xCC') << "byte " << i;
    }
}

TEST(Strings, AnsiCaseCoversAsciiAndLatin1Letters) {
    // Starts at 1 because a zero byte would make the text empty.
    for (int c = 1; c < 256; ++c) {
        int upper = c, lower = c;
        if (c >= 'a' && c <= 'z') upper = c - 32;
        if (c >= 'A' && c <= 'Z') lower = c + 32;
        // 0xF7 and 0xD7 are the division and multiplication signs, which lie inside the letter
        // ranges but have no case. 0xDF and 0xFF fall outside both ranges and must stay unchanged.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) upper = c - 32;
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) lower = c + 32;
        char text[2] = {static_cast<char>(c), '\0'};
        EXPECT_EQ(static_cast<unsigned char>(AnsiUpper(text)[0]), upper) << "byte " << c;
        // The conversion works in place, so the byte is put back before the other direction is
        // tried.
        text[0] = static_cast<char>(c);
        EXPECT_EQ(static_cast<unsigned char>(AnsiLower(text)[0]), lower) << "byte " << c;
    }
    char text[] = "Caf\xe9 M\xfcller \xd7 \xdf 1-2";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "CAF\xc9 M\xdcLLER \xd7 \xdf 1-2");
    EXPECT_STREQ(AnsiLower(text), "caf\xe9 m\xfcller \xd7 \xdf 1-2");
}

// A single character travels in the low byte of the pointer argument, as Win16 allows.
TEST(Strings, AnsiCaseConvertsASingleCharacterByValue) {
    // The result is a character held in the pointer's value, so it is compared as an integer and
    // never dereferenced.
    auto value = [](LPSTR p) { return reinterpret_cast<uintptr_t>(p); };
    EXPECT_EQ(value(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
    EXPECT_EQ(value(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{0xC9}))), uintptr_t{0xE9});
    EXPECT_EQ(value(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'1'}))), uintptr_t{'1'});
}

} // namespace
