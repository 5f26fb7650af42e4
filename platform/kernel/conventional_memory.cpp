// Conventional memory: one megabyte of the host's memory, of which the arena between 64 KB and
// 640 KB is handed out in paragraphs by GlobalDosAlloc, first fit, as DOS hands out its memory.
#include "kernel/real_memory.h"

#include <map>
#include <vector>

namespace win16::kernel {
namespace {

struct ConventionalMemory {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kConventionalBytes, 0);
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
    return Memory().bytes.data() + linear;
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
