// Fuzzing the private-profile reader and writer over arbitrary file bytes. The file is the
// input's bytes between a first and a last section of known text; the input's first bytes choose
// a section, a key and a value (from letters, digits and a few signs, so that what is written
// must read back as itself), whether the key is set, the key deleted or the section deleted, and
// the size of the buffers that every read form is given over the file; then the write must keep
// the first and the last section byte for byte, read back what it set, find nothing of what it
// deleted, and leave the file as it was when it answers FALSE.
#include <windows.h>

#include "kernel/boot.h"
#include "memory_drive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const char FileName[] = "C:\\FUZZ.INI";
std::filesystem::path HostFile;

const std::string_view First = "[FuzzFirst]\r\nkept=first\r\n";
// The line end before the last section ends the input's last line, or is a blank line that
// belongs to the section before: a change of that section may take it, never what follows.
const std::string_view Last = "\r\n[FuzzLast]\r\nkept=last\r\n";
const std::string_view LastKept = Last.substr(1);

// A name or value character: the byte itself when it is one of the safe ones, else one of those.
char SafeChar(uint8_t byte) {
    static const char safe[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-";
    return std::strchr(safe, byte) != nullptr && byte != 0 ? static_cast<char>(byte)
                                                           : safe[byte % (sizeof safe - 1)];
}

std::string SafeText(const uint8_t* bytes, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += SafeChar(bytes[i]);
    return text;
}

std::string FileBytes() {
    std::string bytes;
    int fd = ::open(HostFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0) std::abort();
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Read(const std::string& section, const char* key, const char* fallback, int size) {
    std::string buffer(static_cast<size_t>(size), '\xAA');
    int length =
        GetPrivateProfileString(section.c_str(), key, fallback, buffer.data(), size, FileName);
    // The answer counts what was copied, without the terminator, and never more than fits.
    if (length < 0 || length >= size || (size > 1 && buffer[static_cast<size_t>(length)] != 0))
        std::abort();
    if (key == nullptr) return buffer; // a list of names, each ending in a zero
    if (std::strlen(buffer.c_str()) != static_cast<size_t>(length)) std::abort();
    return buffer.substr(0, static_cast<size_t>(length));
}

// The sizes of buffer a run's reads are given: each read of the file costs a parse of it, so a run
// takes one size and the runs between them take them all. Where an answer is cut matters most
// (one byte, room for the zero alone, a name cut short); a large buffer takes every answer whole.
const int BufferSizes[] = {4096, 2, 1, 3, 9};

// Every read form, only for not reading past a buffer or crashing.
void ReadEveryWay(const std::string& section, const std::string& key, int size) {
    Read(section, key.c_str(), "default", size);
    Read(section, nullptr, nullptr, size);
    GetPrivateProfileInt(section.c_str(), key.c_str(), -5, FileName);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memory_drive::Make();
    HostFile = memory_drive::Root / "FUZZ.INI";
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::StartHostServices();
    return 0;
}

// data[0]: what the write does (its remainder by 3) and the reads' buffer size (the rest);
// data[1..3]: the lengths of the section, key and value names,
// which follow; then the file's own bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int operation = data[0] % 3;
    int bufferSize = BufferSizes[(data[0] / 3) % std::size(BufferSizes)];
    size_t sectionLength = data[1] % 12, keyLength = data[2] % 12 + 1, valueLength = data[3] % 40;
    size_t names = 4 + sectionLength + keyLength + valueLength;
    if (size < names) return 0;
    std::string section = SafeText(data + 4, sectionLength);
    std::string key = SafeText(data + 4 + sectionLength, keyLength);
    std::string value = SafeText(data + 4 + sectionLength + keyLength, valueLength);
    std::string before(First);
    before.append(reinterpret_cast<const char*>(data + names), size - names);
    before += Last;
    memory_drive::Write(HostFile, reinterpret_cast<const uint8_t*>(before.data()), before.size());

    ReadEveryWay(section, key, bufferSize);
    std::string lastKept = Read("FuzzLast", "kept", "", 4096);

    BOOL written =
        WritePrivateProfileString(section.c_str(), operation == 2 ? nullptr : key.c_str(),
                                  operation == 0 ? value.c_str() : nullptr, FileName);
    std::string after = FileBytes();
    if (!written) {
        if (after != before) std::abort();
        return 0;
    }

    // What no write to another section may touch.
    if (!SameName(section, "FuzzFirst") && !SameName(section, "FuzzLast")) {
        if (after.compare(0, First.size(), First) != 0) std::abort();
        if (after.find(LastKept) == std::string::npos) std::abort();
        // The first section's first key is the first of its name in the file.
        if (Read("FuzzFirst", "kept", "", 4096) != "first") std::abort();
        if (Read("FuzzLast", "kept", "", 4096) != lastKept) std::abort();
    }
    switch (operation) {
    case 0:
        if (Read(section, key.c_str(), "", 4096) != value) std::abort();
        break;
    case 1:
        if (Read(section, key.c_str(), "missing", 4096) != "missing") std::abort();
        break;
    case 2:
        if (Read(section, nullptr, nullptr, 4096)[0] != 0) std::abort();
        break;
    }
    return 0;
}
