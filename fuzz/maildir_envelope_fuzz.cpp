// The Maildir reader's header parser over arbitrary bytes: a message file in a user's Maildir is
// outside input to MAPI.DLL and VIM.DLL. The sender and subject it answers must be bounded by
// the input and never read outside it.
#include <win16/maildir.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view header(reinterpret_cast<const char*>(data), size);
    auto envelope = win16::maildir::ParseEnvelope(header);
    // Decoding never makes text longer than its bytes, plus one "?" per cut-off word.
    if (envelope.subject.size() > size + size / 8 + 1 ||
        envelope.fromName.size() > size + size / 8 + 1)
        std::abort();
    return 0;
}
