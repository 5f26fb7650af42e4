// The one way the kernel hands text to a caller's fixed buffer: cut to the buffer's capacity,
// always terminated, never written past its end.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace win16::kernel {

// Copies at most size - 1 characters of the text into the buffer and terminates it. A size of 0
// or less (or a null buffer) writes nothing. Answers the number of characters copied.
inline int CopyCut(char* buffer, int size, std::string_view text) {
    if (buffer == nullptr || size <= 0) return 0;
    size_t count = std::min(text.size(), static_cast<size_t>(size) - 1);
    if (count > 0) std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

} // namespace win16::kernel
