// Allocating the program's fixed buffers at start-up: the socket buffer and initial header block
// of the network clients, the header list's two arrays and the scanner's two seen-file tables.
#pragma once

#include <windows.h>

// Results of AllocateBuffers.
enum { BuffersReady = 0, SocketBufferFailed = 1, BufferAllocFailed = 2, BufferLockFailed = 3 };

// Allocates the socket buffer (local heap) and the five global buffers, locking each to a fixed
// address; after a failure everything obtained is freed again.
int AllocateBuffers();
void FreeBuffers();
