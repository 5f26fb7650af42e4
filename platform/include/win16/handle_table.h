// HandleTable: 16-bit handles for objects the layer owns, as Win16 hands them out. A handle is
// an index into the table plus a base that keeps every valid handle above 32, so that none can be
// mistaken for a LoadLibrary error value or for null. Freed slots are reused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace win16 {

template <typename T> class HandleTable {
  public:
    static constexpr uint16_t kBase = 0x40;

    // Stores the object and answers its handle, or 0 when the table is full.
    uint16_t Add(std::unique_ptr<T> object) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = std::move(object);
                return static_cast<uint16_t>(kBase + i * 2);
            }
        }
        if (kBase + slots_.size() * 2 > 0xFFFE) return 0;
        slots_.push_back(std::move(object));
        return static_cast<uint16_t>(kBase + (slots_.size() - 1) * 2);
    }

    // The object behind a handle, or null for a handle that is not (or no longer) valid.
    T* Get(uint16_t handle) const {
        if (handle < kBase || (handle - kBase) % 2 != 0) return nullptr;
        size_t index = (handle - kBase) / 2;
        return index < slots_.size() ? slots_[index].get() : nullptr;
    }

    // Removes the object; false for an invalid handle.
    bool Remove(uint16_t handle) {
        if (Get(handle) == nullptr) return false;
        slots_[(handle - kBase) / 2].reset();
        return true;
    }

  private:
    std::vector<std::unique_ptr<T>> slots_;
};

} // namespace win16
