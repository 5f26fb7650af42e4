// Fuzzing the POP3 client over TLS: the POP3 target's streams, sent by an in-memory TLS
// server after a handshake (see the driver).
#include "net_client_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzNetClient(data, size, SourcePop3, true);
}
