// Small .BMP and .ICO files made by the tests themselves: pictures given as pixels (0x00RRGGBB)
// are written in the layout Windows writes, with a colour table of the picture's own colours
// for the indexed depths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dib_files {

// `pixels` must hold width * height values, as At does no range check. With a width of 5, At(2, 1)
// reads pixels[7].
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row-major, top row first
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Appends the low 16 bits, lowest byte first, and drops the rest: 0x1234 becomes 34 12.
inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, which keeps the four bytes little-endian: 0x11223344 becomes 44 33 22
// 11.
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The colour table and rows of pixels of a DIB (no header), bottom-up unless `topDown`.
struct DibBody {
    // Colours in the order in which they first appear; a pixel's value in `bits` is its index
    // here. It stays empty for depths above 8.
    std::vector<uint32_t> table;
    std::string bits;
};

// Builds the colour table first, since each indexed pixel is then written as its position in it.
// Above 8 bits the depth must be 24 or 32, because three colour bytes are stored for each pixel.
inline DibBody Body(const Picture& picture, int bits, bool topDown, uint8_t alpha = 0) {
    DibBody body;
    if (bits <= 8) {
        for (uint32_t p : picture.pixels)
            if (std::find(body.table.begin(), body.table.end(), p) == body.table.end())
                body.table.push_back(p);
        // A larger index would spill into the neighbouring pixel's bits: at 4 bits, 16 colours fit
        // and a 17th throws.
        if (body.table.size() > (1u << bits)) throw std::invalid_argument("too many colours");
    }
    // Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits; (120 + 31) /
    // 32 is 4, so the row takes 16 bytes, of which 15 are used.
    size_t stride = ((static_cast<size_t>(picture.width) * bits + 31) / 32) * 4;
    for (int row = 0; row < picture.height; ++row) {
        // Bottom-up files store the last row first: for a height of 3 the rows are taken as 2, 1,
        // 0.
        int y = topDown ? row : picture.height - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.At(x, y);
            if (bits <= 8) {
                auto index = static_cast<unsigned>(
                    std::find(body.table.begin(), body.table.end(), p) - body.table.begin());
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is
                // shifted by 4 and x = 1 by 0, so both share byte 0, and the OR keeps the one
                // written before.
                int bit = x * bits;
                line[bit / 8] = static_cast<char>(static_cast<unsigned char>(line[bit / 8]) |
                                                  (index << (8 - bits - bit % 8)));
            } else {
                size_t at = static_cast<size_t>(x) * (bits / 8);
                // DIB pixels are stored blue, green, red, so 0x00RRGGBB goes out from its lowest
                // byte.
                line[at] = static_cast<char>(p & 0xFF);
                line[at + 1] = static_cast<char>((p >> 8) & 0xFF);
                line[at + 2] = static_cast<char>((p >> 16) & 0xFF);
                // A 24-bit pixel has no fourth byte; writing one would overwrite the blue of the
                // next pixel.
                if (bits == 32) line[at + 3] = static_cast<char>(alpha);
            }
        }
        body.bits += line;
    }
    return body;
}

// Writes the 40-byte BITMAPINFOHEADER. A negative height, which marks top-down rows, passes
// through the cast as its two's complement. The image size may stay 0 because the bits are
// uncompressed.
inline std::string InfoHeader(int width, int height, int bits, size_t colors) {
    std::string h;
    Put32(h, 40);
    Put32(h, static_cast<uint32_t>(width));
    Put32(h, static_cast<uint32_t>(height));
    Put16(h, 1);
    Put16(h, static_cast<uint32_t>(bits));
    Put32(h, 0); // BI_RGB
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, static_cast<uint32_t>(colors));
    Put32(h, 0);
    return h;
}

// Writes the entries blue first: three bytes each for the old core header, four with a zero filler
// for the info header.
inline std::string Table(const std::vector<uint32_t>& table, bool triples) {
    std::string out;
    for (uint32_t c : table) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>((c >> 16) & 0xFF);
        if (!triples) out += '\0';
    }
    return out;
}

