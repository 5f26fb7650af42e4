// CharsetToAnsi: the host's iconv reads the text into Unicode one character at a time, and the code
// page's own table (kernel/codepage.h) takes each character on into its byte. Going through
// Unicode in single characters keeps "one character for one character" exact, also for the
// characters the code page lacks, which iconv itself would refuse or spell out.
#include <win16/charset.h>

#include "kernel/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <string>

namespace win16::kernel {
namespace {

// Character set names come from mail, so only what a name can hold reaches iconv: no "/" that
// would ask it for transliteration or other options, nothing longer than any real name.
constexpr size_t kLongestName = 40;
constexpr size_t kKeptConverters = 16;

bool UsableName(std::string_view name) {
    if (name.empty() || name.size() > kLongestName) return false;
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_' && c != '.' && c != ':' && c != '+')
            return false;
    }
    return true;
}

std::string Upper(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converters to Unicode by upper-cased name, kept open for the next header; a name the host does
// not know is kept too, so it is not asked again.
struct Converters {
    std::map<std::string, iconv_t> open;
    ~Converters() { CloseAll(); }
    void CloseAll() {
        for (auto& [name, cd] : open)
            if (cd != kNoConverter) iconv_close(cd);
        open.clear();
    }
};

iconv_t ConverterFor(LPCSTR charset) {
    static Converters converters;
    if (charset == nullptr || !UsableName(charset)) return kNoConverter;
    std::string key = Upper(charset);
    if (auto it = converters.open.find(key); it != converters.open.end()) return it->second;
    // Mail can name any number of character sets; the few a mailbox really uses stay open.
    if (converters.open.size() >= kKeptConverters) converters.CloseAll();
    iconv_t cd = iconv_open("UTF-32LE", key.c_str());
    converters.open.emplace(key, cd);
    return cd;
}

char AnsiOf(char32_t c) {
    int b = c == 0 ? -1 : UnicodeToAnsi(c);
    return b < 0 ? '?' : static_cast<char>(b);
}

} // namespace
} // namespace win16::kernel

int WINAPI CharsetToAnsi(LPCSTR charset, LPCSTR bytes, int count, LPSTR dest, int destSize,
                         int FAR* used) {
    using namespace win16::kernel;
    if (used != nullptr) *used = 0;
    iconv_t cd = ConverterFor(charset);
    if (cd == kNoConverter) return -1;
    if (bytes == nullptr || dest == nullptr || count <= 0 || destSize <= 0) return 0;

    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const auto total = static_cast<size_t>(count);
    size_t pos = 0;
    int n = 0;
    char32_t out[4];
    auto take = [&](const char* end) {
        for (auto* c = out; reinterpret_cast<const char*>(c) < end && n < destSize; ++c)
            dest[n++] = AnsiOf(*c);
    };
    while (pos < total && n < destSize) {
        char* in = const_cast<char*>(bytes) + pos;
        size_t inLeft = total - pos;
        // Room for one character; a converter that gives several for one input gets more.
        size_t room = sizeof(char32_t);
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = room;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int error = result == static_cast<size_t>(-1) ? errno : 0;
        if (error == E2BIG && outLeft == room && inLeft == total - pos) {
            outLeft = room = sizeof out;
            result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            error = result == static_cast<size_t>(-1) ? errno : 0;
        }
        bool progress = outPtr != reinterpret_cast<char*>(out) || inLeft != total - pos;
        take(outPtr);
        pos = total - inLeft;
        if (error == 0) break;
        if (error == EILSEQ) {
            if (n < destSize) dest[n++] = '?';
            ++pos;
            continue;
        }
        if (error == EINVAL) break; // a character cut off by the end of the bytes
        if (error != E2BIG || !progress) break;
    }
    // A converter may still hold the last character back for a combining mark.
    if (n < destSize) {
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        take(outPtr);
    }
    if (used != nullptr) *used = static_cast<int>(pos);
    return n;
}
