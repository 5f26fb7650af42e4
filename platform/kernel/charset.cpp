// CharsetToAnsi: the host's iconv reads the text into Unicode, and the code page's own table
// (kernel/codepage.h) takes each character on into its byte. Going through Unicode keeps "one
// character for one character" exact, also for the characters the code page lacks, which iconv
// itself would refuse or spell out.
#include <win16/charset.h>

#include "kernel/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <string_view>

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

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converters to Unicode by upper-cased name, kept open for the next header; a name the host does
// not know is kept too, so it is not asked again.
struct Converters {
    std::map<std::string, iconv_t, std::less<>> open;
    ~Converters() { CloseAll(); }
    void CloseAll() {
        for (auto& [name, cd] : open)
            if (cd != kNoConverter) iconv_close(cd);
        open.clear();
    }
};

iconv_t ConverterFor(LPCSTR charset) {
    static Converters converters;
    if (charset == nullptr) return kNoConverter;
    std::string_view name = charset;
    if (!UsableName(name)) return kNoConverter;
    // The name upper-cased in place of its own, so that finding a kept converter allocates
    // nothing: the decoder asks once for every encoded word.
    char key[kLongestName + 1];
    for (size_t i = 0; i < name.size(); ++i)
        key[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 32) : name[i];
    key[name.size()] = '\0';
    std::string_view upper(key, name.size());
    if (auto it = converters.open.find(upper); it != converters.open.end()) return it->second;
    // Mail can name any number of character sets; the few a mailbox really uses stay open.
    if (converters.open.size() >= kKeptConverters) converters.CloseAll();
    iconv_t cd = iconv_open("UTF-32LE", key);
    converters.open.emplace(std::string(upper), cd);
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
    // As many characters as the destination has room for, so that iconv stops exactly there.
    constexpr size_t kBatch = 64;
    char32_t out[kBatch + 4];
    auto take = [&](const char* end) {
        for (auto* c = out; reinterpret_cast<const char*>(c) < end && n < destSize; ++c)
            dest[n++] = AnsiOf(*c);
    };
    while (pos < total && n < destSize) {
        char* in = const_cast<char*>(bytes) + pos;
        size_t inLeft = total - pos;
        size_t room = std::min(kBatch, static_cast<size_t>(destSize - n)) * sizeof(char32_t);
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = room;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int error = result == static_cast<size_t>(-1) ? errno : 0;
        if (error == E2BIG && outLeft == room && inLeft == total - pos) {
            // A converter that gives several characters for one input gets more room.
            outLeft = sizeof out;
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
        size_t outLeft = 4 * sizeof(char32_t);
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        take(outPtr);
    }
    if (used != nullptr) *used = static_cast<int>(pos);
    return n;
}
