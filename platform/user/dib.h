// Device-independent bitmaps as files carry them: .BMP files, and the images of .ICO and .CUR
// files (each a DIB of colours followed by a one-bit AND mask). The bytes come from outside the
// layer (files on disk, a module's resources), so every offset and size is checked against the
// data; what cannot be read is answered with nothing, never read past.
#pragma once

#include "gdi/surface.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace win16::user {

using FileBytes = std::span<const uint8_t>;

// The largest picture the readers make: Win16 coordinates are 16-bit, and a picture of more than
// 16 Mi pixels would cost more memory than any file of this system is worth.
constexpr int kMaxDibSide = 0x7FFF;
constexpr int64_t kMaxDibPixels = int64_t{1} << 24;

// A .BMP file: BITMAPFILEHEADER, then a BITMAPINFOHEADER (or a later header that begins like
// one, or the older BITMAPCOREHEADER), the colour table and uncompressed bits of 1, 4, 8, 24 or
// 32 bits a pixel, bottom-up or top-down.
std::optional<gdi::Surface> ReadBmpFile(FileBytes file);

// One image of an icon or cursor.
struct IconImage {
    gdi::Surface color; // the XOR bitmap
    gdi::Surface mask;  // the AND bitmap: 0xFFFFFF where the destination shows through, else 0
    int bitCount = 0;   // bits a pixel of the colour image
    POINT hotspot{};    // cursors only
};

enum class IconFileKind { Icon = 1, Cursor = 2 };

struct IconDirectoryEntry {
    int width = 0; // as the directory says (0 stands for 256)
    int height = 0;
    int colorCount = 0;
    uint16_t planes = 0;   // cursors: the hotspot's x
    uint16_t bitCount = 0; // cursors: the hotspot's y
    uint32_t size = 0;
    uint32_t offset = 0;
};

struct IconDirectory {
    IconFileKind kind = IconFileKind::Icon;
    std::vector<IconDirectoryEntry> entries; // those that lie inside the file
};

// The directory of an icon or cursor file (ICONDIR); nothing when the data does not begin like
// one. A directory may list no image at all.
std::optional<IconDirectory> ReadIconDirectory(FileBytes file);

// One image of the file. PNG-compressed images are refused.
std::optional<IconImage> ReadIconImage(FileBytes file, IconFileKind kind,
                                       const IconDirectoryEntry& entry);

// The image that suits the display best: the one nearest 32 x 32 pixels, and among those the
// one whose bits a pixel are nearest `preferredBits` (4 for a 16-colour display, 8 for 256
// colours); the first of equals. Nothing when no image can be read.
std::optional<IconImage> ReadBestIconImage(FileBytes file, int preferredBits);

} // namespace win16::user
