// Letter case in the system's ANSI code page. The ASCII letters pair as everywhere; the other
// letters pair as their Unicode characters do, where both of a pair are in the code page and
// each maps back to the other (so the German sharp s, or the dotless i of Turkish, stays as it
// is). In code page 1252 the bytes 0x80-0x9F held no letters in Windows 3.1, so they and y with
// diaeresis (0xFF), whose capital lives there, keep no partner.
#pragma once

#include <string_view>

namespace win16::kernel {

unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);

// Two names equal without regard to letter case, as Windows compares class, module, key and
// resource names.
inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiUpperChar(static_cast<unsigned char>(a[i])) !=
            AnsiUpperChar(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace win16::kernel
