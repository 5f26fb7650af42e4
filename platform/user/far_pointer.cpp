// Far pointers in 32-bit values: the layer lends each host pointer that travels in an lParam or
// a LONG a 32-bit value, as Win16 packs a selector and an offset into one. The values come from a
// ring of 65536 slots; the same pointer keeps its value while its slot is not reused, and the
// slot used longest ago is reused first.
#include <windows.h>

#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kSlots = 0x10000;
// Values carry a tag in the high word so that a far pointer is never a small number, which a
// message's lParam often is (0, a character, a point).
constexpr uint32_t kTag = 0x5A000000;

struct FarPointerState {
    // Grows as values are first lent, up to kSlots, and is a ring from then on: a program that
    // lends few pointers keeps a small table.
    std::vector<const void*> slots;
    std::unordered_map<const void*, uint32_t> values;
    uint32_t next = 0;
};

FarPointerState& State() {
    static FarPointerState state;
    return state;
}

} // namespace

LPARAM WINAPI MakeFarPointer(const void FAR* pointer) {
    if (pointer == nullptr) return 0;
    auto& state = State();
    if (auto found = state.values.find(pointer); found != state.values.end())
        return static_cast<LPARAM>(kTag | found->second);
    uint32_t slot = state.next;
    state.next = (state.next + 1) % kSlots;
    if (slot == state.slots.size()) {
        state.slots.push_back(pointer);
    } else {
        if (const void* old = state.slots[slot]; old != nullptr) state.values.erase(old);
        state.slots[slot] = pointer;
    }
    state.values[pointer] = slot;
    return static_cast<LPARAM>(kTag | slot);
}

void FAR* WINAPI ResolveFarPointer(LPARAM value) {
    auto bits = static_cast<uint32_t>(value);
    if ((bits & 0xFF000000) != kTag || (bits & 0x00FF0000) != 0) return nullptr;
    const auto& slots = State().slots;
    uint32_t slot = bits & 0xFFFF;
    return slot < slots.size() ? const_cast<void*>(slots[slot]) : nullptr;
}
