// Feeds arbitrary lines to the sender and subject fields of a header-list record, and to the
// display-name extraction on its own: nothing may be read past the line's end, and both fields
// must hold at most 50 characters and a terminator.
#include "mail/headerlist.h"

#include "app/programstate.h"
#include "common/settings.h"
#include "sound/wavbase.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void CheckField(const char* field, size_t size) {
    if (std::memchr(field, '\0', size) == nullptr) __builtin_trap();
}

std::vector<char> Terminated(const uint8_t* data, size_t size) {
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeaderEntry work[HEADER_CAPACITY], shown[HEADER_CAPACITY];
    static bool ready = false;
    if (!ready) {
        ResetProgramState();
        HeaderList.work = work;
        HeaderList.shown = shown;
        // The WAVBase match runs on the raw sender value as well.
        Settings.SoundOption = SoundWAVBase;
        AddWAVBaseEntry("", "any.wav");
        AddWAVBaseEntry("example", "example.wav");
        ready = true;
    }

    std::vector<char> value = Terminated(data, size);
    char name[51 + 16];
    std::memset(name, '\x5A', sizeof(name));
    DisplayName(value.data(), name, 50);
    CheckField(name, 51);
    for (size_t i = 51; i < sizeof(name); ++i)
        if (name[i] != '\x5A') __builtin_trap();

    HeaderEntry* entry = NewEntry(0, 0, 0);
    std::vector<char> from = Terminated(data, size);
    SetFrom(entry, from.data(), size > 0 && (data[0] & 1));
    CheckField(entry->from, sizeof(entry->from));
    if (entry->soundIndex < -2 || entry->soundIndex >= WAVBase.entryCount) __builtin_trap();

    std::vector<char> subject = Terminated(data, size);
    SetSubject(entry, subject.data());
    CheckField(entry->subject, sizeof(entry->subject));
    return 0;
}
