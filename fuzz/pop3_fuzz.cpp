// Fuzzing the POP3 client: arbitrary server bytes in arbitrary read sizes (see the driver).
#include "net_client_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzNetClient(data, size, SourcePop3);
}
