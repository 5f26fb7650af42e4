// UTF-8 from the host into Windows-1252 and back.
#include "backend/sdl/ansi_text.h"

#include <gtest/gtest.h>

namespace {

using win16::backend::AnsiFromUtf8;
using win16::backend::Utf8FromAnsi;

TEST(AnsiText, TypedTextKeepsWhatTheCodePageHolds) {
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

TEST(AnsiText, TitlesBecomeUtf8) {
    EXPECT_EQ(Utf8FromAnsi("Postlet"), "Postlet");
    EXPECT_EQ(Utf8FromAnsi("\xE9\x80\x96"), "\xC3\xA9\xE2\x82\xAC\xE2\x80\x93");
    EXPECT_EQ(Utf8FromAnsi("\x81"), "\xC2\x81"); // undefined: the C1 control of that number
    for (int b = 0x20; b < 0x100; ++b) {
        std::string one(1, static_cast<char>(b));
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(one)), one) << "byte " << b;
    }
}

} // namespace
