// Surfaces: resizing keeps the pixels that both sizes share, and WritePng writes an RGB PNG of
// the surface's size or reports the file it cannot write.
#include <gtest/gtest.h>

#include "gdi/surface.h"
#include "support/test_support.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Joins four bytes, most significant first, as PNG stores its numbers. Each goes through uint8_t
// because a signed char from 0x80 up would smear its sign over the higher bits. The caller makes
// sure that at + 3 is inside the string.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
}

TEST(GdiSurface, ResizeKeepsTheOverlappingPixels) {
    win16::gdi::Surface surface(3, 2, 0x00000001);
    // Both sizes change below, so copying the pixels as one unbroken run would move this one.
    surface.At(2, 1) = 0x00000002;
    surface.Resize(4, 3, 0x00000009);
    ASSERT_EQ(surface.pixels.size(), 12u);
    EXPECT_EQ(surface.At(0, 0), 0x00000001u);
    EXPECT_EQ(surface.At(2, 1), 0x00000002u);
    EXPECT_EQ(surface.At(3, 0), 0x00000009u);
    EXPECT_EQ(surface.At(0, 2), 0x00000009u);
    surface.Resize(2, 1);
    EXPECT_EQ(surface.pixels, std::vector<uint32_t>({1, 1}));
}

TEST(GdiSurface, WritePngWritesAnRgbPngOfTheSurfacesSize) {
    testing_support::TempDir dir;
    // 300 is 0x012C and needs two bytes, so the width check also catches a wrong byte order.
    win16::gdi::Surface surface(300, 7, 0x00123456);
    auto file = dir.path() / "shot.png";
    ASSERT_TRUE(win16::gdi::WritePng(surface, file));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 8 bytes of signature and 25 of IHDR chunk make 33; stopping here keeps the fixed offsets
    // below in range.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(bytes, 16), 300u);
    EXPECT_EQ(BigEndian(bytes, 20), 7u);
    EXPECT_EQ(uint8_t(bytes[24]), 8); // bits a channel
    EXPECT_EQ(uint8_t(bytes[25]), 2); // RGB

    EXPECT_FALSE(win16::gdi::WritePng(surface, dir.path() / "no" / "such" / "folder.png"));
    // The folder exists this time, so the refusal comes from the default-constructed surface.
    EXPECT_FALSE(win16::gdi::WritePng(win16::gdi::Surface{}, dir.path() / "empty.png"));
}

} // namespace
