// Conventional memory and the selectors over it, as the DOS interrupt services and the NetWare
// shell reach them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace win16::kernel {

// The first megabyte that real-mode addresses (segment × 16 + offset) reach.
constexpr uint32_t kConventionalBytes = 0x100000;
// The paragraph where blocks of GlobalDosAlloc begin and the one where they end (640 KB); what
// lies below is the system's own, where resident programs such as the NetWare shell keep their
// tables.
constexpr uint32_t kArenaFirstParagraph = 0x1000;
constexpr uint32_t kArenaEndParagraph = 0xA000;
// The segment of the paragraphs that the NetWare shell keeps for itself.
constexpr uint16_t kNetWareShellSegment = 0x0C00;

// The bytes at a linear address of conventional memory, or null when `length` bytes from there
// do not fit in it.
uint8_t* ConventionalBytes(uint32_t linear, size_t length);

// A new selector over conventional memory, or 0 when the table is full.
UINT NewSelector(uint32_t base, uint32_t limit);
// The bytes at selector:offset when `length` bytes from there are within its limit, else null.
uint8_t* SelectorBytes(UINT selector, uint32_t offset, size_t length);
// Whether a value names a selector of the table.
bool IsSelector(UINT selector);

// The segment that the lent values of host pointers carry (MakeFarPointer's high word).
constexpr uint16_t kLentPointerSegment = 0x5A00;

} // namespace win16::kernel
