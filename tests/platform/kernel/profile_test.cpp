// Conformance of the private-profile API over real INI files: reading as a numbered table of
// cases with poisoned output buffers, then writing (what changes and what stays byte for byte),
// modes, owners, links, folder rights and failures.
#include <gtest/gtest.h>

#include <windows.h>

#include "kernel/profile_cache.h"
#include "platform/kernel/scoped_environment.h"
#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <pwd.h>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;
using testing_support::TempDir;

namespace {

constexpr unsigned char kPoison = 0xCC;
constexpr int kBufferSize = 64;

class Profile : public ::testing::Test {
  protected:
    void SetUp() override { drives_.emplace("C=" + dir_.path().string(), dir_.path()); }

    std::filesystem::path Host(std::string_view name) const { return dir_.path() / name; }
    void Put(std::string_view content, std::string_view name = "TEST.INI") const {
        dir_.Write(name, content);
    }
    std::string Contents(std::string_view name = "TEST.INI") const {
        std::ifstream in(Host(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    unsigned Mode(std::string_view name = "TEST.INI") const {
        struct stat info {};
        if (stat(Host(name).c_str(), &info) != 0) return 0;
        return info.st_mode & 07777;
    }

    TempDir dir_;
    std::optional<kernel_tests::ScopedDrives> drives_;
};

// The buffer as a call left it: the bytes written, and whether anything beyond `written` changed.
std::string Written(const std::vector<unsigned char>& buffer, size_t written) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), written);
}

bool UntouchedFrom(const std::vector<unsigned char>& buffer, size_t from) {
    for (size_t i = from; i < buffer.size(); ++i)
        if (buffer[i] != kPoison) return false;
    return true;
}

struct ReadCase {
    int number;
    const char* file; // the INI file's contents; null for no file
    const char* section;
    const char* key;
    const char* defaultValue;
    int size;
    std::string_view expected; // exactly the bytes the call writes, terminators included
    int result;
};

const ReadCase kReadCases[] = {
    {1, "[s]\r\nkey=value\r\n", "s", "key", "def", kBufferSize, "value\0"sv, 5},
    {2, "[Sect]\r\nKey=v\r\n", "SECT", "kEY", "def", kBufferSize, "v\0"sv, 1},
    {3, "  [ s ]  \r\n  key   =   two words  \r\n", "s", "key", "", kBufferSize, "two words\0"sv,
     9},
    {4, "[s]\r\nkey=value\r\n", "s", "other", "def", kBufferSize, "def\0"sv, 3},
    {5, "[s]\r\nkey=value\r\n", "t", "key", "def", kBufferSize, "def\0"sv, 3},
    {6, "[s]\r\nkey=value\r\n", "s", "other", nullptr, kBufferSize, "\0"sv, 0},
    {7, nullptr, "s", "key", "def", kBufferSize, "def\0"sv, 3},
    {8, "[s]\r\n;key=hidden\r\n  ; key=hidden\r\n", "s", "key", "def", kBufferSize, "def\0"sv, 3},
    {9, "[s]\r\nkey=\"quoted value\"\r\n", "s", "key", "", kBufferSize, "quoted value\0"sv, 12},
    {10, "[s]\r\nkey='x'\r\n", "s", "key", "", kBufferSize, "x\0"sv, 1},
    {11, "[s]\r\nkey=\"x'\r\n", "s", "key", "", kBufferSize, "\"x'\0"sv, 3},
    {12, "[s]\r\nkey=\"\r\n", "s", "key", "", kBufferSize, "\"\0"sv, 1},
    {13, "[s]\r\nkey=\"\"\r\n", "s", "key", "def", kBufferSize, "\0"sv, 0},
    {14, "[s]\r\nkey=abcdef\r\n", "s", "key", "", 4, "abc\0"sv, 3},
    {15, "[s]\r\nkey=abcdef\r\n", "s", "key", "", 1, "\0"sv, 0},
    {16, "[s]\r\nkey=abcdef\r\n", "s", "key", "", 0, ""sv, 0},
    {17, "[s]\r\n", "s", "key", "abcdef", 3, "ab\0"sv, 2},
    {18, "[s]\nkey=lf\n", "s", "key", "", kBufferSize, "lf\0"sv, 2},
    {19, "[s]\nkey=last", "s", "key", "", kBufferSize, "last\0"sv, 4},
    {20, "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "a", "j", "def", kBufferSize, "def\0"sv, 3},
    {21, "[a]\r\nk=1\r\n[b]\r\nj=2\r\n[A]\r\nj=3\r\n", "a", "j", "", kBufferSize, "3\0"sv, 1},
    {22, "[s]\r\nk=first\r\nk=second\r\n", "s", "k", "", kBufferSize, "first\0"sv, 5},
    {23, "[s]\r\nlonely\r\n", "s", "lonely", "def", kBufferSize, "\0"sv, 0},
    {24, "k=1\r\n[s]\r\n", "s", "k", "def", kBufferSize, "def\0"sv, 3},
    {25, "[s\r\nk=open\r\n", "s", "k", "", kBufferSize, "open\0"sv, 4},
    {26, "[s]\r\nk=a=b\r\n", "s", "k", "", kBufferSize, "a=b\0"sv, 3},
    {27, "[s]\r\nk=\r\n", "s", "k", "def", kBufferSize, "\0"sv, 0},
    {28, "[s]\r\nk=v ; not a comment\r\n", "s", "k", "", kBufferSize, "v ; not a comment\0"sv, 17},
    {29, "[s]\r\nk=\x01\xff\x80z\r\n", "s", "k", "", kBufferSize, "\x01\xff\x80z\0"sv, 4},
    {30, "[\xc4rger]\r\nk=latin\r\n", "\xe4RGER", "K", "", kBufferSize, "latin\0"sv, 5},
    {31, "[s] trailing words\r\nk=v\r\n", "s", "k", "", kBufferSize, "v\0"sv, 1},
    {32, "[s]\r\nk=1\r\n", nullptr, "k", "def", kBufferSize, "def\0"sv, 3},
    // A null key lists the key names, each terminated, the list by one more zero.
    {40, "[s]\r\na=1\r\nbb=2\r\n;c=3\r\n\r\nccc=3\r\n[t]\r\nd=4\r\n", "s", nullptr, "def",
     kBufferSize, "a\0bb\0ccc\0\0"sv, 9},
    {41, "[s]\r\na=1\r\nbb=2\r\nccc=3\r\n", "s", nullptr, "", 6, "a\0bb\0\0"sv, 4},
    {42, "[s]\r\na=1\r\nbb=2\r\nccc=3\r\n", "s", nullptr, "", 5, "a\0b\0\0"sv, 3},
    {43, "[s]\r\na=1\r\nbb=2\r\n", "s", nullptr, "", 7, "a\0bb\0\0"sv, 5},
    {44, "[s]\r\na=1\r\n", "t", nullptr, "def", kBufferSize, "\0\0"sv, 0},
    {45, "[s]\r\na=1\r\n", "s", nullptr, "", 2, "\0\0"sv, 0},
    {46, "[s]\r\na=1\r\n", "s", nullptr, "", 1, "\0"sv, 0},
    {47, "[s]\r\na=1\r\n", "s", nullptr, "", 0, ""sv, 0},
    {48, "[s]\r\n", "s", nullptr, "", kBufferSize, "\0\0"sv, 0},
    {49, nullptr, "s", nullptr, "", kBufferSize, "\0\0"sv, 0},
    {50, "[s]\r\nlonely\r\n =x\r\nb#c.wav=\r\n", "s", nullptr, "", kBufferSize,
     "lonely\0b#c.wav\0\0"sv, 15},
    {51, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n", "A", nullptr, "", kBufferSize, "x\0z\0\0"sv,
     4},
};

TEST_F(Profile, ReadCasesWriteExactlyWhatTheyMust) {
    for (const auto& c : kReadCases) {
        SCOPED_TRACE("case " + std::to_string(c.number));
        std::filesystem::remove(Host("TEST.INI"));
        if (c.file != nullptr) Put(c.file);
        std::vector<unsigned char> buffer(kBufferSize + 16, kPoison);
        int result =
            GetPrivateProfileString(c.section, c.key, c.defaultValue,
                                    reinterpret_cast<LPSTR>(buffer.data()), c.size, "C:\\TEST.INI");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Written(buffer, c.expected.size()), std::string(c.expected));
        EXPECT_TRUE(UntouchedFrom(buffer, c.expected.size())) << "written past the expected bytes";
    }
}

// A zero byte ends a value (the caller receives a C string), and a zero inside a key name ends
// that name in a key list; neither reaches past the buffer.
TEST_F(Profile, ZeroBytesInTheFileEndNamesAndValues) {
    Put("[s]\r\nk=ab\0cd\r\nn\0ame=1\r\n"sv);
    std::vector<unsigned char> buffer(kBufferSize, kPoison);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", reinterpret_cast<LPSTR>(buffer.data()),
                                      kBufferSize, "C:\\TEST.INI"),
              2);
    EXPECT_EQ(Written(buffer, 3), "ab\0"sv);
    std::fill(buffer.begin(), buffer.end(), kPoison);
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", reinterpret_cast<LPSTR>(buffer.data()),
                                      kBufferSize, "C:\\TEST.INI"),
              4);
    EXPECT_EQ(Written(buffer, 5), "k\0n\0\0"sv);
    EXPECT_TRUE(UntouchedFrom(buffer, 5));
}

