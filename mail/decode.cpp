// The decoder of MIME encoded words in sender names and subjects. It is tolerant: malformed words
// give partial or raw text, never an error. The text of each word is converted from the character
// set it names into the system's code page, and so is plain 8-bit text written in UTF-8, as mail
// programs now send it; a character the code page lacks shows as "?". A character set the system
// does not know leaves its bytes as they are. It reads the source once, never past its
// terminating zero, and writes at most `limit` characters and a terminator; the limit counts
// characters of the result, and a cut never falls inside one.
#include "mail/decode.h"

#include <win16/charset.h>

#include <cstring>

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

// The length of the UTF-8 character at `s` (2 to 4 bytes), or 0 when none starts there: a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF or a sequence that
// the end of the text cuts. Plain ASCII is not asked about.
int Utf8Length(const unsigned char* s) {
    int length = 0;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (s[0] >= 0xC2 && s[0] <= 0xDF) {
        length = 2;
    } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
        length = 3;
        if (s[0] == 0xE0) second_low = 0xA0;  // overlong
        if (s[0] == 0xED) second_high = 0x9F; // surrogates
    } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
        length = 4;
        if (s[0] == 0xF0) second_low = 0x90;  // overlong
        if (s[0] == 0xF4) second_high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    if (s[1] < second_low || s[1] > second_high) return 0; // also the end of the text
    for (int i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return length;
}

// TRUE when every byte of 128 or above from `s` to the end belongs to a valid UTF-8 character.
BOOL RestIsUtf8(LPCSTR s) {
    auto p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int length = Utf8Length(p);
        if (length == 0) return FALSE;
        p += length;
    }
    return TRUE;
}

// The end of an encoded word's character set, `s` just after its "=?". An ISO-8859 name is taken
// to run at least 10 characters, any other at least 1, and on to the next "?"; at the end of the
// source the name ends there.
LPCSTR CharsetEnd(LPCSTR s) {
    int skip = BeginsWithNoCase(s, "ISO-8859-") ? 10 : 1;
    for (int i = 0; i < skip && *s != '\0'; ++i) ++s;
    while (*s != '\0' && *s != '?') ++s;
    return s;
}

#define CHARSET_CAPACITY 40
#define PENDING_CAPACITY 64

// The state of one decoding: the output with its count, where the last encoded word ended, and
// whether only white space has followed that word since; the character set of the word in hand,
// and its decoded bytes that still wait for conversion (a character may continue in the next
// word of the same set, as some mail programs split them).
struct Decoder {
    LPSTR dest;
    int limit;
    int n;
    int checkpoint;
    BOOL afterWord;
    BOOL stopped;                          // the rest of the source is ignored
    char charset[CHARSET_CAPACITY + 1];    // as the word names it
    char conversion[CHARSET_CAPACITY + 1]; // the same without a language suffix
    BOOL converting;                       // the system knows the word's character set
    char pending[PENDING_CAPACITY];
    int pendingCount;
    int rawUtf8; // plain 8-bit text is UTF-8: -1 not yet looked at, else FALSE or TRUE
};

void Put(Decoder& d, char c) {
    d.dest[d.n++] = c;
}

// Converts the pending bytes that make whole characters. At the `last` call a character left
// incomplete shows as one "?".
void ConvertPending(Decoder& d, BOOL last) {
    if (d.pendingCount > 0 && d.n < d.limit) {
        int used = 0;
        int written = CharsetToAnsi(d.conversion, d.pending, d.pendingCount, d.dest + d.n,
                                    d.limit - d.n, &used);
        if (written > 0) d.n += written;
        d.pendingCount -= used;
        std::memmove(d.pending, d.pending + used, static_cast<size_t>(d.pendingCount));
    }
    if (last) {
        if (d.pendingCount > 0 && d.n < d.limit) Put(d, '?');
        d.pendingCount = 0;
    }
}

// One decoded byte of the word in hand.
void PutWordByte(Decoder& d, char c) {
    if (!d.converting) {
        Put(d, c);
        return;
    }
    d.pending[d.pendingCount++] = c;
    if (d.pendingCount < PENDING_CAPACITY) return;
    ConvertPending(d, FALSE);
    // Bytes that make no character however many follow are given up, not overrun.
    if (d.pendingCount == PENDING_CAPACITY) ConvertPending(d, TRUE);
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
            PutWordByte(d, static_cast<char>(bytes[i]));
        if (d.stopped) break;
    }
    return s;
}

