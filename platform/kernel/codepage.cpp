// The system's ANSI code page and its tables, read from the host's iconv when the code page is
// chosen: each byte's Unicode character and the way back.
#include "kernel/codepage.h"

#include "kernel/ansi_case.h"

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <unordered_map>

namespace win16::kernel {
namespace {

constexpr int kDefaultCodePage = 1252;

struct CodePageTable {
    int codePage = 0;
    std::array<char32_t, 256> unicode{};
    std::unordered_map<char32_t, BYTE> bytes; // the defined bytes, by their character
    std::array<BYTE, 256> upper{};
    std::array<BYTE, 256> lower{};
};

// Unicode's own case mapping, whatever locale the host process runs in. Its tables are a quarter
// of a megabyte of mapped pages that are needed only while case tables are built, so the locale
// is held for that and let go.
struct UnicodeCase {
    locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    UnicodeCase() = default;
    UnicodeCase(const UnicodeCase&) = delete;
    UnicodeCase& operator=(const UnicodeCase&) = delete;
    ~UnicodeCase() {
        if (locale != locale_t{}) freelocale(locale);
    }
};

// The byte of `c`'s partner under `map` when it is in the code page and maps back to `c`.
int Partner(const CodePageTable& table, locale_t locale, BYTE b, wint_t (*map)(wint_t, locale_t),
            wint_t (*back)(wint_t, locale_t)) {
    if (locale == locale_t{}) return -1;
    auto c = static_cast<wint_t>(table.unicode[b]);
    wint_t other = map(c, locale);
    if (other == c || back(other, locale) != c) return -1;
    auto found = table.bytes.find(static_cast<char32_t>(other));
    return found == table.bytes.end() ? -1 : found->second;
}

bool NoLetterInWindows31(int codePage, int b) {
    return codePage == 1252 && ((b >= 0x80 && b <= 0x9F) || b == 0xFF);
}

// The case tables of a code page whose characters are known.
void BuildCase(CodePageTable& table) {
    UnicodeCase unicode;
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<BYTE>(b);
        table.upper[byte] = table.lower[byte] = byte;
        if (b < 0x80) {
            if (b >= 'a' && b <= 'z') table.upper[byte] = static_cast<BYTE>(b - 0x20);
            if (b >= 'A' && b <= 'Z') table.lower[byte] = static_cast<BYTE>(b + 0x20);
            continue;
        }
        // An undefined byte stands for itself, not for a letter.
        if (!table.bytes.contains(table.unicode[byte]) || table.bytes.at(table.unicode[byte]) != b)
            continue;
        if (NoLetterInWindows31(table.codePage, b)) continue;
        int upper = Partner(table, unicode.locale, byte, towupper_l, towlower_l);
        int lower = Partner(table, unicode.locale, byte, towlower_l, towupper_l);
        // A partner below 0x80 would make an ASCII letter of a national one.
        if (upper >= 0x80 && !NoLetterInWindows31(table.codePage, upper))
            table.upper[byte] = static_cast<BYTE>(upper);
        if (lower >= 0x80 && !NoLetterInWindows31(table.codePage, lower))
            table.lower[byte] = static_cast<BYTE>(lower);
    }
}

// The Unicode character of one byte in `cd`'s character set, or nothing when the set leaves the
// byte undefined. Some converters hold a character back until they know no combining mark
// follows, so the converter is flushed after the byte.
bool DecodeByte(iconv_t cd, BYTE b, char32_t& c) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(b);
    char* inPtr = &in;
    size_t inLeft = 1;
    std::array<char32_t, 4> out{};
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    if (outLeft != sizeof out - sizeof(char32_t)) return false; // none, or more than one
    c = out[0];
    return true;
}

// The table of a code page from the host's converter; false when the host has none.
bool BuildTable(int codePage, CodePageTable& table) {
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    table.codePage = codePage;
    table.bytes.clear();
    for (int b = 0; b < 256; ++b) {
        char32_t c = 0;
        if (DecodeByte(cd, static_cast<BYTE>(b), c)) {
            table.unicode[static_cast<size_t>(b)] = c;
            table.bytes.emplace(c, static_cast<BYTE>(b));
        } else {
            table.unicode[static_cast<size_t>(b)] = static_cast<char32_t>(b);
        }
    }
    iconv_close(cd);
    BuildCase(table);
    return true;
}