TEST_F(Profile, LongLinesAreCutToTheBuffer) {
    std::string longValue(100000, 'x');
    std::string longName(70000, 'n');
    Put("[s]\r\nk=" + longValue + "\r\n" + longName + "=1\r\nlast=ok");
    std::vector<unsigned char> buffer(kBufferSize + 16, kPoison);
    auto* text = reinterpret_cast<LPSTR>(buffer.data());
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", text, kBufferSize, "C:\\TEST.INI"),
              kBufferSize - 1);
    EXPECT_EQ(Written(buffer, kBufferSize), std::string(kBufferSize - 1, 'x') + '\0');
    EXPECT_TRUE(UntouchedFrom(buffer, kBufferSize));
    EXPECT_EQ(GetPrivateProfileString("s", "last", "", text, kBufferSize, "C:\\TEST.INI"), 2);
    EXPECT_STREQ(text, "ok");
    std::fill(buffer.begin(), buffer.end(), kPoison);
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", text, kBufferSize, "C:\\TEST.INI"),
              kBufferSize - 2);
    EXPECT_EQ(Written(buffer, kBufferSize), "k\0"s + std::string(kBufferSize - 4, 'n') + "\0\0"s);
    EXPECT_TRUE(UntouchedFrom(buffer, kBufferSize));
}

