// The system's code page: its tables, UTF-8 from the host into it and back, the choice of another
// code page, and CharsetToAnsi, which brings the character sets of mail into it.
#include "kernel/codepage.h"

#include "kernel/ansi_case.h"

#include <win16/charset.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using win16::kernel::AnsiFromUtf8;
using win16::kernel::Utf8FromAnsi;

// Runs a test under another code page and goes back to 1252 afterwards.
class CodePage : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("POSTLET_CODEPAGE");
        ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1252));
    }
};

TEST_F(CodePage, TypedTextKeepsWhatTheCodePageHolds) {
    struct Case {
        const char* utf8;
        const char* ansi;
    };
    const Case cases[] = {
        {"Mail", "Mail"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},         // é: Latin-1 range
        {"\xE2\x82\xAC 5", "\x80 5"},               // the euro sign
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"}, // typographic quotes
        {"\xC5\xA0\xC5\xB8", "\x8A\x9F"},           // Š Ÿ
        {"a\xE4\xB8\xAD"
         "b",
         "ab"},                         // a CJK character does not fit
        {"\xF0\x9F\x98\x80!", "!"},     // nor does an emoji
        {"\xC2\x81x", "x"},             // C1 controls are no Windows-1252 text
        {"\xC0\xAF\xE0\x80\xAF/", "/"}, // overlong forms
        {"\xED\xA0\x80z", "z"},         // a surrogate
        {"\x80\xBFok", "ok"},           // stray continuation bytes
        {"\xC3", ""},                   // a cut sequence
        {"\xE2\x82"
         "A",
         "A"},                      // a sequence broken off by a new character
        {"\xF5\x80\x80\x80y", "y"}, // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiFromUtf8(c.utf8), c.ansi) << c.utf8;
}

TEST_F(CodePage, TitlesBecomeUtf8) {
    EXPECT_EQ(Utf8FromAnsi("Postlet"), "Postlet");
    EXPECT_EQ(Utf8FromAnsi("\xE9\x80\x96"), "\xC3\xA9\xE2\x82\xAC\xE2\x80\x93");
    EXPECT_EQ(Utf8FromAnsi("\x81"), "\xC2\x81"); // undefined: the C1 control of that number
    for (int b = 0x20; b < 0x100; ++b) {
        std::string one(1, static_cast<char>(b));
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(one)), one) << "byte " << b;
    }
}

// One letter of each code page, and a byte that each leaves undefined or gives another meaning.
TEST_F(CodePage, EveryLocalisedCodePageHasItsLetters) {
    struct Case {
        int codePage;
        BYTE byte;
        char32_t unicode;
        BYTE charSet;
    };
    const Case cases[] = {
        {1250, 0x8A, U'Š', 238}, {1250, 0xF8, U'ř', 238},   {1251, 0xCF, U'П', 204},
        {1251, 0xE8, U'и', 204}, {1252, 0xFC, U'ü', 0},     {1253, 0xC1, U'Α', 161},
        {1254, 0xF0, U'ğ', 162}, {1255, 0xE0, U'א', 177},   {1256, 0xC7, U'ا', 178},
        {1257, 0xE8, U'č', 186}, {1258, 0xD2, 0x0309, 163},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(win16::kernel::SetAnsiCodePage(c.codePage)) << c.codePage;
        EXPECT_EQ(win16::kernel::AnsiCodePage(), c.codePage);
        EXPECT_EQ(win16::kernel::AnsiToUnicode(c.byte), c.unicode) << c.codePage;
        EXPECT_EQ(win16::kernel::UnicodeToAnsi(c.unicode), c.byte) << c.codePage;
        EXPECT_EQ(win16::kernel::AnsiCharSet(), c.charSet) << c.codePage;
        EXPECT_EQ(win16::kernel::UnicodeToAnsi(U'A'), 'A') << c.codePage;
    }
}

