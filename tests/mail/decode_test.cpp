// The encoded-word decoder: plain runs, the "B" and "Q" encodings, the joining of adjacent words,
// malformed words, the output limit, and the conversion of each word's character set (and of raw
// UTF-8) into the system's code page.
#include "mail/decode.h"

#include "kernel/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct DecodeCase {
    const char* name;
    std::string source;
    std::string expected;
};

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// The first n characters of `unit` repeated.
std::string Cycle(const std::string& unit, size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    return s.substr(0, n);
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DecodesAsShown) {
    const DecodeCase& c = GetParam();
    char dest[64];
    std::memset(dest, 0xCC, sizeof(dest));
    DecodeHeaderText(dest, c.source.c_str(), 50);
    EXPECT_EQ(std::string(dest), c.expected);
    // Nothing is written past the limit and its terminator.
    for (size_t i = 51; i < sizeof(dest); ++i) EXPECT_EQ(static_cast<unsigned char>(dest[i]), 0xCC);
}

const DecodeCase Cases[] = {
    {"PlainLosesLeadingSpace", " \t \tHello world", "Hello world"},
    {"PlainKeepsInnerAndTrailingSpace", "a  b \t", "a  b \t"},
    {"PlainCutAtLimit", Repeat('x', 80), Repeat('x', 50)},
    {"EmptySource", "", ""},
    {"OnlySpace", " \r\n\v\f\t", ""},
    {"HighBytesAreNotSpace", "\xA0x", "\xA0x"},
    {"QIsoHexEscape", "=?ISO-8859-1?Q?Andr=E9?=", "Andr\xE9"},
    {"QIsoSmallHexAndLetterCase", "=?iso-8859-1?q?caf=e9?=", "caf\xE9"},
    {"QIsoLongerCharsetName", "=?ISO-8859-15?Q?=A4uro?=", "\x80uro"}, // the euro sign
    {"QUnderscoreIsSpace", "=?ISO-8859-1?Q?a_b?=", "a b"},
    {"QUtf8Escapes", "=?UTF-8?Q?caf=C3=A9?=", "caf\xE9"},
    {"QWindowsEscapes", "=?windows-1252?Q?x=E9?=", "x\xE9"},
    {"BOnePadGivesTwoBytes", "=?US-ASCII?B?SGk=?=", "Hi"},
    {"BTwoPadsGiveOneByte", "=?UTF-8?B?SA==?=", "H"},
    {"BWholeGroups", "=?ISO-8859-1?b?SGVsbG8gV29ybGQ=?=", "Hello World"},
    {"BGroupCutByEnd", "=?x?B?SGk", "Hi"},
    {"AdjacentWordsJoin", "=?ISO-8859-1?Q?a?= \t =?ISO-8859-1?Q?b?=", "ab"},
    {"WordThenPlainKeepsSpace", "=?ISO-8859-1?Q?a?= b", "a b"},
    {"PlainBetweenWordsKeepsSpace", "=?ISO-8859-1?Q?a?= x =?ISO-8859-1?Q?b?=", "a x b"},
    {"PlainBeforeWord", "Re: =?ISO-8859-1?Q?Gr=FC=DFe?= aus Bern",
     "Re: Gr\xFC\xDF"
     "e aus Bern"},
    {"BUnknownCharsetGivesBytes", "=?x-mac-unknown?B?yA==?=", "\xC8"},
    {"UnknownEncodingTruncates", "Re: =?ISO-8859-1?X?abc?= tail", "Re: "},
    {"UnterminatedWordRunsToEnd", "pre =?ISO-8859-1?Q?open word", "pre open word"},
    {"ShortEscapeAtEndStops", "x =?ISO-8859-1?Q?end=E", "x end"},
    {"SourceEndsInCharset", "a =?ISO-8859-1", "a "},
    {"CutInsideQWord", "=?ISO-8859-1?Q?" + Repeat('q', 60) + "?=", Repeat('q', 50)},
    // Each "QQQQ" group decodes to the bytes 0x41 0x04 0x10.
    {"CutInsideBWord", "ab=?UTF-8?B?" + Repeat('Q', 80) + "?=", "ab" + Cycle("A\x04\x10", 48)},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTable, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeHeaderText, SmallLimitIsHonouredInEveryKindOfRun) {
    const char* sources[] = {"abcdefghij", "=?ISO-8859-1?Q?abcdefghij?=",
                             "=?x?B?YWJjZGVmZ2hpag==?=", "=?ISO-8859-1?Q?=41=42=43=44=45=46=47?="};
    for (const char* source : sources) {
        char dest[16];
        std::memset(dest, 0xCC, sizeof(dest));
        DecodeHeaderText(dest, source, 4);
        EXPECT_EQ(std::strlen(dest), 4u) << source;
        for (size_t i = 5; i < sizeof(dest); ++i)
            EXPECT_EQ(static_cast<unsigned char>(dest[i]), 0xCC) << source;
    }
}

