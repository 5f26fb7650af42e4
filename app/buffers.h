// The program's fixed buffers, allocated zero-filled at start-up and owned until the end.
#pragma once

#include <windows.h>

#define SOCKET_BUFFER_SIZE 4096
#define HEADER_BLOCK_SIZE 4096

extern LPSTR SocketBuffer;
extern LPSTR InitialHeaderBlock;

// Results of AllocateBuffers.
enum { BuffersReady = 0, SocketBufferFailed = 1, BufferAllocFailed = 2, BufferLockFailed = 3 };

// Allocates the socket buffer (local heap) and the five global buffers, locking each to a fixed
// address; after a failure everything obtained is freed again.
int AllocateBuffers();
void FreeBuffers();
