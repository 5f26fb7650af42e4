// lstrcmp and lstrcmpi: the word order of Windows, in this layer's form.
//
// Strings are compared character by character on a primary weight that ignores letter case:
// control characters, blanks, punctuation and symbols first (by their codes), then the digits,
// then the letters in alphabetical order ("a" < "B" < "c"), then the bytes 128 and above by their
// values. A string that is the beginning of a longer one comes before it. lstrcmpi stops there,
// so lstrcmpi("ABC", "abc") is 0. lstrcmp breaks a tie of the primary weights by letter case at
// the first position where the strings differ: the small letter comes before the capital, so
// "abc" < "aBc" < "Abc". Both orders are strict weak orders (lstrcmp even a total one), so they
// can drive a sort or a binary search. Both answer -1, 0 or 1; a null pointer counts as "".
#include <windows.h>

#include <cstdint>

namespace {

enum Group : uint16_t { Symbols = 0, Digits = 1, Letters = 2, HighBytes = 3 };

constexpr uint16_t PrimaryWeight(unsigned char c) {
    if (c >= '0' && c <= '9') return (Digits << 8) | c;
    if (c >= 'a' && c <= 'z') return (Letters << 8) | c;
    if (c >= 'A' && c <= 'Z') return (Letters << 8) | (c + ('a' - 'A'));
    if (c >= 0x80) return (HighBytes << 8) | c;
    return (Symbols << 8) | c;
}

constexpr int Sign(int value) {
    return (value > 0) - (value < 0);
}

int ComparePrimary(const unsigned char* a, const unsigned char* b) {
    for (;; ++a, ++b) {
        if (*a == '\0' || *b == '\0') return Sign(int(*a != '\0') - int(*b != '\0'));
        int difference = int(PrimaryWeight(*a)) - int(PrimaryWeight(*b));
        if (difference != 0) return Sign(difference);
    }
}

// Only called when the primary weights tie, so the strings have one length and differ, if at
// all, in the case of letters.
int CompareCase(const unsigned char* a, const unsigned char* b) {
    for (; *a != '\0'; ++a, ++b) {
        if (*a == *b) continue;
        bool aSmall = *a >= 'a' && *a <= 'z';
        return aSmall ? -1 : 1;
    }
    return 0;
}

const unsigned char* Bytes(LPCSTR s) {
    return reinterpret_cast<const unsigned char*>(s == nullptr ? "" : s);
}

} // namespace

int WINAPI lstrcmp(LPCSTR a, LPCSTR b) {
    int primary = ComparePrimary(Bytes(a), Bytes(b));
    return primary != 0 ? primary : CompareCase(Bytes(a), Bytes(b));
}

int WINAPI lstrcmpi(LPCSTR a, LPCSTR b) {
    return ComparePrimary(Bytes(a), Bytes(b));
}
