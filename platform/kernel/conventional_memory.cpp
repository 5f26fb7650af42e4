// Conventional memory: one megabyte of the host's memory, of which the arena between 64 KB and
// 640 KB is handed out in paragraphs by GlobalDosAlloc, first fit, as DOS hands out its memory.
#include "kernel/real_memory.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace win16::kernel {
namespace {

// Zeroed by calloc rather than by a fill, so that the pages no one touches (most of the megabyte,
// in a run without a DOS driver) cost no memory: a block this large comes from the kernel's
// zeroed pages.
struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

struct ConventionalMemory {
    std::unique_ptr<uint8_t, FreeBytes> bytes{
        static_cast<uint8_t*>(std::calloc(kConventionalBytes, 1))};
    // The allocated blocks: first paragraph → paragraphs.
    std::map<uint32_t, uint32_t> blocks;
    // The selector of each block → its first paragraph.
    std::map<UINT, uint32_t> selectors;
};

ConventionalMemory& Memory() {
    static ConventionalMemory memory;
    return memory;
}

} // namespace

uint8_t* ConventionalBytes(uint32_t linear, size_t length) {
    if (linear > kConventionalBytes || length > kConventionalBytes - linear) return nullptr;
    uint8_t* bytes = Memory().bytes.get();
    return bytes != nullptr ? bytes + linear : nullptr;
}

} // namespace win16::kernel

using namespace win16::kernel;

DWORD WINAPI GlobalDosAlloc(DWORD bytes) {
    if (bytes == 0 || bytes > 0x10000) return 0;
    auto& memory = Memory();
    uint32_t paragraphs = (bytes + 15) / 16;
    uint32_t start = kArenaFirstParagraph;
    for (auto [first, count] : memory.blocks) {
        if (first - start >= paragraphs) break;
        start = first + count;
    }
    if (start + paragraphs > kArenaEndParagraph) return 0;
    UINT selector = NewSelector(start * 16, bytes - 1);
    if (selector == 0) return 0;
    memory.blocks[start] = paragraphs;
    memory.selectors[selector] = start;
    std::fill_n(ConventionalBytes(start * 16, paragraphs * 16), paragraphs * 16, 0);
    return MAKELONG(selector, start);
}

UINT WINAPI GlobalDosFree(UINT selector) {
    auto& memory = Memory();
    auto found = memory.selectors.find(selector);
    if (found == memory.selectors.end()) return selector;
    memory.blocks.erase(found->second);
    memory.selectors.erase(found);
    FreeSelector(selector);
    return 0;
}
