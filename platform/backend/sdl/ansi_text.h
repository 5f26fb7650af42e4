// The host speaks UTF-8, the emulated system ANSI (Windows-1252). Typed text comes in as UTF-8 and
// loses what the code page cannot hold; window titles go out as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace win16::backend {

// Windows-1252 bytes for UTF-8 text; characters that Windows-1252 lacks and bytes that are no
// valid UTF-8 are left out.
std::string AnsiFromUtf8(std::string_view utf8);
// UTF-8 for Windows-1252 text; the five bytes the code page leaves undefined stand for the C1
// control characters of the same number, as Windows converts them.
std::string Utf8FromAnsi(std::string_view ansi);

} // namespace win16::backend
