// The private-profile API: GetPrivateProfileString, GetPrivateProfileInt and
// WritePrivateProfileString over INI files named by DOS paths.
//
// What another program wrote is seen at once: a call reads the file again whenever its stamp
// changed since it was parsed (profile_cache.h); a file that does not exist (or cannot be read)
// reads as an empty one. Every write is on disk when the call
// returns, or fails and leaves the file as it was; a file the user may not write is not written.
// A new file is created owner-only, since a profile of this system may hold a password; an
// existing one keeps its mode, owner and links (profile_file.h). A relative file name is resolved
// against the current directory, like every other DOS path (the Windows directory is not
// searched).
#include <windows.h>

#include "dos/dos_namespace.h"
#include "kernel/cut_copy.h"
#include "kernel/ini_document.h"
#include "kernel/profile_cache.h"
#include "kernel/profile_file.h"

#include <cstring>

namespace win16::kernel {
namespace {

// The document of a file to read; a file that does not exist or cannot be read is empty.
std::shared_ptr<const IniDocument> Load(LPCSTR file) {
    auto host = dos::DosToHost(file, dos::Lookup::Existing);
    if (!host) return std::make_shared<const IniDocument>();
    return ReadProfile(*host);
}

// Text from outside ends at a zero byte, as it would in the C string Windows hands out.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// A value stays on one line: a line break in it would otherwise start a new key or section in
// the file, so the value is cut there.
std::string_view OneLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Whether a name written into the file reads back as itself. A line break would split its line;
// a "]" would end a section name early; a key that is empty, holds "=" or begins with "[" or ";"
// would read as another key, a section header or a comment. Windows wrote such names anyway and
// lost them; here the write is refused, so that the caller learns the entry is not stored.
bool ReadsBack(std::string_view name, bool isKey) {
    if (name.find_first_of("\r\n") != std::string_view::npos) return false;
    if (!isKey) return name.find(']') == std::string_view::npos;
    size_t first = name.find_first_not_of(" \t\v\f");
    if (first == std::string_view::npos) return false;
    return name.find('=') == std::string_view::npos && name[first] != '[' && name[first] != ';';
}

// The key names of a section, each terminated by a zero and the list by one more. When the list
// does not fit, the last name that does not fit is cut so that the buffer ends in two zeros, and
// the answer is size - 2, as Windows answers. A buffer of one byte receives only a zero.
int CopyKeyList(const std::vector<std::string_view>& names, LPSTR buffer, int size) {
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    size_t capacity = static_cast<size_t>(size);
    size_t at = 0;
    for (std::string_view name : names) {
        name = UpToZero(name);
        if (name.empty()) continue;
        if (at + name.size() + 2 > capacity) {
            size_t room = at + 2 <= capacity ? capacity - 2 - at : 0;
            std::memcpy(buffer + at, name.data(), room);
            buffer[capacity - 2] = '\0';
            buffer[capacity - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + at, name.data(), name.size());
        at += name.size();
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    if (at == 0 && capacity >= 2) buffer[1] = '\0';
    return static_cast<int>(at);
}

// The decimal number at the start of a value: optional blanks, an optional "-", digits. No digits
// give nothing.
std::optional<long> LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 65535) value = 65536; // saturated; more digits change nothing
    }
    return negative ? -value : value;
}

} // namespace
} // namespace win16::kernel

using namespace win16::kernel;

// A missing key or section gives the default (a null default is ""); a null key lists the
// section's key names instead. A null section reads as a missing one.
int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                   int size, LPCSTR file) {
    if (buffer == nullptr || size <= 0) return 0;
    if (section != nullptr && file != nullptr) {
        auto document = Load(file);
        if (key == nullptr) return CopyKeyList(document->KeyNames(section), buffer, size);
        if (auto value = document->Value(section, key))
            return CopyCut(buffer, size, UpToZero(*value));
    }
    if (key == nullptr) return CopyKeyList({}, buffer, size);
    return CopyCut(buffer, size, defaultValue == nullptr ? "" : defaultValue);
}

// The number is answered as a 16-bit UINT, as Windows 3.1 answers it: a negative value gives its
// 16-bit two's complement, so that a caller taking the result as a signed 16-bit number gets it
// back, and a value beyond 65535 saturates to 65535, so that any stored value above 32767 reads
// as negative when taken as signed 16-bit. A value below -32768 saturates to -32768 and so stays
// negative. Only a missing key gives the default: a value that is empty or does not begin with a
// number reads as 0, as Windows reads it.
UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
    if (section == nullptr || key == nullptr || file == nullptr)
        return static_cast<UINT>(defaultValue);
    auto document = Load(file);
    auto value = document->Value(section, key);
    if (!value) return static_cast<UINT>(defaultValue);
    auto number = LeadingNumber(UpToZero(*value));
    if (!number) return 0;
    if (*number > 65535) return 65535;
    if (*number < -32768) return 0x8000;
    return static_cast<UINT>(*number & 0xFFFF);
}

// Sets a key; a null value deletes the key, a null key the whole section; a null section is an
// error, and so is a name that would not read back as itself, and a file that cannot be written
// whole (FALSE, as Windows answers for a read-only file). A change that leaves the file as it was
// does not rewrite it.
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (section == nullptr || file == nullptr || !ReadsBack(section, false)) return FALSE;
    if (key != nullptr && !ReadsBack(key, true)) return FALSE;
    auto host = win16::dos::DosToHost(file, win16::dos::Lookup::Creatable);
    if (!host) return FALSE;
    // Whatever happens to the file now, the next read parses it afresh.
    ForgetProfile(*host);
    FileRead read = ReadWholeFile(*host);
    if (read.status == ReadStatus::Failed) return FALSE;
    IniDocument document = IniDocument::Parse(read.bytes);
    bool changed = key == nullptr     ? document.DeleteSection(section)
                   : value == nullptr ? document.DeleteKey(section, key)
                                      : document.Set(section, key, OneLine(value));
    if (!changed) return TRUE;
    return WriteWholeFile(*host, document.Serialize()) ? TRUE : FALSE;
}
