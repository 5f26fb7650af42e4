// Feeds arbitrary bytes to the encoded-word decoder: it must never read past the end of its
// source, and its output must stay within the limit and be terminated there. Words of every
// character set, raw UTF-8 and the conversion into each code page are reached the same way;
// a character set the host converts but that is no code page must still give one byte a
// character, so the output never grows past the limit either.
#include "mail/decode.h"

#include "kernel/codepage.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The source ends exactly at its terminator, so a read past it is a heap overflow.
    std::vector<char> source(data, data + size);
    source.push_back('\0');

    // The first byte, when there is one, picks a small limit as well, to cut words anywhere,
    // and the code page the text is shown in.
    const int limits[] = {50, size > 0 ? data[0] % 51 : 0};
    win16::kernel::SetAnsiCodePage(size > 0 ? 1250 + data[0] % 9 : 1252);
    for (int limit : limits) {
        std::vector<char> dest(static_cast<size_t>(limit) + 1 + 16, '\x5A');
        DecodeHeaderText(dest.data(), source.data(), limit);
        if (std::memchr(dest.data(), '\0', static_cast<size_t>(limit) + 1) == nullptr)
            __builtin_trap();
        for (size_t i = static_cast<size_t>(limit) + 1; i < dest.size(); ++i)
            if (dest[i] != '\x5A') __builtin_trap();
    }
    return 0;
}
