// Fuzzing the help viewer's reader of help files: any bytes are read without reading past them,
// and whatever the reader accepts is a document that the writer turns back into exactly the
// same bytes, so that no part of an accepted file is ignored or misread.
#include "winhelp/help_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace win16::winhelp;
    ReadResult read = ReadHelpFile(std::span<const uint8_t>(data, size));
    if (!read.document) return 0;
    std::optional<std::vector<uint8_t>> written = WriteHelpFile(*read.document);
    if (!written || written->size() != size || !std::equal(written->begin(), written->end(), data))
        std::abort();
    return 0;
}