// Random bytes (deterministic) with a few INI-looking lines mixed in: every call stays inside
// its buffer and answers what it wrote.
TEST_F(Profile, RandomBytesNeverOverflowABuffer) {
    std::mt19937 random(1993);
    const std::string_view pieces[] = {"[s]", "k=v", "=",  "[", "]", ";",   "\r\n",
                                       "\n",  "\r",  "\"", "'", " ", "key", "\0"sv};
    for (int round = 0; round < 200; ++round) {
        std::string file;
        int parts = static_cast<int>(random() % 60);
        for (int i = 0; i < parts; ++i) {
            if (random() % 2)
                file += pieces[random() % std::size(pieces)];
            else
                file += static_cast<char>(random() % 256);
        }
        Put(file);
        for (int size : {0, 1, 2, 3, 8, kBufferSize}) {
            for (const char* key : {"k", "key", static_cast<const char*>(nullptr)}) {
                std::vector<unsigned char> buffer(kBufferSize + 16, kPoison);
                int result = GetPrivateProfileString(
                    "s", key, "d", reinterpret_cast<LPSTR>(buffer.data()), size, "C:\\TEST.INI");
                ASSERT_TRUE(UntouchedFrom(buffer, static_cast<size_t>(size)));
                ASSERT_GE(result, 0);
                ASSERT_LE(result, size > 0 ? size - 1 : 0);
            }
        }
        GetPrivateProfileInt("s", "k", 5, "C:\\TEST.INI");
        ASSERT_TRUE(WritePrivateProfileString("s", "k", "new", "C:\\TEST.INI"));
        char value[8];
        GetPrivateProfileString("s", "k", "", value, sizeof value, "C:\\TEST.INI");
        ASSERT_STREQ(value, "new");
    }
}

