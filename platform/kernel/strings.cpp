// The kernel's string helpers: length, copy, bounded copy, append and ANSI case conversion.
// A null source counts as an empty string.
#include <windows.h>

#include "kernel/ansi_case.h"

#include <cstring>

namespace {

LPCSTR OrEmpty(LPCSTR s) {
    return s == nullptr ? "" : s;
}

// AnsiUpper and AnsiLower take either a string, converted in place and answered, or a single
// character in the low byte of a pointer-sized value whose high part is zero, answered converted
// in the same form.
template <unsigned char (*Convert)(unsigned char)> LPSTR ConvertCase(LPSTR s) {
    auto value = reinterpret_cast<uintptr_t>(s);
    if (value < 0x10000) {
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(Convert(value & 0xFF)));
    }
    for (char* p = s; *p != '\0'; ++p)
        *p = static_cast<char>(Convert(static_cast<unsigned char>(*p)));
    return s;
}

unsigned char Upper(unsigned char c) {
    return win16::kernel::AnsiUpperChar(c);
}
unsigned char Lower(unsigned char c) {
    return win16::kernel::AnsiLowerChar(c);
}

} // namespace

int WINAPI lstrlen(LPCSTR s) {
    return static_cast<int>(std::strlen(OrEmpty(s)));
}

LPSTR WINAPI lstrcpy(LPSTR dest, LPCSTR src) {
    if (dest == nullptr) return nullptr;
    LPCSTR from = OrEmpty(src);
    std::memmove(dest, from, std::strlen(from) + 1);
    return dest;
}

// Copies at most size - 1 characters and always terminates; a size of 0 or less writes nothing.
LPSTR WINAPI lstrcpyn(LPSTR dest, LPCSTR src, int size) {
    if (dest == nullptr || size <= 0) return dest;
    LPCSTR from = OrEmpty(src);
    size_t count = strnlen(from, static_cast<size_t>(size) - 1);
    std::memmove(dest, from, count);
    dest[count] = '\0';
    return dest;
}

LPSTR WINAPI lstrcat(LPSTR dest, LPCSTR src) {
    if (dest == nullptr) return nullptr;
    LPCSTR from = OrEmpty(src);
    std::memmove(dest + std::strlen(dest), from, std::strlen(from) + 1);
    return dest;
}

LPSTR WINAPI AnsiUpper(LPSTR s) {
    return ConvertCase<Upper>(s);
}

LPSTR WINAPI AnsiLower(LPSTR s) {
    return ConvertCase<Lower>(s);
}
