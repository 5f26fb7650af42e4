// The password's stored form: what it looks like, that every password comes back, and that a
// damaged or hostile stored form is decoded only as far as it really holds pairs of digits.
#include "app/configfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Encode(const std::string& plain) {
    char stored[85];
    std::memset(stored, 0xCC, sizeof stored);
    EncodePassword(plain.c_str(), stored, sizeof stored);
    return stored;
}

std::string Decode(const std::string& stored) {
    char plain[42];
    std::memset(plain, 0xCC, sizeof plain);
    DecodePassword(stored.c_str(), plain, sizeof plain);
    EXPECT_LT(std::strlen(plain), sizeof plain);
    return plain;
}

TEST(Password, StoredFormIsCountThenSwappedPairs) {
    // K is 0x5C: "A" is 1 ^ 0x5C = 5D, then 0x41 ^ 0x5C = 0x1D written low digit first.
    EXPECT_EQ(Encode(""), "5C");
    EXPECT_EQ(Encode("A"), "5DD1");
    // The second character is masked with K + 1 = 0x5D: 0x42 ^ 0x5D = 0x1F.
    EXPECT_EQ(Encode("AB"), "5ED1F1");
}

TEST(Password, EveryLengthComesBackIncludingHighBytes) {
    for (size_t length = 0; length <= 41; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i)
            plain += static_cast<char>(i % 2 ? 0x80 + (i * 37) % 0x7F : 0x21 + (i * 11) % 0x5E);
        std::string stored = Encode(plain);
        EXPECT_EQ(stored.size(), 2 + 2 * length);
        EXPECT_EQ(Decode(stored), plain) << "length " << length;
    }
    // Every byte value but zero, in pieces of 41.
    for (int start = 1; start < 256; start += 41) {
        std::string plain;
        for (int c = start; c < start + 41 && c < 256; ++c) plain += static_cast<char>(c);
        EXPECT_EQ(Decode(Encode(plain)), plain) << "from byte " << start;
    }
}

TEST(Password, LongerPasswordIsCutTo41) {
    std::string plain(60, 'x');
    EXPECT_EQ(Decode(Encode(plain)), std::string(41, 'x'));
}

TEST(Password, DecodingIsBoundedByWhatTheTextHolds) {
    std::string five = Encode("hello");
    std::string body = five.substr(2);
    auto count = [](int n) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", n ^ 0x5C);
        return std::string(text);
    };
    struct Case {
        const char* what;
        std::string stored;
        std::string plain;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"lower-case digits", "5d" + std::string("d1"), "A"},
        {"claims more than it holds", count(40) + body, "hello"},
        {"claims more than 41", count(255) + body, "hello"},
        {"claims fewer than it holds", count(3) + body, "hel"},
        {"odd digit at the end", count(5) + body.substr(0, 5), "he"},
        {"non-hex pair stops", count(5) + body.substr(0, 4) + "ZZ" + body.substr(6), "he"},
        {"non-hex second digit", count(5) + body.substr(0, 4) + "4G", "he"},
        {"bad count", "X1" + body, ""},
        {"one digit only", "5", ""},
        {"pair decoding to zero stops", count(2) + "D1" + "D5", "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.stored), c.plain) << c.what;
}

TEST(Password, DecodeNeverWritesBeyondItsBuffer) {
    std::string stored = Encode(std::string(41, 'q'));
    char plain[12];
    std::memset(plain, 0xCC, sizeof plain);
    DecodePassword(stored.c_str(), plain, 8);
    EXPECT_EQ(std::string(plain), std::string(7, 'q'));
    for (size_t i = 8; i < sizeof plain; ++i) EXPECT_EQ(static_cast<unsigned char>(plain[i]), 0xCC);
}

} // namespace