struct IntCase {
    const char* value; // null: the key is missing
    int defaultValue;
    UINT expected;
};

TEST_F(Profile, IntegersReadAsSixteenBitUnsigned) {
    const IntCase cases[] = {
        {"42", 99, 42},
        {"0", 99, 0},
        {"007", 99, 7},
        {"12abc", 99, 12},
        {"12 34", 99, 12},
        {"abc", 99, 0},
        {"", 99, 0},
        {"-", 99, 0},
        {"+5", 99, 0},
        {" ", 99, 0},
        {"\"17\"", 99, 17},
        {"\" 17\"", 99, 17},
        {"-5", 99, 65531},
        {"-1", 99, 65535},
        {"32767", 99, 32767},
        {"32768", 99, 32768},
        {"65535", 99, 65535},
        {"65536", 99, 65535},
        {"70000", 99, 65535},
        {"99999999999999999999999", 99, 65535},
        {"-32768", 99, 0x8000},
        {"-40000", 99, 0x8000},
        {"-99999999999999999999999", 99, 0x8000},
        {nullptr, 99, 99},
        {nullptr, -1, 65535},
        {nullptr, -7, 65529},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(missing)" : c.value);
        Put(c.value == nullptr ? std::string("[s]\r\n") : "[s]\r\nk=" + std::string(c.value));
        EXPECT_EQ(GetPrivateProfileInt("s", "k", c.defaultValue, "C:\\TEST.INI"), c.expected);
    }
    // A caller taking the result as signed 16 bits gets negative values back, and every stored
    // value above 32767 reads as negative.
    Put("[s]\r\nneg=-123\r\nbig=40000\r\nhuge=123456\r\n");
    EXPECT_EQ(static_cast<int16_t>(GetPrivateProfileInt("s", "neg", 0, "C:\\TEST.INI")), -123);
    EXPECT_LT(static_cast<int16_t>(GetPrivateProfileInt("s", "big", 0, "C:\\TEST.INI")), 0);
    EXPECT_LT(static_cast<int16_t>(GetPrivateProfileInt("s", "huge", 0, "C:\\TEST.INI")), 0);
}

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

struct WriteCase {
    int number;
    const char* before; // null: no file
    std::vector<Write> writes;
    const char* after; // null: still no file
};

