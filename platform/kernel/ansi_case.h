// Letter case in the Windows ANSI character set: the ASCII letters and the Latin-1 letters
// 0xC0-0xDE and 0xE0-0xFE, without the multiplication and division signs 0xD7 and 0xF7. The
// German sharp s (0xDF) and y with diaeresis (0xFF) have no partner in the set and stay as they
// are.
#pragma once

#include <string_view>

namespace win16::kernel {

constexpr unsigned char AnsiUpperChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

constexpr unsigned char AnsiLowerChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    return c;
}

// Two names equal without regard to letter case, as Windows compares class, module, key and
// resource names.
constexpr bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiUpperChar(static_cast<unsigned char>(a[i])) !=
            AnsiUpperChar(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace win16::kernel
