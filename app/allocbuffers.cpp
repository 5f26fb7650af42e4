/*
 * Obtains the program's fixed memory, the socket buffer first and then five global blocks, whose
 * addresses are published only once every lock has succeeded. AllocateBuffers calls FreeBuffers
 * when a global allocation or a lock fails, so its caller gets the full set or nothing. Handles,
 * sizes and locked addresses share one index order.
 */
#include "app/allocbuffers.h"

#include "common/buffers.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"

namespace {

HLOCAL SocketBufferHandle = 0;

// The five global buffers in the order they are allocated.
enum { ShownBuffer, WorkBuffer, HeaderBlockBuffer, CurrentFilesBuffer, PreviousFilesBuffer, Count };
HGLOBAL GlobalHandles[Count] = {};

// Has to keep the order of the enum, since each size goes with the handle of the same index.
const DWORD GlobalSizes[Count] = {
    HEADER_CAPACITY * sizeof(HeaderEntry), HEADER_CAPACITY * sizeof(HeaderEntry), HEADER_BLOCK_SIZE,
    SEEN_CAPACITY * sizeof(SeenFile), SEEN_CAPACITY * sizeof(SeenFile)};

// Readers such as DrawHeaders take a null pointer to mean that there is no list.
void ForgetPointers() {
    HeaderList.shown = nullptr;
    HeaderList.work = nullptr;
    InitialHeaderBlock = nullptr;
    currentFiles = nullptr;
    previousFiles = nullptr;
    SocketBuffer = nullptr;
}

} // namespace

int AllocateBuffers() {
    SocketBufferHandle = LocalAlloc(LPTR, SOCKET_BUFFER_SIZE);
    if (SocketBufferHandle == 0) return SocketBufferFailed;
    SocketBuffer = static_cast<LPSTR>(LocalLock(SocketBufferHandle));

    BOOL allocated = TRUE;
    for (int i = 0; i < Count; ++i) {
        GlobalHandles[i] = GlobalAlloc(GHND, GlobalSizes[i]);
        // The loop goes on after a failure; FreeBuffers skips the zero handle.
        if (GlobalHandles[i] == 0) allocated = FALSE;
    }
    if (!allocated) {
        FreeBuffers();
        return BufferAllocFailed;
    }

    void* locked[Count];
    for (int i = 0; i < Count; ++i) {
        locked[i] = GlobalLock(GlobalHandles[i]);
        // The socket buffer's lock is tested here too, so both lock failures share one exit.
        if (locked[i] == nullptr || SocketBuffer == nullptr) {
            FreeBuffers();
            return BufferLockFailed;
        }
    }
    HeaderList.shown = static_cast<HeaderEntry*>(locked[ShownBuffer]);
    HeaderList.work = static_cast<HeaderEntry*>(locked[WorkBuffer]);
    InitialHeaderBlock = static_cast<LPSTR>(locked[HeaderBlockBuffer]);
    currentFiles = static_cast<SeenFile*>(locked[CurrentFilesBuffer]);
    previousFiles = static_cast<SeenFile*>(locked[PreviousFilesBuffer]);
    return BuffersReady;
}

void FreeBuffers() {
    for (auto& handle : GlobalHandles) {
        if (handle == 0) continue;
        GlobalUnlock(handle);
        GlobalFree(handle);
        // A zeroed handle keeps a second call from freeing it again.
        handle = 0;
    }
    if (SocketBufferHandle != 0) {
        LocalUnlock(SocketBufferHandle);
        LocalFree(SocketBufferHandle);
        SocketBufferHandle = 0;
    }
    ForgetPointers();
}
