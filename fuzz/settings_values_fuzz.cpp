// Fuzzing the readers of the configuration file's stored values over arbitrary text: the
// password's stored form, and the comma-separated numbers of the colour list and of the pairs.
// The first byte chooses the size of the password's buffer; the rest, cut at its first zero,
// is the value as the profile hands it out. What DecodePassword answers fits its buffer, holds
// no more than a password does, and is stored and read again as itself; what the number reader
// takes is written in the stored form and read again as the same numbers, and it never touches
// a number it did not read.
#include "app/configfile.h"
#include "common/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void CheckPassword(const std::string& stored, int plainSize) {
    char plain[64];
    std::memset(plain, 0x5A, sizeof plain);
    DecodePassword(stored.c_str(), plain, plainSize);
    size_t length = strnlen(plain, sizeof plain);
    if (length >= static_cast<size_t>(plainSize) || length > 41) std::abort();
    for (size_t i = static_cast<size_t>(plainSize); i < sizeof plain; ++i)
        if (plain[i] != 0x5A) std::abort();
    char again[85], back[64];
    EncodePassword(plain, again, sizeof again);
    DecodePassword(again, back, sizeof back);
    if (std::strcmp(back, plain) != 0) std::abort();
}

void CheckNumbers(const std::string& text, int count) {
    const DWORD untouched = 0xDEADBEEF;
    DWORD values[5] = {untouched, untouched, untouched, untouched, untouched};
    int read = ParseNumberList(text.c_str(), values, count);
    if (read < 0 || read > count) std::abort();
    for (int i = read; i < 5; ++i)
        if (values[i] != untouched) std::abort();
    if (read < count) return;
    // What was read, in the stored form of ColorList, reads back as itself.
    for (int i = 0; i < count; ++i) Settings.ColorList[i] = values[i];
    for (int i = count; i < 5; ++i) Settings.ColorList[i] = 0;
    char stored[56];
    FormatColorList(stored, sizeof stored);
    DWORD again[5] = {};
    if (ParseNumberList(stored, again, 5) != 5) std::abort();
    for (int i = 0; i < 5; ++i)
        if (again[i] != Settings.ColorList[i]) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int plainSize = data[0] % 64 + 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text.resize(std::strlen(text.c_str()));
    CheckPassword(text, plainSize);
    CheckNumbers(text, 2);
    CheckNumbers(text, 5);
    return 0;
}