TEST_F(CodePage, UnusableChoicesKeepTheCodePageInForce) {
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1251));
    for (int codePage : {0, 437, 1249, 1259, 65001}) {
        EXPECT_FALSE(win16::kernel::SetAnsiCodePage(codePage)) << codePage;
        EXPECT_EQ(win16::kernel::AnsiCodePage(), 1251);
    }
}

TEST_F(CodePage, TheEnvironmentChoosesAtStart) {
    struct Case {
        const char* setting;
        int codePage;
    };
    const Case cases[] = {{"1251", 1251}, {"1250", 1250},  {"", 1252},
                          {"866", 1252},  {"1251x", 1252}, {"cp1251", 1252}};
    for (const Case& c : cases) {
        setenv("POSTLET_CODEPAGE", c.setting, 1);
        win16::kernel::InitCodePage();
        EXPECT_EQ(win16::kernel::AnsiCodePage(), c.codePage) << c.setting;
    }
    unsetenv("POSTLET_CODEPAGE");
    win16::kernel::SetAnsiCodePage(1251);
    win16::kernel::InitCodePage();
    EXPECT_EQ(win16::kernel::AnsiCodePage(), 1252);
}

TEST_F(CodePage, TextInTheCodePageShowsInUtf8) {
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1251));
    EXPECT_EQ(Utf8FromAnsi("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(AnsiFromUtf8("Привет, Grüße"), "\xCF\xF0\xE8\xE2\xE5\xF2, Gre");
}

struct Converted {
    int result;
    std::string text;
    int used;
};

Converted Convert(const char* charset, const std::string& bytes, int destSize = 50) {
    char dest[64];
    std::memset(dest, 0xCC, sizeof dest);
    int used = -7;
    int n =
        CharsetToAnsi(charset, bytes.data(), static_cast<int>(bytes.size()), dest, destSize, &used);
    for (size_t i = static_cast<size_t>(destSize); i < sizeof dest; ++i)
        EXPECT_EQ(static_cast<unsigned char>(dest[i]), 0xCC) << charset << " wrote past its room";
    return {n, std::string(dest, static_cast<size_t>(n < 0 ? 0 : n)), used};
}

TEST_F(CodePage, CharsetsOfMailComeIntoTheCodePage) {
    struct Case {
        const char* charset;
        std::string bytes;
        std::string ansi; // in 1252
        int used;
    };
    const Case cases[] = {
        {"UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xFC\xDF"
         "e",
         7},
        {"utf-8", "\xE2\x82\xAC", "\x80", 3},
        {"ISO-8859-2", "\xB3\xF3\xBF", "?\xF3?", 3}, // ł ó ż: only ó is in 1252
        {"ISO-8859-15", "\xA4", "\x80", 1},          // the euro sign
        {"windows-1252", "\x93q\x94", "\x93q\x94", 3},
        {"KOI8-R", "\xF0\xD2\xC9", "???", 3},    // Cyrillic has no place in 1252
        {"UTF-8", "\xC3\x28x", "?(x", 3},        // a lead byte without its tail
        {"UTF-8", "ab\xE2\x82", "ab", 2},        // a character cut by the end
        {"UTF-8", "\xF0\x9F\x98\x80.", "?.", 5}, // one character, one "?"
        {"UTF-16BE", std::string("\0A\0\xFC", 4), "A\xFC", 4},
    };
    for (const Case& c : cases) {
        Converted got = Convert(c.charset, c.bytes);
        EXPECT_EQ(got.text, c.ansi) << c.charset;
        EXPECT_EQ(got.result, static_cast<int>(c.ansi.size())) << c.charset;
        EXPECT_EQ(got.used, c.used) << c.charset;
    }
}

TEST_F(CodePage, CharsetsFollowTheCodePageInForce) {
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1251));
    EXPECT_EQ(Convert("UTF-8", "Привет").text, "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(Convert("KOI8-R", "\xF0\xD2\xC9").text, "\xCF\xF0\xE8");
    EXPECT_EQ(Convert("UTF-8", "K\xC3\xB6ln").text, "K?ln");
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1250));
    EXPECT_EQ(Convert("ISO-8859-2", "\xB3\xF3\xBF").text, "\xB3\xF3\xBF");
}

