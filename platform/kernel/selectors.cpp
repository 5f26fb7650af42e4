// Selectors: each reaches conventional memory from its base up to its limit. The values keep the
// form of local-descriptor-table selectors (index × 8 with table bit and ring 3, the low three
// bits 7) and so never meet the lent-pointer segment, whose low bits are 0.
#include "kernel/real_memory.h"

#include <dos.h>

#include <array>
#include <optional>

namespace win16::kernel {
namespace {

constexpr size_t kSelectors = 4096;
// The first index handed out; lower ones stand for the system's own segments.
constexpr size_t kFirstIndex = 0x20;

struct Descriptor {
    uint32_t base = 0;
    uint32_t limit = 0;
};

std::array<std::optional<Descriptor>, kSelectors>& Table() {
    static std::array<std::optional<Descriptor>, kSelectors> table;
    return table;
}

std::optional<Descriptor>* Find(UINT selector) {
    if ((selector & 7) != 7) return nullptr;
    size_t index = selector >> 3;
    if (index < kFirstIndex || index >= kSelectors) return nullptr;
    auto& slot = Table()[index];
    return slot ? &slot : nullptr;
}

} // namespace

UINT NewSelector(uint32_t base, uint32_t limit) {
    auto& table = Table();
    for (size_t index = kFirstIndex; index < kSelectors; ++index) {
        if (table[index]) continue;
        table[index] = Descriptor{base, limit};
        return static_cast<UINT>(index << 3 | 7);
    }
    return 0;
}

bool IsSelector(UINT selector) {
    return Find(selector) != nullptr;
}

uint8_t* SelectorBytes(UINT selector, uint32_t offset, size_t length) {
    auto* slot = Find(selector);
    if (slot == nullptr) return nullptr;
    const Descriptor& d = **slot;
    // The limit is the last offset that may be reached, as a descriptor holds it.
    if (uint64_t{offset} + (length > 0 ? length - 1 : 0) > d.limit) return nullptr;
    return ConventionalBytes(d.base + offset, length);
}

} // namespace win16::kernel

using namespace win16::kernel;

UINT WINAPI AllocSelector(UINT selector) {
    Descriptor model;
    if (auto* slot = Find(selector)) model = **slot;
    return NewSelector(model.base, model.limit);
}

UINT WINAPI FreeSelector(UINT selector) {
    auto* slot = Find(selector);
    if (slot == nullptr) return selector;
    slot->reset();
    return 0;
}

UINT WINAPI SetSelectorBase(UINT selector, DWORD base) {
    auto* slot = Find(selector);
    if (slot == nullptr || base >= kConventionalBytes) return 0;
    (*slot)->base = base;
    return selector;
}

DWORD WINAPI GetSelectorBase(UINT selector) {
    auto* slot = Find(selector);
    return slot != nullptr ? (*slot)->base : 0;
}

UINT WINAPI SetSelectorLimit(UINT selector, DWORD limit) {
    auto* slot = Find(selector);
    if (slot == nullptr) return 1;
    (*slot)->limit = limit;
    return 0;
}

DWORD WINAPI GetSelectorLimit(UINT selector) {
    auto* slot = Find(selector);
    return slot != nullptr ? (*slot)->limit : 0;
}

void* MK_FP(unsigned selector, unsigned offset) {
    if (selector == kLentPointerSegment) return ResolveFarPointer(MAKELONG(offset, selector));
    return SelectorBytes(static_cast<UINT>(selector), offset & 0xFFFF, 0);
}

unsigned FP_SEG(const void* pointer) {
    return pointer != nullptr ? HIWORD(MakeFarPointer(pointer)) : 0;
}

unsigned FP_OFF(const void* pointer) {
    return pointer != nullptr ? LOWORD(MakeFarPointer(pointer)) : 0;
}