const WriteCase kWriteCases[] = {
    {1, nullptr, {{"s", "k", "v"}}, "[s]\r\nk=v\r\n"},
    {2,
     "; settings\r\n[s]\r\nA = 1\r\nk = old\r\n\r\n[t]\r\nk=2\r\n",
     {{"S", "K", "new"}},
     "; settings\r\n[s]\r\nA = 1\r\nk = new\r\n\r\n[t]\r\nk=2\r\n"},
    {3, "[s]\r\na=1\r\n\r\n[t]\r\n", {{"s", "b", "2"}}, "[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\n"},
    {4,
     "[s]\r\na=1\r\n; comment\r\n\r\n[t]\r\n",
     {{"s", "b", "2"}},
     "[s]\r\na=1\r\nb=2\r\n; comment\r\n\r\n[t]\r\n"},
    {5,
     "[s]\r\n; only a comment\r\n[t]\r\n",
     {{"s", "b", "2"}},
     "[s]\r\nb=2\r\n; only a comment\r\n[t]\r\n"},
    {6, "[s]\r\na=1\r\n", {{"t", "b", "2"}}, "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n"},
    {7, "[s]\na=1\n", {{"s", "b", "2"}, {"t", "c", "3"}}, "[s]\na=1\nb=2\n\n[t]\nc=3\n"},
    {8, "[s]\r\na=1", {{"s", "b", "2"}}, "[s]\r\na=1\r\nb=2\r\n"},
    {9, "[s]\r\na=1", {{"t", "b", "2"}}, "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n"},
    {10, "", {{"s", "k", "v"}}, "[s]\r\nk=v\r\n"},
    {11, "[s]\r\na=1\r\nb=2\r\nc=3\r\n", {{"s", "B", nullptr}}, "[s]\r\na=1\r\nc=3\r\n"},
    {12, "[s]\r\na=1\r\n", {{"s", "x", nullptr}, {"t", "x", nullptr}}, "[s]\r\na=1\r\n"},
    {13,
     "[s]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\nz=4\r\n",
     {{"s", "k", nullptr}},
     "[s]\r\n[S]\r\nz=4\r\n"},
    {14,
     "[a]\r\nx=1\r\n\r\n[s]\r\nk=1\r\n; c\r\n\r\n[b]\r\ny=2\r\n",
     {{"S", nullptr, nullptr}},
     "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
    {15, "[s]\r\nk=1\r\n[t]\r\n[s]\r\nj=2\r\n", {{"s", nullptr, nullptr}}, "[t]\r\n"},
    {16, "[s]\r\nk=1\r\n", {{"t", nullptr, nullptr}}, "[s]\r\nk=1\r\n"},
    // Deleting a section and writing it again leaves the file as it was: no blank lines pile up.
    {17,
     "[Postlet]\r\nx=1\r\n\r\n[WAVBase]\r\nbob#a.wav=\r\n",
     {{"WAVBase", nullptr, nullptr}, {"WAVBase", "bob#a.wav", ""}},
     "[Postlet]\r\nx=1\r\n\r\n[WAVBase]\r\nbob#a.wav=\r\n"},
    {18, "[S]\r\nMyKey=1\r\nOther=2\r\n", {{"s", "MYKEY", "2"}}, "[S]\r\nMyKey=2\r\nOther=2\r\n"},
    {19, "[s]\r\nlonely\r\n", {{"s", "lonely", "1"}}, "[s]\r\nlonely=1\r\n"},
    {20, "[s]\r\nk=1\r\n", {{" s ", " k ", "two"}}, "[s]\r\nk=two\r\n"},
    // A line break in what the caller writes cannot start a new line in the file.
    {21, "[s]\r\n", {{"s", "k", "x\r\n[evil]\r\nk=y"}}, "[s]\r\nk=x\r\n"},
    {23, nullptr, {{"s", "k", nullptr}, {"s", nullptr, nullptr}}, nullptr},
    {24, "[s]\r\nk = \"old\"\r\n", {{"s", "k", ""}}, "[s]\r\nk = \r\n"},
    {25, "k=before\r\n[s]\r\n", {{"s", "k", "in"}}, "k=before\r\n[s]\r\nk=in\r\n"},
    {26,
     "[s]\r\n\x01=\x02\r\n\xff\xfe\r\n",
     {{"s", "k", "v"}},
     "[s]\r\n\x01=\x02\r\n\xff\xfe\r\nk=v\r\n"},
};

TEST_F(Profile, WriteCasesChangeOnlyWhatTheyMust) {
    for (const auto& c : kWriteCases) {
        SCOPED_TRACE("case " + std::to_string(c.number));
        std::filesystem::remove(Host("TEST.INI"));
        if (c.before != nullptr) Put(c.before);
        for (const auto& w : c.writes)
            EXPECT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, "C:\\TEST.INI"));
        if (c.after == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(Host("TEST.INI")));
        } else {
            EXPECT_EQ(Contents(), c.after);
        }
    }
}

