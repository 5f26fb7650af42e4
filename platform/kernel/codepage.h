// The system's ANSI code page: the single-byte character set in which every program text is kept.
// Windows 3.1 fixed it per localised version (1252 in the West, 1250 in Central Europe, 1251 for
// Cyrillic, ...); here POSTLET_CODEPAGE chooses it at start. The tables come from the host's
// iconv, so no character set is written out by hand.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win16::kernel {

// The code pages a localised Windows 3.1 could run with.
bool IsAnsiCodePage(int codePage);

// Reads POSTLET_CODEPAGE (1252 when unset; an unusable value is reported on standard error and
// keeps 1252).
void InitCodePage();
// Makes `codePage` the system's code page; false, and nothing changed, for one it cannot be.
bool SetAnsiCodePage(int codePage);
int AnsiCodePage();
// The Windows character set number that fonts report for the code page (ANSI_CHARSET for 1252).
BYTE AnsiCharSet();

// The Unicode character of a byte. The few bytes a code page leaves undefined stand for the C1
// control or Latin-1 character of the same number, as Windows shows them.
char32_t AnsiToUnicode(BYTE c);
// The byte that holds `c` in the code page, or -1 when the code page lacks it. Undefined bytes
// hold nothing.
int UnicodeToAnsi(char32_t c);

// UTF-8 of code page text, for the host (titles, the journal, the harness's files).
std::string Utf8FromAnsi(std::string_view ansi);
// Code page text of UTF-8 from the host; characters that the code page lacks and bytes that are
// no valid UTF-8 are left out.
std::string AnsiFromUtf8(std::string_view utf8);

// Appends the UTF-8 form of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);
// The length of the valid UTF-8 sequence at the start of `text` (1 to 4), or 0 when it is none:
// overlong forms, surrogates, code points past U+10FFFF and cut sequences are no UTF-8.
int Utf8SequenceLength(std::string_view text, char32_t* decoded = nullptr);

} // namespace win16::kernel
