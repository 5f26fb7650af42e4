// Global and local memory: blocks behind 16-bit handles, locked to a fixed address and freed by
// handle, as the Win16 heaps hand them out.
//
// Limits stand in for the 16-bit heaps so that a failed allocation can happen, and answers 0, as
// it did there: a global block holds at most 16 MB (the largest block of 386 enhanced mode), and
// the local heap of the program's data segment holds at most 64 KB in all its live blocks
// together. Blocks never move: a lock answers the same address for the block's whole life. A
// block allocated without GMEM_ZEROINIT / LMEM_ZEROINIT is filled with 0xCC, so that a caller
// that counts on zeros it did not ask for fails every time rather than by chance.
#include <windows.h>

#include <win16/handle_table.h>

#include <cstring>
#include <memory>
#include <new>

namespace win16::kernel {
namespace {

constexpr DWORD kGlobalLimit = 16u * 1024 * 1024;
constexpr DWORD kLocalHeapSize = 64u * 1024;

struct Block {
    std::unique_ptr<std::byte[]> bytes;
    DWORD size = 0;
    int locks = 0;
};

struct MemoryState {
    HandleTable<Block> global;
    HandleTable<Block> local;
    DWORD localInUse = 0;
};

MemoryState& State() {
    static MemoryState state;
    return state;
}

// A zero-byte request still gets storage of its own, so that its lock answers a unique address.
std::unique_ptr<Block> MakeBlock(DWORD size, bool zero) {
    try {
        auto block = std::make_unique<Block>();
        block->bytes = std::make_unique_for_overwrite<std::byte[]>(size == 0 ? 1 : size);
        std::memset(block->bytes.get(), zero ? 0 : 0xCC, size == 0 ? 1 : size);
        block->size = size;
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HANDLE Allocate(HandleTable<Block>& table, DWORD size, bool zero) {
    auto block = MakeBlock(size, zero);
    if (!block) return 0;
    return table.Add(std::move(block));
}

void* Lock(HandleTable<Block>& table, HANDLE handle) {
    Block* block = table.Get(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->bytes.get();
}

// Answers whether the block is still locked after this unlock, as Win16 does.
BOOL Unlock(HandleTable<Block>& table, HANDLE handle) {
    Block* block = table.Get(handle);
    if (block == nullptr || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

} // namespace
} // namespace win16::kernel

using win16::kernel::State;

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes) {
    if (bytes > win16::kernel::kGlobalLimit) return 0;
    return win16::kernel::Allocate(State().global, bytes, (flags & GMEM_ZEROINIT) != 0);
}

void FAR* WINAPI GlobalLock(HGLOBAL mem) {
    return win16::kernel::Lock(State().global, mem);
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    return win16::kernel::Unlock(State().global, mem);
}

// A block is freed whether or not it is locked, as Windows 3.1 does.
HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    return State().global.Remove(mem) ? 0 : mem;
}

DWORD WINAPI GlobalSize(HGLOBAL mem) {
    auto* block = State().global.Get(mem);
    return block == nullptr ? 0 : block->size;
}

HLOCAL WINAPI LocalAlloc(UINT flags, UINT bytes) {
    auto& state = State();
    if (bytes > win16::kernel::kLocalHeapSize - state.localInUse) return 0;
    HLOCAL handle = win16::kernel::Allocate(state.local, bytes, (flags & LMEM_ZEROINIT) != 0);
    if (handle != 0) state.localInUse += bytes;
    return handle;
}

void NEAR* WINAPI LocalLock(HLOCAL mem) {
    return win16::kernel::Lock(State().local, mem);
}

BOOL WINAPI LocalUnlock(HLOCAL mem) {
    return win16::kernel::Unlock(State().local, mem);
}

HLOCAL WINAPI LocalFree(HLOCAL mem) {
    auto& state = State();
    auto* block = state.local.Get(mem);
    if (block == nullptr) return mem;
    state.localInUse -= block->size;
    state.local.Remove(mem);
    return 0;
}