// A null section, and names that would read back as something else, are refused and change
// nothing.
TEST_F(Profile, WritesThatCannotBeReadBackAreRefused) {
    Put("[s]\r\nk=1\r\n");
    const Write refused[] = {
        {nullptr, "k", "2"},    {nullptr, nullptr, nullptr},
        {"s", "k\nj", "1"},     {"s", "k\rj", nullptr},
        {"s", "a=b", "1"},      {"s", "[x", "1"},
        {"s", " ;x", "1"},      {"s", "", "1"},
        {"s", "  ", "1"},       {"s]x", "k", "1"},
        {"s\r\n[t]", "k", "1"}, {"s\n", nullptr, nullptr},
    };
    for (const auto& w : refused) {
        SCOPED_TRACE(std::string(w.section == nullptr ? "(null)" : w.section) + " / " +
                     (w.key == nullptr ? "(null)" : w.key));
        EXPECT_FALSE(WritePrivateProfileString(w.section, w.key, w.value, "C:\\TEST.INI"));
    }
    EXPECT_EQ(Contents(), "[s]\r\nk=1\r\n");
    // Inside a name, "[" and ";" are ordinary characters.
    EXPECT_TRUE(WritePrivateProfileString("s", "bob[1];x#a.wav", "", "C:\\TEST.INI"));
    char names[kBufferSize];
    GetPrivateProfileString("s", nullptr, "", names, sizeof names, "C:\\TEST.INI");
    EXPECT_STREQ(names + 2, "bob[1];x#a.wav");
}

// What is written reads back, through the same case-insensitive, quote-stripping reader.
TEST_F(Profile, ValuesRoundTrip) {
    const char* values[] = {"plain",           "with spaces inside", "",         "a=b",
                            "; not a comment", "\xe9t\xe9",          "12,34,56", "[not a section]"};
    int n = 0;
    for (const char* value : values) {
        std::string key = "Key" + std::to_string(n++);
        ASSERT_TRUE(WritePrivateProfileString("Postlet", key.c_str(), value, "C:\\RT.INI"));
    }
    n = 0;
    for (const char* value : values) {
        std::string key = "KEY" + std::to_string(n++);
        char buffer[kBufferSize];
        GetPrivateProfileString("postlet", key.c_str(), "missing", buffer, sizeof buffer,
                                "c:\\rt.ini");
        EXPECT_STREQ(buffer, value);
    }
}

// How a write treats the file it changes, over file modes, owners, links and folder rights. The
// file's mode, owner and links are as they were afterwards, nothing is left beside it, and a file
// its user may not write is refused and stays byte for byte. Run as root and as an ordinary user;
// rows that need another owner run only as root, and root may write into any folder.
enum class Linked { None, Hard, Symbolic };

struct RightsCase {
    int number;
    unsigned mode;   // the file's mode; 0: there is no file yet
    bool otherOwner; // the file belongs to another user (set up as root only)
    Linked link;     // TEST.INI is a second name of, or a symbolic link to, TARGET.INI
    unsigned folderMode;
    bool written;
    bool rootMay; // as root the row's answer is "written" whatever it says
};

const RightsCase kRightsCases[] = {
    {1, 0, false, Linked::None, 0700, true, false},
    {2, 0644, false, Linked::None, 0700, true, false},
    {3, 0640, false, Linked::None, 0700, true, false},
    {4, 0604, false, Linked::None, 0700, true, false},
    {5, 0444, false, Linked::None, 0700, false, false},
    {6, 0400, false, Linked::None, 0700, false, false},
    {7, 0644, false, Linked::Hard, 0700, true, false},
    {8, 0444, false, Linked::Hard, 0700, false, false},
    {9, 0644, false, Linked::Symbolic, 0700, true, false},
    {10, 0444, false, Linked::Symbolic, 0700, false, false},
    // A folder that takes no new file: the file is written in place.
    {11, 0644, false, Linked::None, 0500, true, false},
    {12, 0600, false, Linked::Hard, 0500, true, false},
    {13, 0644, false, Linked::Symbolic, 0500, true, false},
    {14, 0444, false, Linked::None, 0500, false, false},
    {15, 0, false, Linked::None, 0500, false, true},
    // Another user's file: root writes it and leaves it that user's; a file without any write
    // permission stays read-only even to root.
    {16, 0644, true, Linked::None, 0700, true, false},
    {17, 0600, true, Linked::None, 0700, true, false},
    {18, 0644, true, Linked::Hard, 0700, true, false},
    {19, 0444, true, Linked::None, 0700, false, false},
    {20, 0640, true, Linked::None, 01777, true, false},
};

struct FileFacts {
    std::string text;
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
};

