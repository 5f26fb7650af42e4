// The buffer pointers; null until start-up has allocated the buffers and again after they are
// freed.
#include "common/buffers.h"

LPSTR SocketBuffer = nullptr;
LPSTR InitialHeaderBlock = nullptr;