// Quoted text: "=" and two hexadecimal digits give one byte and an underscore stands for a
// space, whatever the character set.
LPCSTR DecodeQ(Decoder& d, LPCSTR s) {
    while (*s != '\0' && d.n < d.limit) {
        if (AtWordEnd(s)) return s + 2;
        if (*s == '=') {
            if (s[1] == '\0' || s[2] == '\0') {
                d.stopped = TRUE;
                return s + 1;
            }
            PutWordByte(d, static_cast<char>((16 * HexValue(s[1]) + HexValue(s[2])) & 0xFF));
            s += 3;
        } else if (*s == '_') {
            PutWordByte(d, ' ');
            ++s;
        } else {
            PutWordByte(d, *s++);
        }
    }
    return s;
}

// TRUE when the encoded word at `s` (its "=?" after nothing but white space) names the same
// character set as the word in hand.
BOOL NextWordSameCharset(const Decoder& d, LPCSTR s) {
    while (IsHeaderSpace(*s)) ++s;
    if (s[0] != '=' || s[1] != '?') return FALSE;
    s += 2;
    LPCSTR end = CharsetEnd(s);
    size_t length = std::strlen(d.charset);
    if (static_cast<size_t>(end - s) != length) return FALSE;
    for (size_t i = 0; i < length; ++i)
        if (UpperAscii(s[i]) != UpperAscii(d.charset[i])) return FALSE;
    return TRUE;
}

// Takes the character set of a word, from `s` to `end`, for the conversion. A language suffix
// ("*en") is no part of the name; a name too long for any real set is unknown.
void TakeCharset(Decoder& d, LPCSTR s, LPCSTR end) {
    size_t length = static_cast<size_t>(end - s);
    if (length > CHARSET_CAPACITY) length = 0;
    std::memcpy(d.charset, s, length);
    d.charset[length] = '\0';
    std::strcpy(d.conversion, d.charset);
    if (char* star = std::strchr(d.conversion, '*')) *star = '\0';
    d.converting = length > 0 && CharsetToAnsi(d.conversion, "", 0, d.dest, 0, nullptr) >= 0;
}

// One encoded word, `s` at its "=?". Adjacent words join: white space that stood only between
// the previous word and this one is taken back out of the output.
LPCSTR DecodeWord(Decoder& d, LPCSTR s) {
    if (d.afterWord) d.n = d.checkpoint;
    d.afterWord = TRUE;
    s += 2;

    LPCSTR end = CharsetEnd(s);
    // Bytes carried over from the previous word belong to this set (NextWordSameCharset).
    if (d.pendingCount == 0) TakeCharset(d, s, end);
    s = end;
    if (*s == '\0') return s;

    char letter = UpperAscii(s[1]);
    if ((letter != 'B' && letter != 'Q') || s[2] != '?') {
        d.stopped = TRUE;
        return s;
    }
    s += 3;

    s = (letter == 'B') ? DecodeB(d, s) : DecodeQ(d, s);
    ConvertPending(d, FALSE);
    if (d.pendingCount > 0 && (d.stopped || !NextWordSameCharset(d, s))) ConvertPending(d, TRUE);
    d.checkpoint = d.n;
    return s;
}

// One character of plain text at `s`; answers where the next begins. Plain 8-bit text that is
// UTF-8 throughout is converted; any other is taken as the code page's own.
LPCSTR CopyPlain(Decoder& d, LPCSTR s) {
    auto byte = static_cast<unsigned char>(*s);
    if (byte < 0x80) {
        Put(d, *s);
        return s + 1;
    }
    if (d.rawUtf8 < 0) d.rawUtf8 = RestIsUtf8(s);
    if (!d.rawUtf8) {
        Put(d, *s);
        return s + 1;
    }
    int length = Utf8Length(reinterpret_cast<const unsigned char*>(s));
    if (length == 0) { // a continuation byte that a malformed word left behind
        Put(d, *s);
        return s + 1;
    }
    int written = CharsetToAnsi("UTF-8", s, length, d.dest + d.n, d.limit - d.n, nullptr);
    if (written > 0) {
        d.n += written;
    } else if (written < 0) { // a system without UTF-8: the bytes as they are
        for (int i = 0; i < length && d.n < d.limit; ++i) Put(d, s[i]);
    }
    return s + length;
}

} // namespace

void DecodeHeaderText(LPSTR dest, LPCSTR source, int limit) {
    Decoder d = {};
    d.dest = dest;
    d.limit = limit;
    d.rawUtf8 = -1;
    LPCSTR s = source;
    while (IsHeaderSpace(*s)) ++s;

    while (*s != '\0' && d.n < d.limit && !d.stopped) {
        if (s[0] == '=' && s[1] == '?') {
            s = DecodeWord(d, s);
            continue;
        }
        while (*s != '\0' && d.n < d.limit && !(s[0] == '=' && s[1] == '?')) {
            if (d.afterWord && !IsHeaderSpace(*s)) d.afterWord = FALSE;
            s = CopyPlain(d, s);
        }
    }
    // Bytes carried towards a next word that never decoded.
    ConvertPending(d, TRUE);
    dest[d.n] = '\0';
}