TEST(DecodeHeaderText, LeavesTheSourceAlone) {
    char source[] = "=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=";
    std::string before = source;
    char dest[51];
    DecodeHeaderText(dest, source, 50);
    EXPECT_EQ(std::string(source), before);
}

// Headers as today's mail programs write them, shown in the code page 1252 and, where a column is
// given, in 1250 (Central Europe) and 1251 (Cyrillic). `std::nullopt` where a column does not
// matter for the case.
struct MailCase {
    const char* name;
    std::string source;
    std::string in1252;
    std::optional<std::string> in1250 = std::nullopt;
    std::optional<std::string> in1251 = std::nullopt;
};

void PrintTo(const MailCase& c, std::ostream* os) {
    *os << c.name;
}

class RealWorldHeaders : public ::testing::TestWithParam<MailCase> {
  protected:
    void TearDown() override { ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1252)); }

    static std::string Decoded(int codePage, const std::string& source) {
        EXPECT_TRUE(win16::kernel::SetAnsiCodePage(codePage));
        char dest[64];
        std::memset(dest, 0xCC, sizeof(dest));
        DecodeHeaderText(dest, source.c_str(), 50);
        for (size_t i = 51; i < sizeof(dest); ++i)
            EXPECT_EQ(static_cast<unsigned char>(dest[i]), 0xCC) << codePage;
        return dest;
    }
};

TEST_P(RealWorldHeaders, ShowInTheCodePage) {
    const MailCase& c = GetParam();
    EXPECT_EQ(Decoded(1252, c.source), c.in1252);
    if (c.in1250) {
        EXPECT_EQ(Decoded(1250, c.source), *c.in1250);
    }
    if (c.in1251) {
        EXPECT_EQ(Decoded(1251, c.source), *c.in1251);
    }
}

const std::string GruesseAusKoeln = "Gr\xFC\xDF"
                                    "e aus K\xF6ln";
const std::string PrivetIn1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

