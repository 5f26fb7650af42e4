/*
 * Collects bytes of a message header in one contiguous block that starts in a fixed initial buffer
 * and moves to larger global memory when an append does not fit. Appending does nothing until a
 * reset or release has set the block's start.
 */
#include "net/headerbuffer.h"

#include "common/buffers.h"

#include <cstring>

HEADERBLOCK HeaderBlock = {0, nullptr, 0, HEADER_BLOCK_SIZE};

namespace {

// A zero-filled block of the new capacity, or nothing changed when it cannot be had.
void GrowHeaderBlock(DWORD needed) {
    if (HeaderBlock.capacity >= HEADER_BLOCK_LIMIT) return;
    DWORD doubled = HeaderBlock.capacity * 2;
    // Counts from the full capacity, not the used length, so the piece fits unless the limit cuts
    // in: capacity 1000 and needed 3000 give 4000, not 2000.
    DWORD wanted = HeaderBlock.capacity + needed;
    DWORD capacity = doubled > wanted ? doubled : wanted;
    if (capacity > HEADER_BLOCK_LIMIT) capacity = HEADER_BLOCK_LIMIT;
    HGLOBAL handle = GlobalAlloc(GHND, capacity);
    if (handle == 0) return;
    LPSTR block = static_cast<LPSTR>(GlobalLock(handle));
    if (block == nullptr) {
        GlobalFree(handle);
        return;
    }
    // The old bytes must be copied before their memory is freed below.
    if (HeaderBlock.length > 0) std::memcpy(block, HeaderBlock.start, HeaderBlock.length);
    // A zero handle means the bytes lie in the initial buffer, which is not freed.
    if (HeaderBlock.handle != 0) {
        GlobalUnlock(HeaderBlock.handle);
        GlobalFree(HeaderBlock.handle);
    }
    HeaderBlock.handle = handle;
    HeaderBlock.start = block;
    HeaderBlock.capacity = capacity;
}

} // namespace

void ResetHeaderBlock() {
    ReleaseHeaderBlock();
    HeaderBlock.start = InitialHeaderBlock;
    HeaderBlock.length = 0;
    HeaderBlock.capacity = HEADER_BLOCK_SIZE;
}

void AppendHeaderBytes(LPCSTR bytes, DWORD count) {
    if (HeaderBlock.start == nullptr) return;
    if (count > HeaderBlock.capacity - HeaderBlock.length) GrowHeaderBlock(count);
    DWORD free = HeaderBlock.capacity - HeaderBlock.length;
    // When growth failed or reached the limit, the piece is cut to the room left and the rest is
    // dropped.
    DWORD copied = count < free ? count : free;
    if (copied > 0) std::memcpy(HeaderBlock.start + HeaderBlock.length, bytes, copied);
    HeaderBlock.length += copied;
}

void ReleaseHeaderBlock() {
    if (HeaderBlock.handle != 0) {
        GlobalUnlock(HeaderBlock.handle);
        GlobalFree(HeaderBlock.handle);
        // Clearing the handle lets a repeated release skip the free.
        HeaderBlock.handle = 0;
    }
    HeaderBlock.start = InitialHeaderBlock;
    HeaderBlock.length = 0;
    HeaderBlock.capacity = HEADER_BLOCK_SIZE;
}