// A .BMP file; `core` writes the 12-byte BITMAPCOREHEADER of the first Windows versions.
inline std::string BmpFile(const Picture& picture, int bits, bool topDown = false,
                           bool core = false) {
    DibBody body = Body(picture, bits, topDown);
    std::string info;
    if (core) {
        Put32(info, 12);
        Put16(info, static_cast<uint32_t>(picture.width));
        Put16(info, static_cast<uint32_t>(picture.height));
        Put16(info, 1);
        Put16(info, static_cast<uint32_t>(bits));
        // The core header has no field for the number of colours, so a reader expects the full
        // table: 256 entries at 8 bits. The padding goes at the end and leaves the pixel indices
        // valid.
        if (bits <= 8) body.table.resize(size_t{1} << bits, 0);
    } else {
        // The row order travels in the sign of the height. The core header above has no such sign,
        // so `core` and `topDown` are not meant to be combined.
        info = InfoHeader(picture.width, topDown ? -picture.height : picture.height, bits,
                          body.table.size());
    }
    std::string table = Table(body.table, core);
    std::string file = "BM";
    // The bits begin after the 14-byte file header, the info header and the table. A 24-bit file
    // has no table, so they start at 14 + 40 = 54.
    uint32_t offset = static_cast<uint32_t>(14 + info.size() + table.size());
    Put32(file, static_cast<uint32_t>(offset + body.bits.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + table + body.bits;
}

// One image of an icon file: its colours and where it is transparent.
struct IconPicture {
    Picture color;
    // Needs one flag for each pixel of `color`; IconImageData reads it by the same index.
    std::vector<bool> transparent; // row-major like the pixels
    int bits = 4;
    uint8_t alpha = 0; // the alpha byte of every pixel of a 32-bit image
};

// Builds one image as icon files hold it: header, colour table, colour rows, then a mask of one
// bit a pixel. Both sets of rows are bottom-up, and a set mask bit means transparent.
inline std::string IconImageData(const IconPicture& icon) {
    const Picture& p = icon.color;
    DibBody body = Body(p, icon.bits, false, icon.alpha);
    std::string mask;
    // Mask rows are padded to 4 bytes as well, so widths of 16 and 32 both take 4 bytes.
    size_t stride = ((static_cast<size_t>(p.width) + 31) / 32) * 4;
    for (int row = p.height - 1; row >= 0; --row) {
        std::string line(stride, '\0');
        for (int x = 0; x < p.width; ++x)
            if (icon.transparent[static_cast<size_t>(row) * p.width + x])
                line[x / 8] =
                    static_cast<char>(static_cast<unsigned char>(line[x / 8]) | (0x80 >> (x % 8)));
        mask += line;
    }
    // The header counts the colour rows and the mask rows together, so a 32-pixel image states a
    // height of 64.
    return InfoHeader(p.width, p.height * 2, icon.bits, body.table.size()) +
           Table(body.table, false) + body.bits + mask;
}

// An .ICO file (type 1) or .CUR file (type 2, `hotspots` in the planes and bit-count fields).
inline std::string IconFile(const std::vector<IconPicture>& images, int type = 1,
                            std::vector<std::pair<int, int>> hotspots = {}) {
    std::string file;
    Put16(file, 0);
    Put16(file, static_cast<uint32_t>(type));
    Put16(file, static_cast<uint32_t>(images.size()));
    std::string data;
    // The images follow the 6-byte header and one 16-byte entry for each of them; with four images
    // the first starts at 70.
    size_t offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        std::string image = IconImageData(images[i]);
        // The size fields are single bytes. A side of 256 becomes 0, which is how the format
        // writes 256.
        file += static_cast<char>(images[i].color.width & 0xFF);
        file += static_cast<char>(images[i].color.height & 0xFF);
        // The colour count is a byte too: 2 for 1 bit, 16 for 4 bits, and 0 for deeper images,
        // whose count would not fit.
        file += static_cast<char>(images[i].bits <= 4 ? 1 << images[i].bits : 0);
        file += '\0';
        // A cursor image without a hotspot of its own falls back to the planes and bit count that
        // icons use.
        if (type == 2 && i < hotspots.size()) {
            Put16(file, static_cast<uint32_t>(hotspots[i].first));
            Put16(file, static_cast<uint32_t>(hotspots[i].second));
        } else {
            Put16(file, 1);
            Put16(file, static_cast<uint32_t>(images[i].bits));
        }
        Put32(file, static_cast<uint32_t>(image.size()));
        // Computed before the image is appended, so data.size() is still the place where this
        // image begins.
        Put32(file, static_cast<uint32_t>(offset + data.size()));
        data += image;
    }
    return file + data;
}

// A square icon image: a frame of `edge` around a `fill` centre, with its four corner pixels
// transparent.
inline IconPicture FramedIcon(int side, uint32_t edge, uint32_t fill, int bits = 4) {
    IconPicture icon;
    icon.bits = bits;
    icon.color = {side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, fill)};
    icon.transparent.assign(static_cast<size_t>(side) * side, false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (x == 0 || y == 0 || x == side - 1 || y == side - 1)
                icon.color.pixels[static_cast<size_t>(y) * side + x] = edge;
    // Indices of the four corners in row-major order: for a side of 32 they are 0, 31, 992 and
    // 1023.
    for (int corner : {0, side - 1, side * (side - 1), side * side - 1}) {
        icon.transparent[static_cast<size_t>(corner)] = true;
        // Black under the mask uses up a colour of the table. A 1-bit icon therefore has to use
        // black for its edge or its fill, or Body finds three colours and throws.
        icon.color.pixels[static_cast<size_t>(corner)] = 0;
    }
    return icon;
}

} // namespace dib_files
