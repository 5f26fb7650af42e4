// Fuzzing the IMAP4 client over TLS: the IMAP4 target's streams, sent by an in-memory TLS
// server after a handshake (see the driver).
#include "net_client_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzNetClient(data, size, SourceImap4, true);
}
