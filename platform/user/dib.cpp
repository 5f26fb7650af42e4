// Reading device-independent bitmaps: .BMP files and the images of icon and cursor files.
//
// A DIB is a header (BITMAPINFOHEADER, 40 bytes or a later one that begins like it, or the
// 12-byte BITMAPCOREHEADER of the first Windows versions), a colour table for 1, 4 and 8 bits a
// pixel, and rows of pixels padded to four bytes, bottom-up unless the height is negative. Every
// read goes through a cursor that knows where the data ends.
#include "user/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win16::user {
namespace {

constexpr uint32_t kBiRgb = 0;

uint16_t Word(FileBytes data, size_t at) {
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}
uint32_t Dword(FileBytes data, size_t at) {
    return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
           (static_cast<uint32_t>(data[at + 2]) << 16) |
           (static_cast<uint32_t>(data[at + 3]) << 24);
}
bool Fits(FileBytes data, uint64_t at, uint64_t bytes) {
    return at <= data.size() && bytes <= data.size() - at;
}

struct DibHeader {
    int width = 0;
    int height = 0; // as stored: negative for top-down rows
    int bitCount = 0;
    size_t headerSize = 0;
    size_t colorEntries = 0; // entries of the colour table that follows the header
    size_t entrySize = 4;    // RGBQUAD, or RGBTRIPLE after a core header
};

std::optional<DibHeader> ReadDibHeader(FileBytes data) {
    if (!Fits(data, 0, 4)) return std::nullopt;
    DibHeader header;
    header.headerSize = Dword(data, 0);
    uint32_t colorsUsed = 0;
    if (header.headerSize == 12) {
        if (!Fits(data, 0, 12)) return std::nullopt;
        header.width = Word(data, 4);
        header.height = Word(data, 6);
        if (Word(data, 8) != 1) return std::nullopt;
        header.bitCount = Word(data, 10);
        header.entrySize = 3;
    } else {
        if (header.headerSize < 40 || !Fits(data, 0, header.headerSize)) return std::nullopt;
        header.width = static_cast<int32_t>(Dword(data, 4));
        header.height = static_cast<int32_t>(Dword(data, 8));
        if (Word(data, 12) != 1) return std::nullopt;
        header.bitCount = Word(data, 14);
        if (Dword(data, 16) != kBiRgb) return std::nullopt;
        colorsUsed = Dword(data, 32);
    }
    switch (header.bitCount) {
    case 1:
    case 4:
    case 8: {
        size_t full = size_t{1} << header.bitCount;
        header.colorEntries = colorsUsed == 0 ? full : colorsUsed;
        break;
    }
    case 24:
    case 32: header.colorEntries = colorsUsed; break;
    default: return std::nullopt;
    }
    if (header.colorEntries > 256) return std::nullopt;
    if (header.width <= 0 || header.width > kMaxDibSide || header.height == 0 ||
        std::abs(header.height) > kMaxDibSide)
        return std::nullopt;
    return header;
}

// The colour table as pixels (0x00RRGGBB). Pixel values past its end read as black.
std::optional<std::vector<uint32_t>> ReadColorTable(FileBytes data, const DibHeader& header) {
    size_t at = header.headerSize;
    if (!Fits(data, at, uint64_t{header.colorEntries} * header.entrySize)) return std::nullopt;
    std::vector<uint32_t> table;
    if (header.bitCount > 8) return table;
    table.resize(size_t{1} << header.bitCount, 0);
    size_t count = std::min(header.colorEntries, table.size());
    for (size_t i = 0; i < count; ++i) {
        size_t e = at + i * header.entrySize;
        table[i] = (uint32_t{data[e + 2]} << 16) | (uint32_t{data[e + 1]} << 8) | data[e];
    }
    return table;
}

size_t RowBytes(int width, int bitCount) {
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// Decodes `rows` rows of pixels starting at `at`; `alpha`, when given, receives the alpha bytes
// of a 32-bit image.
std::optional<gdi::Surface> ReadPixels(FileBytes data, size_t at, int width, int rows, bool topDown,
                                       int bitCount, const std::vector<uint32_t>& table,
                                       std::vector<uint8_t>* alpha = nullptr) {
    if (int64_t{width} * rows > kMaxDibPixels) return std::nullopt;
    size_t stride = RowBytes(width, bitCount);
    if (!Fits(data, at, uint64_t{stride} * rows)) return std::nullopt;
    gdi::Surface surface(width, rows, 0);
    if (alpha != nullptr) alpha->assign(static_cast<size_t>(width) * rows, 0);
    for (int row = 0; row < rows; ++row) {
        int y = topDown ? row : rows - 1 - row;
        const uint8_t* bits = data.data() + at + stride * row;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bitCount) {
            case 1: pixel = table[(bits[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: pixel = table[(bits[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F]; break;
            case 8: pixel = table[bits[x]]; break;
            case 24: {
                const uint8_t* p = bits + x * 3;
                pixel = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                break;
            }
            case 32: {
                const uint8_t* p = bits + x * 4;
                pixel = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                if (alpha != nullptr) (*alpha)[static_cast<size_t>(y) * width + x] = p[3];
                break;
            }
            }
            surface.At(x, y) = pixel;
        }
    }
    return surface;
}

bool IsPng(FileBytes data) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data.size() >= sizeof kSignature &&
           std::memcmp(data.data(), kSignature, sizeof kSignature) == 0;
}

} // namespace

std::optional<gdi::Surface> ReadBmpFile(FileBytes file) {
    if (!Fits(file, 0, 14) || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    uint32_t bitsOffset = Dword(file, 10);
    FileBytes info = file.subspan(14);
    auto header = ReadDibHeader(info);
    if (!header) return std::nullopt;
    auto table = ReadColorTable(info, *header);
    if (!table) return std::nullopt;
    // The bits begin where the file header says; a writer that left the offset 0 put them right
    // after the colour table.
    uint64_t at = bitsOffset != 0
                      ? bitsOffset
                      : 14 + header->headerSize + header->colorEntries * header->entrySize;
    if (at > file.size()) return std::nullopt;
    bool topDown = header->height < 0;
    return ReadPixels(file, static_cast<size_t>(at), header->width, std::abs(header->height),
                      topDown, header->bitCount, *table);
}

std::optional<IconDirectory> ReadIconDirectory(FileBytes file) {
    if (!Fits(file, 0, 6) || Word(file, 0) != 0) return std::nullopt;
    uint16_t type = Word(file, 2);
    if (type != 1 && type != 2) return std::nullopt;
    IconDirectory directory;
    directory.kind = static_cast<IconFileKind>(type);
    uint16_t count = Word(file, 4);
    for (uint16_t i = 0; i < count; ++i) {
        size_t at = 6 + size_t{i} * 16;
        if (!Fits(file, at, 16)) break;
        IconDirectoryEntry entry;
        entry.width = file[at] == 0 ? 256 : file[at];
        entry.height = file[at + 1] == 0 ? 256 : file[at + 1];
        entry.colorCount = file[at + 2];
        entry.planes = Word(file, at + 4);
        entry.bitCount = Word(file, at + 6);
        entry.size = Dword(file, at + 8);
        entry.offset = Dword(file, at + 12);
        if (entry.offset >= file.size()) continue;
        directory.entries.push_back(entry);
    }
    return directory;
}

namespace {

// Where one image of an icon file lies, checked whole before a pixel is read: its DIB header,
// colour table and both bitmaps lie inside the image's bytes, and it is no larger than the
// readers make.
struct IconLayout {
    FileBytes data;
    DibHeader header;
    std::vector<uint32_t> table;
    int width = 0;
    int height = 0; // of the colour image, without the mask
    size_t colorAt = 0;
    size_t maskAt = 0;
};

std::optional<IconLayout> LayOutIconImage(FileBytes file, const IconDirectoryEntry& entry) {
    if (entry.offset >= file.size()) return std::nullopt;
    // A size that runs past the end of the file is cut there; the image must fit in what is left.
    FileBytes data = file.subspan(entry.offset);
    data = data.first(std::min<size_t>(data.size(), entry.size));
    if (IsPng(data)) return std::nullopt;
    auto header = ReadDibHeader(data);
    // The height of an icon's DIB counts the colour image and the mask below it.
    if (!header || header->headerSize == 12 || header->height <= 0 || header->height % 2 != 0)
        return std::nullopt;
    auto table = ReadColorTable(data, *header);
    if (!table) return std::nullopt;
    IconLayout layout{data, *header, std::move(*table), header->width, header->height / 2};
    if (int64_t{layout.width} * layout.height > kMaxDibPixels) return std::nullopt;
    layout.colorAt = header->headerSize + header->colorEntries * header->entrySize;
    uint64_t colorBytes = uint64_t{RowBytes(layout.width, header->bitCount)} * layout.height;
    if (!Fits(data, layout.colorAt, colorBytes)) return std::nullopt;
    layout.maskAt = layout.colorAt + static_cast<size_t>(colorBytes);
    if (!Fits(data, layout.maskAt, uint64_t{RowBytes(layout.width, 1)} * layout.height))
        return std::nullopt;
    return layout;
}

std::optional<IconImage> ReadLaidOutImage(const IconLayout& layout, IconFileKind kind,
                                          const IconDirectoryEntry& entry) {
    const DibHeader& header = layout.header;
    int width = layout.width, height = layout.height;
    std::vector<uint8_t> alpha;
    auto color = ReadPixels(layout.data, layout.colorAt, width, height, false, header.bitCount,
                            layout.table, header.bitCount == 32 ? &alpha : nullptr);
    if (!color) return std::nullopt;
    static const std::vector<uint32_t> kMaskTable = {0x000000, 0xFFFFFF};
    auto mask = ReadPixels(layout.data, layout.maskAt, width, height, false, 1, kMaskTable);
    if (!mask) return std::nullopt;

    // A 32-bit image says with its alpha bytes what is transparent, where it uses them at all.
    if (std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0; })) {
        for (size_t i = 0; i < alpha.size(); ++i) {
            if (alpha[i] < 0x80) {
                mask->pixels[i] = 0xFFFFFF;
                color->pixels[i] = 0;
            }
        }
    }
    IconImage image;
    image.color = std::move(*color);
    image.mask = std::move(*mask);
    image.bitCount = header.bitCount;
    if (kind == IconFileKind::Cursor)
        image.hotspot = POINT{static_cast<int16_t>(std::min<int>(entry.planes, width - 1)),
                              static_cast<int16_t>(std::min<int>(entry.bitCount, height - 1))};
    return image;
}

} // namespace

std::optional<IconImage> ReadIconImage(FileBytes file, IconFileKind kind,
                                       const IconDirectoryEntry& entry) {
    auto layout = LayOutIconImage(file, entry);
    if (!layout) return std::nullopt;
    return ReadLaidOutImage(*layout, kind, entry);
}

// The images are compared by their headers and only the chosen one is read: a directory may
// list thousands of entries, all pointing at one large image, and reading each would take a
// file of a few megabytes minutes.
std::optional<IconImage> ReadBestIconImage(FileBytes file, int preferredBits) {
    auto directory = ReadIconDirectory(file);
    if (!directory) return std::nullopt;
    const IconDirectoryEntry* best = nullptr;
    long bestScore = 0;
    for (const auto& entry : directory->entries) {
        auto layout = LayOutIconImage(file, entry);
        if (!layout) continue;
        long score = (std::abs(layout->width - 32) + std::abs(layout->height - 32)) * 100L +
                     std::abs(layout->header.bitCount - preferredBits);
        if (best == nullptr || score < bestScore) {
            best = &entry;
            bestScore = score;
        }
    }
    if (best == nullptr) return std::nullopt;
    return ReadIconImage(file, directory->kind, *best);
}

} // namespace win16::user