TEST_F(CodePage, ConversionStopsWhereTheRoomEnds) {
    Converted got = Convert("UTF-8", "\xC3\xA4\xC3\xB6\xC3\xBC", 2);
    EXPECT_EQ(got.text, "\xE4\xF6");
    EXPECT_EQ(got.used, 4);
    EXPECT_EQ(Convert("UTF-8", "abc", 0).result, 0);
}

TEST_F(CodePage, UnknownOrUnsafeCharsetNamesAreRefused) {
    for (const char* name : {"x-unknown-set", "", "UTF-8//TRANSLIT", "../../etc/passwd", "UTF 8",
                             "A123456789012345678901234567890123456789012"}) {
        Converted got = Convert(name, "abc");
        EXPECT_EQ(got.result, -1) << name;
        EXPECT_EQ(got.used, 0) << name;
    }
    // Many names, known or not, one after the other: the converters kept stay usable.
    for (int i = 0; i < 40; ++i) {
        std::string name =
            i % 2 == 0 ? "ISO-8859-" + std::to_string(1 + i % 10) : "nope" + std::to_string(i);
        Convert(name.c_str(), "a");
    }
    EXPECT_EQ(Convert("UTF-8", "\xC3\xA9").text, "\xE9");
}

// AnsiUpper, AnsiLower and the case-blind name comparison follow the letters of the code page in
// force, not those of 1252.
TEST_F(CodePage, LetterCaseFollowsTheCodePage) {
    struct Case {
        int codePage;
        unsigned char small, capital; // equal where the letter has no partner
    };
    const Case cases[] = {
        {1251, 0xE0, 0xC0}, // а А
        {1251, 0xF7, 0xD7}, // ч Ч: the multiplication sign's place in Latin-1
        {1251, 0xFF, 0xDF}, // я Я
        {1251, 0x90, 0x80}, // ђ Ђ
        {1251, 0xB8, 0xA8}, // ё Ё
        {1250, 0x9A, 0x8A}, // š Š
        {1250, 0xB3, 0xA3}, // ł Ł
        {1250, 0xFE, 0xDE}, // ţ Ţ
        {1253, 0xE1, 0xC1}, // α Α
        {1253, 0xF3, 0xD3}, // σ Σ
        {1253, 0xF2, 0xF2}, // final ς: its capital lowers to σ, so it keeps none
        {1254, 0xFD, 0xFD}, // dotless ı
        {1254, 0xDD, 0xDD}, // dotted İ
        {1254, 'i', 'I'},   {1252, 0x9A, 0x9A}, // no letter in Windows 3.1's 1252
        {1252, 0xE9, 0xC9},                     // é É
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(win16::kernel::SetAnsiCodePage(c.codePage));
        char small[] = {static_cast<char>(c.small), 'x', 0};
        char capital[] = {static_cast<char>(c.capital), 'X', 0};
        char upper[] = {static_cast<char>(c.small), 'x', 0};
        char lower[] = {static_cast<char>(c.capital), 'X', 0};
        EXPECT_STREQ(AnsiUpper(upper), capital) << c.codePage << " " << int(c.small);
        EXPECT_STREQ(AnsiLower(lower), small) << c.codePage << " " << int(c.capital);
        EXPECT_TRUE(win16::kernel::SameNameIgnoringCase(small, capital)) << c.codePage;
    }
    // Going back to 1252 brings its letters back: Cyrillic я is y with diaeresis there again.
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1252));
    char text[] = "\xFF\xDF";
    EXPECT_STREQ(AnsiUpper(text), "\xFF\xDF");
    EXPECT_STREQ(AnsiLower(text), "\xFF\xDF");
}

} // namespace
