// Decoding of MIME encoded words in header values, into single-byte text with a hard limit.
#pragma once

#include <windows.h>

// Writes at most `limit` characters and a terminating zero to `dest` (limit + 1 bytes).
void DecodeHeaderText(LPSTR dest, LPCSTR source, int limit);

// White space wherever header text is parsed: tab, line feed, vertical tab, form feed, carriage
// return and space; no byte of 128 or above.
inline BOOL IsHeaderSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
