// The stored form of the password: a light scrambling that keeps the password from being read at a
// glance in the configuration file. It is no encryption; the configuration file itself is what
// must be kept from other users (the profile layer creates it readable by its owner only).
//
// With n characters and the constant K = 0x5C, the form is n XOR K as two upper-case hexadecimal
// digits, then for each character i its byte XOR ((i + K) mod 256) as two hexadecimal digits with
// the low digit first.
//
// Decoding trusts nothing of the stored text: it decodes at most the 41 characters the password
// holds and at most as many as the first pair claims, and stops at the end of the text, at the
// first pair that is not two hexadecimal digits, and at a pair that decodes to a zero byte (which
// no password holds). What was decoded before that point is kept.
#include "app/configfile.h"

#include <cstring>

namespace {

const BYTE K = 0x5C;
const int PasswordMax = 41;
const char HexDigits[] = "0123456789ABCDEF";

// The value of one hexadecimal digit of either case, or -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte of the two digits at `at`, or -1 when either is no hexadecimal digit. The second digit
// is looked at only when the first is one (a terminator is none), so the text is never read past
// its end.
int DigitPair(LPCSTR at, BOOL lowFirst) {
    int first = HexValue(at[0]);
    if (first < 0) return -1;
    int second = HexValue(at[1]);
    if (second < 0) return -1;
    return lowFirst ? second * 16 + first : first * 16 + second;
}

BYTE Mask(int i) {
    return static_cast<BYTE>((i + K) & 0xFF);
}

} // namespace

void EncodePassword(LPCSTR plain, LPSTR stored, int storedSize) {
    if (storedSize <= 0) return;
    int n = static_cast<int>(std::strlen(plain));
    if (n > PasswordMax) n = PasswordMax;
    // A buffer too small for every pair takes as many characters as fit.
    if (storedSize < 3) {
        stored[0] = 0;
        return;
    }
    if (n > (storedSize - 3) / 2) n = (storedSize - 3) / 2;
    BYTE count = static_cast<BYTE>(n ^ K);
    stored[0] = HexDigits[count >> 4];
    stored[1] = HexDigits[count & 15];
    for (int i = 0; i < n; ++i) {
        BYTE value = static_cast<BYTE>(static_cast<BYTE>(plain[i]) ^ Mask(i));
        stored[2 + 2 * i] = HexDigits[value & 15];
        stored[3 + 2 * i] = HexDigits[value >> 4];
    }
    stored[2 + 2 * n] = 0;
}

void DecodePassword(LPCSTR stored, LPSTR plain, int plainSize) {
    if (plainSize <= 0) return;
    plain[0] = 0;
    if (stored == nullptr) return;
    int count = DigitPair(stored, FALSE);
    if (count < 0) return;
    int n = count ^ K;
    if (n > PasswordMax) n = PasswordMax;
    if (n > plainSize - 1) n = plainSize - 1;
    int decoded = 0;
    LPCSTR pair = stored + 2;
    while (decoded < n) {
        int value = DigitPair(pair, TRUE);
        if (value < 0) break;
        BYTE c = static_cast<BYTE>(value ^ Mask(decoded));
        if (c == 0) break;
        plain[decoded++] = static_cast<char>(c);
        pair += 2;
    }
    plain[decoded] = 0;
}