// The tables of the code page in force; built for 1252 at first use, so that whatever runs
// before the host services start (tests, fuzz targets) sees the default.
CodePageTable& Table() {
    static CodePageTable table = [] {
        CodePageTable t;
        if (!BuildTable(kDefaultCodePage, t)) {
            // Without the host's tables the code page is Latin-1, which 1252 extends.
            t.codePage = kDefaultCodePage;
            for (int b = 0; b < 256; ++b) {
                t.unicode[static_cast<size_t>(b)] = static_cast<char32_t>(b);
                t.bytes.emplace(static_cast<char32_t>(b), static_cast<BYTE>(b));
            }
            BuildCase(t);
        }
        return t;
    }();
    return table;
}

} // namespace

bool IsAnsiCodePage(int codePage) {
    return codePage >= 1250 && codePage <= 1258;
}

void InitCodePage() {
    const char* setting = std::getenv("POSTLET_CODEPAGE");
    int codePage = kDefaultCodePage;
    if (setting != nullptr && *setting != '\0') {
        char* end = nullptr;
        long value = std::strtol(setting, &end, 10);
        if (*end != '\0' || !IsAnsiCodePage(static_cast<int>(value)) ||
            !SetAnsiCodePage(static_cast<int>(value))) {
            std::fprintf(stderr,
                         "postlet: POSTLET_CODEPAGE=%s is not a code page of 1250 to 1258; "
                         "using 1252\n",
                         setting);
        } else {
            return;
        }
    }
    SetAnsiCodePage(codePage);
}

bool SetAnsiCodePage(int codePage) {
    if (!IsAnsiCodePage(codePage)) return false;
    if (Table().codePage == codePage) return true;
    CodePageTable table;
    if (!BuildTable(codePage, table)) return false;
    Table() = std::move(table);
    return true;
}

int AnsiCodePage() {
    return Table().codePage;
}

BYTE AnsiCharSet() {
    switch (AnsiCodePage()) {
    case 1250: return 238; // EASTEUROPE_CHARSET
    case 1251: return 204; // RUSSIAN_CHARSET
    case 1253: return 161; // GREEK_CHARSET
    case 1254: return 162; // TURKISH_CHARSET
    case 1255: return 177; // HEBREW_CHARSET
    case 1256: return 178; // ARABIC_CHARSET
    case 1257: return 186; // BALTIC_CHARSET
    case 1258: return 163; // VIETNAMESE_CHARSET
    default: return ANSI_CHARSET;
    }
}

unsigned char AnsiUpperChar(unsigned char c) {
    return Table().upper[c];
}

unsigned char AnsiLowerChar(unsigned char c) {
    return Table().lower[c];
}

char32_t AnsiToUnicode(BYTE c) {
    return Table().unicode[c];
}

int UnicodeToAnsi(char32_t c) {
    const auto& bytes = Table().bytes;
    auto it = bytes.find(c);
    return it == bytes.end() ? -1 : it->second;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int Utf8SequenceLength(std::string_view text, char32_t* decoded) {
    if (text.empty()) return 0;
    auto lead = static_cast<unsigned char>(text[0]);
    int length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead < 0xE0)
        length = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || static_cast<size_t>(length) > text.size()) return 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    if (decoded != nullptr) *decoded = c;
    return length;
}

std::string AnsiFromUtf8(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        int length = Utf8SequenceLength(utf8.substr(i), &c);
        if (length == 0) {
            ++i; // a stray continuation byte, an overlong lead or a cut sequence
            continue;
        }
        if (int b = UnicodeToAnsi(c); b > 0) out += static_cast<char>(b);
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string Utf8FromAnsi(std::string_view ansi) {
    std::string out;
    for (char ch : ansi) AppendUtf8(out, AnsiToUnicode(static_cast<BYTE>(ch)));
    return out;
}

} // namespace win16::kernel
