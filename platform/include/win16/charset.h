// Text in other character sets brought into the system's ANSI code page (1252 unless the system
// runs another: 1250 to 1258). The character sets are those that mail names: "UTF-8",
// "ISO-8859-2", "KOI8-R", "windows-1251" and whatever else the host can convert, named without
// regard to case.
#pragma once

#include <windows.h>

// Converts `count` bytes of text in `charset` into at most `destSize` characters of the code
// page (no terminator is written). Each character becomes one byte; one that the code page lacks
// becomes "?", and so does each byte that starts no valid character. Conversion stops before a
// character cut off by the end of the bytes, or when `destSize` characters are written; `*used`
// (when not null) receives the number of bytes read up to there. Answers the number of
// characters written, or -1 when the character set is unknown (then nothing is written).
int WINAPI CharsetToAnsi(LPCSTR charset, LPCSTR bytes, int count, LPSTR dest, int destSize,
                         int FAR* used);
