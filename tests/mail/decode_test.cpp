// The encoded-word decoder: plain runs, the "B" and "Q" encodings, the joining of adjacent words,
// malformed words and the output limit.
#include "mail/decode.h"

#include <gtest/gtest.h>

#include <cstring>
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
    {"QIsoLongerCharsetName", "=?ISO-8859-15?Q?=A4uro?=", "\xA4uro"},
    {"QUnderscoreStays", "=?ISO-8859-1?Q?a_b?=", "a_b"},
    {"QUtf8LeavesEscapes", "=?UTF-8?Q?caf=C3=A9?=", "caf=C3=A9"},
    {"QWindowsLeavesEscapes", "=?windows-1252?Q?x=E9?=", "x=E9"},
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

} // namespace
