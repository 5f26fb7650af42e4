// Global and local memory: handles, locks, zero-filling, sizes and the failures Win16 answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Checks that global and local blocks are reached through numeric handles: allocating answers a
// handle or 0, locking turns it into an address, and freeing answers 0 or, on failure, the handle
// itself. The tests take handles through these steps and then try them again once they are dead.
// AllBytesAre serves the zero-fill checks; it stops at the first different byte and is true for a
// size of 0. Each test frees its blocks, which matters most for the local heap, where one test
// depends on the space left.
bool AllBytesAre(const void* block, size_t size, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

TEST(GlobalMemory, BlocksLiveBehindHandlesAbove32) {
    HGLOBAL a = GlobalAlloc(GHND, 5000);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_GT(a, 32);
    ASSERT_GT(b, 32);
    EXPECT_NE(a, b);
    EXPECT_EQ(GlobalSize(a), 5000u);
    EXPECT_EQ(GlobalSize(b), 100u);

    void* p = GlobalLock(a);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 5000, 0)) << "GHND includes GMEM_ZEROINIT";
    std::memset(p, 0x5A, 5000);
    EXPECT_EQ(GlobalLock(a), p) << "a block does not move while it lives";
    // The two locks count down from 2 to 1 (TRUE) and from 1 to 0 (FALSE). A further unlock also
    // gives FALSE, so that answer alone does not tell a released lock from a failed call.
    EXPECT_TRUE(GlobalUnlock(a)) << "locked twice, so still locked after one unlock";
    EXPECT_FALSE(GlobalUnlock(a));
    EXPECT_FALSE(GlobalUnlock(a)) << "an unlocked block cannot be unlocked again";

    EXPECT_EQ(GlobalFree(a), 0);
    EXPECT_EQ(GlobalFree(b), 0);
}

TEST(GlobalMemory, ZeroInitIsHonouredAndOnlyThen) {
    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 256);
    HGLOBAL zeroed = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 256);
    ASSERT_NE(plain, 0);
    ASSERT_NE(zeroed, 0);
    EXPECT_TRUE(AllBytesAre(GlobalLock(zeroed), 256, 0));
    // Fresh memory from the system is often zero by chance, so this holds only if the allocator
    // leaves something else in the block.
    EXPECT_FALSE(AllBytesAre(GlobalLock(plain), 256, 0)) << "a caller must ask for zeros";
    GlobalFree(plain);
    GlobalFree(zeroed);
}

TEST(GlobalMemory, InvalidHandlesAndTooLargeRequestsFail) {
    // The limit is 16,777,216 bytes and is itself allowed, as the largest block below shows; one
    // byte more is refused.
    EXPECT_EQ(GlobalAlloc(GHND, 16u * 1024 * 1024 + 1), 0);
    // Adding even a small overhead to this size in 32 bits would wrap round to a tiny request.
    EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFFu), 0);
    HGLOBAL largest = GlobalAlloc(GMEM_MOVEABLE, 16u * 1024 * 1024);
    EXPECT_NE(largest, 0);
    GlobalFree(largest);

    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalLock(0x1234), nullptr);
    EXPECT_EQ(GlobalSize(0x1234), 0u);
    EXPECT_FALSE(GlobalUnlock(0x1234));
    EXPECT_EQ(GlobalFree(0x1234), 0x1234) << "a failed free answers the handle";

    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalFree(h), 0);
    // Nothing is allocated between the two frees, so the handle cannot have passed to a new block.
    EXPECT_EQ(GlobalFree(h), h) << "freed twice";
    EXPECT_EQ(GlobalLock(h), nullptr) << "a freed handle no longer locks";
}

TEST(GlobalMemory, ALockedBlockCanBeFreed) {
    HGLOBAL h = GlobalAlloc(GHND, 64);
    ASSERT_NE(GlobalLock(h), nullptr);
    // Freeing does not wait for the lock count to reach 0.
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalSize(h), 0u);
}

TEST(LocalMemory, BlocksLockAndFree) {
    HLOCAL h = LocalAlloc(LPTR, 4096);
    ASSERT_GT(h, 32);
    void* p = LocalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 4096, 0));
    HLOCAL plain = LocalAlloc(LMEM_MOVEABLE, 64);
    EXPECT_FALSE(AllBytesAre(LocalLock(plain), 64, 0));
    EXPECT_FALSE(LocalUnlock(h));
    EXPECT_EQ(LocalFree(h), 0);
    EXPECT_EQ(LocalFree(plain), 0);
    EXPECT_EQ(LocalFree(h), h);
    EXPECT_EQ(LocalLock(h), nullptr);
}

// The local heap holds 64 KB in all; space comes back when a block is freed.
TEST(LocalMemory, TheHeapRunsOutAndRecovers) {
    HLOCAL first = LocalAlloc(LHND, 40000);
    ASSERT_NE(first, 0);
    // 40000 + 40000 exceeds 65536, so this fails. It must also use up no space: the 1000 bytes
    // asked for next still fit.
    EXPECT_EQ(LocalAlloc(LHND, 40000), 0);
    HLOCAL small = LocalAlloc(LHND, 1000);
    EXPECT_NE(small, 0);
    EXPECT_EQ(LocalFree(first), 0);
    HLOCAL again = LocalAlloc(LHND, 40000);
    EXPECT_NE(again, 0);
    LocalFree(again);
    LocalFree(small);
}

TEST(LocalMemory, ZeroByteBlocksAreDistinct) {
    HLOCAL a = LocalAlloc(LHND, 0);
    HLOCAL b = LocalAlloc(LHND, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    // Size 0 is a valid request, not a failure. Different addresses also rule out that both locks
    // answered null.
    EXPECT_NE(LocalLock(a), LocalLock(b));
    LocalFree(a);
    LocalFree(b);
}

} // namespace
