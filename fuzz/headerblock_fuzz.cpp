// Feeds arbitrary bytes to the header block parser as a server's header answer: it must never
// read past the end of the block, and the record's texts must stay terminated within their fields.
#include "mail/headerlist.h"
#include "net/headerblock.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The block ends exactly at its last byte, so a read past it is a heap overflow.
    std::vector<char> block(data, data + size);
    static HeaderEntry work[HEADER_CAPACITY];
    HeaderList.work = work;
    HeaderEntry* entry = NewEntry(0, 0, 0);
    MailDateTime seen = {};
    MailDateTime now = {};
    ParseHeaderBytes(entry, block.data(), block.size(), &seen, &now);
    if (std::memchr(entry->from, 0, sizeof entry->from) == nullptr) __builtin_trap();
    if (std::memchr(entry->subject, 0, sizeof entry->subject) == nullptr) __builtin_trap();
    if (CompareMailDateTime(&now, &seen) < 0) __builtin_trap();
    return 0;
}