const MailCase MailCases[] = {
    {"Utf8B", "=?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=", GruesseAusKoeln,
     "Gr\xFC\xDF"
     "e aus K\xF6ln",
     "Gr??e aus K?ln"},
    {"Utf8Q", "=?utf-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=", GruesseAusKoeln},
    {"Latin1Q", "=?ISO-8859-1?Q?J=F6rg_M=FCller?=", "J\xF6rg M\xFCller"},
    {"Latin2Q", "=?ISO-8859-2?Q?Pawe=B3_=AFak?=", "Pawe? ?ak",
     "Pawe\xB3 \xAF"
     "ak",
     "Pawe? ?ak"},
    {"Latin9Euro", "=?ISO-8859-15?Q?Preis_10_=A4?=", "Preis 10 \x80"},
    {"Windows1252Quotes", "=?windows-1252?Q?=93Caf=E9=94?=",
     "\x93"
     "Caf\xE9\x94"},
    {"Koi8rB", "=?KOI8-R?B?8NLJ18XU?=", "??????", "??????", PrivetIn1251},
    {"Utf8Cyrillic", "=?UTF-8?B?0J/RgNC40LLQtdGC?= Ivan", "?????? Ivan", std::nullopt,
     PrivetIn1251 + " Ivan"},
    {"MixedLine", "Re: =?UTF-8?Q?Caf=C3=A9?= und =?ISO-8859-1?Q?M=FCsli?= heute",
     "Re: Caf\xE9 und M\xFCsli heute"},
    {"CharacterSplitAcrossWords", "=?UTF-8?B?R3LD?= =?UTF-8?B?vGU=?=",
     "Gr\xFC"
     "e"},
    {"SplitCharacterThenOtherCharset", "=?UTF-8?B?R3LD?= =?ISO-8859-1?Q?x?=", "Gr?x"},
    {"SplitCharacterThenPlainText", "=?UTF-8?B?R3LD?= tail", "Gr? tail"},
    {"SplitCharacterAtTheEnd", "=?UTF-8?B?R3LD?=", "Gr?"},
    {"InvalidUtf8InWord", "=?UTF-8?Q?caf=E9_ok?=", "caf? ok"},
    // A stateful set: its escape sequences give no characters, each letter one "?".
    {"Iso2022JpB", "=?ISO-2022-JP?B?GyRCRnxLXDhsJEckORsoQg==?= ok", "????? ok"},
    {"EmojiIsOneQuestionMark", "=?UTF-8?B?8J+YgCBIaQ==?=", "? Hi"},
    {"LanguageSuffix", "=?UTF-8*de?Q?K=C3=B6ln?=", "K\xF6ln"},
    {"UnknownCharsetKeepsBytes", "=?x-unknown?Q?caf=E9_=C3=A9?=", "caf\xE9 \xC3\xA9"},
    {"RawUtf8",
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln",
     GruesseAusKoeln},
    {"RawUtf8Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!",
     std::string(6, '?') + "!", std::nullopt, PrivetIn1251 + "!"},
    {"RawLatin1StaysBytes",
     "Gr\xFC\xDF"
     "e aus K\xF6ln",
     GruesseAusKoeln},
    // One byte that is no UTF-8 makes the whole text the code page's own.
    {"RawMixedIsCodePageText", "K\xC3\xB6ln \xFC", "K\xC3\xB6ln \xFC"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RealWorldHeaders, ::testing::ValuesIn(MailCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit counts characters of the result: a character of several bytes at the 50th place is
// taken whole, and nothing of the 51st shows.
TEST(DecodeHeaderText, CutFallsBetweenCharacters) {
    const std::string a49(49, 'a');
    std::string euros;
    for (int i = 0; i < 60; ++i) euros += "=E2=82=AC";
    const struct {
        std::string source;
        std::string expected;
    } cases[] = {
        {"=?UTF-8?Q?" + a49 + "=C3=BC=C3=B6?=", a49 + "\xFC"},
        {a49 + "\xC3\xBC\xC3\xB6", a49 + "\xFC"},
        {"=?UTF-8?Q?" + euros + "?=", std::string(50, '\x80')},
    };
    for (const auto& c : cases) {
        char dest[64];
        DecodeHeaderText(dest, c.source.c_str(), 50);
        EXPECT_EQ(std::string(dest), c.expected) << c.source;
    }
    // Sixty Cyrillic letters, two bytes each, give fifty letters in 1251.
    std::string letters;
    for (int i = 0; i < 60; ++i) letters += "\xD0\x96"; // Ж
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1251));
    char dest[64];
    DecodeHeaderText(dest, ("=?UTF-8?Q?" + letters + "?=").c_str(), 50);
    EXPECT_EQ(std::string(dest), std::string(50, '\xC6'));
    DecodeHeaderText(dest, letters.c_str(), 50);
    EXPECT_EQ(std::string(dest), std::string(50, '\xC6'));
    ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1252));
}

} // namespace
