// The program's fixed buffers that the network clients work in, allocated zero-filled at start-up
// and owned until the end (app/allocbuffers.h allocates them).
#pragma once

#include <windows.h>

#define SOCKET_BUFFER_SIZE 4096
#define HEADER_BLOCK_SIZE 4096

extern LPSTR SocketBuffer;
extern LPSTR InitialHeaderBlock;