std::optional<FileFacts> Facts(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return FileFacts{all.str(), info.st_mode & 07777u, info.st_uid, info.st_gid, info.st_nlink};
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Profile, WritesKeepTheFileAsTheUserLeftIt) {
    const bool root = geteuid() == 0;
    const passwd* other = getpwnam("nobody");
    const std::string before = "; kept\r\n[s]\r\nk=1\r\n";
    const std::string after = "; kept\r\n[s]\r\nk=2\r\n";
    for (const auto& c : kRightsCases) {
        SCOPED_TRACE("case " + std::to_string(c.number));
        if (c.otherOwner && (!root || other == nullptr)) continue;
        const auto folder = Host("case" + std::to_string(c.number));
        std::filesystem::create_directory(folder);
        const auto file = folder / "TEST.INI";
        const auto target = c.link == Linked::None ? file : folder / "TARGET.INI";
        if (c.mode != 0) {
            Put(before, (target.parent_path().filename() / target.filename()).string());
            if (c.otherOwner) {
                ASSERT_EQ(chown(target.c_str(), other->pw_uid, other->pw_gid), 0);
            }
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
            if (c.link == Linked::Hard) std::filesystem::create_hard_link(target, file);
            if (c.link == Linked::Symbolic) std::filesystem::create_symlink("TARGET.INI", file);
        }
        const auto namesBefore = Names(folder);
        const auto factsBefore = Facts(target);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        const std::string dosName = "C:\\CASE" + std::to_string(c.number) + "\\TEST.INI";
        const bool written = c.written || (root && c.rootMay);
        EXPECT_EQ(WritePrivateProfileString("s", "k", "2", dosName.c_str()),
                  written ? TRUE : FALSE);

        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
        auto facts = Facts(target);
        if (c.mode == 0) {
            EXPECT_EQ(facts.has_value(), written);
            if (facts) {
                EXPECT_EQ(facts->text, "[s]\r\nk=2\r\n");
                EXPECT_EQ(facts->mode, 0600u) << "a new profile is owner-only";
            }
            continue;
        }
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->text, written ? after : before);
        EXPECT_EQ(facts->mode, factsBefore->mode);
        EXPECT_EQ(facts->owner, factsBefore->owner);
        EXPECT_EQ(facts->group, factsBefore->group);
        EXPECT_EQ(facts->links, factsBefore->links);
        EXPECT_EQ(Names(folder), namesBefore) << "nothing is left beside the file";
        if (c.link == Linked::Hard) {
            EXPECT_EQ(Facts(file)->text, facts->text);
        }
        if (c.link == Linked::Symbolic) {
            EXPECT_TRUE(std::filesystem::is_symlink(file));
        }
    }
}

// Ignores the signal that a write beyond the file-size limit raises, and lowers that limit for
// the test's own writes, so that a write fails part-way as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        applied_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool applied() const { return applied_; }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool applied_ = false;
};

// A write that cannot finish, through a rename or in place, answers FALSE and leaves the old
// text, under every name of the file, and nothing beside it.
TEST_F(Profile, AWriteThatFailsPartWayKeepsTheOldText) {
    const std::string before = "[s]\r\nk=1\r\n" + std::string(3000, ';') + "\r\n";
    const std::string longValue(6000, 'v');
    struct Case {
        const char* name;
        Linked link;
        unsigned folderMode;
    };
    const Case cases[] = {
        {"through a rename", Linked::None, 0700},
        {"in place, beside a copy", Linked::Hard, 0700},
        {"in place, no copy", Linked::None, 0500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folderMode == 0500 && geteuid() == 0) continue; // root writes into any folder
        std::filesystem::remove_all(Host("fail"));
        std::filesystem::create_directory(Host("fail"));
        Put(before, "fail/TEST.INI");
        if (c.link == Linked::Hard)
            std::filesystem::create_hard_link(Host("fail/TEST.INI"), Host("fail/OTHER.INI"));
        const auto names = Names(Host("fail"));
        chmod(Host("fail").c_str(), c.folderMode);
        BOOL result;
        {
            FileSizeLimit limit(before.size() + 100);
            ASSERT_TRUE(limit.applied());
            result = WritePrivateProfileString("s", "k", longValue.c_str(), "C:\\FAIL\\TEST.INI");
        }
        chmod(Host("fail").c_str(), 0700);
        EXPECT_FALSE(result);
        EXPECT_EQ(Contents("fail/TEST.INI"), before);
        if (c.link == Linked::Hard) {
            EXPECT_EQ(Contents("fail/OTHER.INI"), before);
        }
        EXPECT_EQ(Names(Host("fail")), names);
        // Without the limit the same write goes through.
        chmod(Host("fail").c_str(), c.folderMode);
        EXPECT_TRUE(WritePrivateProfileString("s", "k", longValue.c_str(), "C:\\FAIL\\TEST.INI"));
        chmod(Host("fail").c_str(), 0700);
        char value[8];
        GetPrivateProfileString("s", "k", "", value, sizeof value, "C:\\FAIL\\TEST.INI");
        EXPECT_STREQ(value, "vvvvvvv");
    }
}

