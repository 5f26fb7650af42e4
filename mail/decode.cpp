// The decoder of MIME encoded words in sender names and subjects. It is tolerant: malformed words
// give partial or raw text, never an error. It converts no character set; the decoded bytes are
// shown as they are. It reads the source once, never past its terminating zero, and writes at
// most `limit` characters and a terminator.
#include "mail/decode.h"

namespace {

// The base64 value of a character; every other character, the padding "=" included, counts 0.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

// The value of a "Q" escape digit. The digits are not checked: a small letter counts from "a" as
// 10, any other non-digit from "A" as 10, so a stray character gives some byte, not an error.
int HexValue(char c) {
    int code = static_cast<unsigned char>(c);
    if (c >= '0' && c <= '9') return code - '0';
    if (c >= 'a' && c <= 'z') return code - 87;
    return code - 55;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// TRUE when `text` begins with `prefix`, letters compared without regard to case. Stops at the
// end of `text`, so it never reads past it.
BOOL BeginsWithNoCase(LPCSTR text, LPCSTR prefix) {
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text == '\0' || UpperAscii(*text) != UpperAscii(*prefix)) return FALSE;
    return TRUE;
}

BOOL AtWordEnd(LPCSTR s) {
    return s[0] == '?' && s[1] == '=';
}

// The state of one decoding: the output with its count, where the last encoded word ended, and
// whether only white space has followed that word since.
struct Decoder {
    LPSTR dest;
    int limit;
    int n;
    int checkpoint;
    BOOL afterWord;
    BOOL stopped; // the rest of the source is ignored
};

void Put(Decoder& d, char c) {
    d.dest[d.n++] = c;
}

// Base64 text, four characters at a time. "?=" ends the text only between groups; inside a group
// "?" and "=" are group characters. A group cut by the end of the source is completed with zero
// values and ends the decoding.
LPCSTR DecodeB(Decoder& d, LPCSTR s) {
    while (*s != '\0' && d.n < d.limit) {
        if (AtWordEnd(s)) return s + 2;
        int value[4];
        for (int i = 0; i < 4; ++i) {
            if (*s == '\0') {
                value[i] = 0;
                d.stopped = TRUE;
            } else {
                value[i] = Base64Value(*s++);
            }
        }
        const BYTE bytes[3] = {static_cast<BYTE>((value[0] << 2) | (value[1] >> 4)),
                               static_cast<BYTE>(((value[1] & 15) << 4) | (value[2] >> 2)),
                               static_cast<BYTE>(((value[2] & 3) << 6) | value[3])};
        for (int i = 0; i < 3 && bytes[i] != 0 && d.n < d.limit; ++i)
            Put(d, static_cast<char>(bytes[i]));
        if (d.stopped) break;
    }
    return s;
}

// Quoted text. In an ISO-8859 word "=" and two hexadecimal digits give one byte; in any other
// character set the escapes stay as written. An underscore stays an underscore either way.
LPCSTR DecodeQ(Decoder& d, LPCSTR s, BOOL iso) {
    while (*s != '\0' && d.n < d.limit) {
        if (AtWordEnd(s)) return s + 2;
        if (iso && *s == '=') {
            if (s[1] == '\0' || s[2] == '\0') {
                d.stopped = TRUE;
                return s + 1;
            }
            Put(d, static_cast<char>((16 * HexValue(s[1]) + HexValue(s[2])) & 0xFF));
            s += 3;
        } else {
            Put(d, *s++);
        }
    }
    return s;
}

// One encoded word, `s` at its "=?". Adjacent words join: white space that stood only between
// the previous word and this one is taken back out of the output.
LPCSTR DecodeWord(Decoder& d, LPCSTR s) {
    if (d.afterWord) d.n = d.checkpoint;
    d.afterWord = TRUE;
    s += 2;

    BOOL iso = BeginsWithNoCase(s, "ISO-8859-");
    int skip = iso ? 10 : 1;
    for (int i = 0; i < skip && *s != '\0'; ++i) ++s;
    while (*s != '\0' && *s != '?') ++s;
    if (*s == '\0') return s;

    char letter = UpperAscii(s[1]);
    if ((letter != 'B' && letter != 'Q') || s[2] != '?') {
        d.stopped = TRUE;
        return s;
    }
    s += 3;

    s = (letter == 'B') ? DecodeB(d, s) : DecodeQ(d, s, iso);
    d.checkpoint = d.n;
    return s;
}

} // namespace

void DecodeHeaderText(LPSTR dest, LPCSTR source, int limit) {
    Decoder d = {dest, limit, 0, 0, FALSE, FALSE};
    LPCSTR s = source;
    while (IsHeaderSpace(*s)) ++s;

    while (*s != '\0' && d.n < d.limit && !d.stopped) {
        if (s[0] == '=' && s[1] == '?') {
            s = DecodeWord(d, s);
            continue;
        }
        while (*s != '\0' && d.n < d.limit && !(s[0] == '=' && s[1] == '?')) {
            if (d.afterWord && !IsHeaderSpace(*s)) d.afterWord = FALSE;
            Put(d, *s++);
        }
    }
    dest[d.n] = '\0';
}