TEST_F(Profile, AnExistingFileIsFoundWithoutRegardToCase) {
    Put("[s]\r\nk=1\r\n", "Mixed.Ini");
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "C:\\MIXED.INI"));
    EXPECT_EQ(Contents("Mixed.Ini"), "[s]\r\nk=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(Host("MIXED.INI")));
}

// A folder where no file can be created: /proc refuses new files even to root.
TEST_F(Profile, AWriteThatCannotReachTheDiskAnswersFalse) {
    drives_->Map("C=" + dir_.path().string() + ";P=/proc/self", dir_.path());
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "P:\\NEW.INI"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "C:\\NO\\SUCH\\DIR\\X.INI"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", nullptr));
    // Reading such files answers the defaults.
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString("s", "k", "def", buffer, sizeof buffer, "P:\\NEW.INI"), 3);
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 4, "C:\\NO\\SUCH\\DIR\\X.INI"), 4u);
}

// A profile that exists but cannot be read is never replaced by one that lacks its contents.
TEST_F(Profile, AnUnreadableFileIsNotOverwritten) {
    std::filesystem::create_directory(Host("FOLDER.INI"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "C:\\FOLDER.INI"));
    EXPECT_TRUE(std::filesystem::is_directory(Host("FOLDER.INI")));
}

// A parsed file is kept between calls while its stamp is unchanged: every read still gives what a
// fresh parse of the file gives, however another writer changed it in between. The stamps are
// trusted at once here, so that the check of the stamp itself is what each row tests.
TEST_F(Profile, KeptFilesAreReadAgainWhenAnotherWriterChangedThem) {
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* expected; // the value read afterwards
    };
    const Case cases[] = {
        {"unchanged", [] {}, "one"},
        {"rewritten in place, same size", [this] { Put("[s]\r\nk=two\r\n"); }, "two"},
        {"grown", [this] { Put("[s]\r\nk=three\r\n"); }, "three"},
        {"deleted", [this] { std::filesystem::remove(Host("TEST.INI")); }, "default"},
        {"replaced by a rename",
         [this] {
             Put("[s]\r\nk=new\r\n", "NEW.INI");
             std::filesystem::rename(Host("NEW.INI"), Host("TEST.INI"));
         },
         "new"},
        {"written through the layer",
         [] { WritePrivateProfileString("s", "k", "layer", "C:\\TEST.INI"); }, "layer"},
    };
    win16::kernel::SetProfileSettleTime(std::chrono::nanoseconds(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("[s]\r\nk=one\r\n");
        char value[kBufferSize];
        ASSERT_EQ(GetPrivateProfileString("s", "k", "default", value, sizeof value, "C:\\TEST.INI"),
                  3);
        ASSERT_STREQ(value, "one");
        // A change made in the same tick of the file system's clock could keep the stamp.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        c.change();
        GetPrivateProfileString("s", "k", "default", value, sizeof value, "C:\\TEST.INI");
        EXPECT_STREQ(value, c.expected);
        EXPECT_EQ(GetPrivateProfileInt("s", "k", 7, "C:\\TEST.INI"),
                  std::string(c.expected) == "default" ? 7u : 0u);
    }
    win16::kernel::SetProfileSettleTime(std::chrono::seconds(3));
}

} // namespace
