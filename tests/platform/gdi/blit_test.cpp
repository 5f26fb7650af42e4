// PatBlt, BitBlt and StretchBlt on memory bitmaps: raster operations pixel by pixel, stretching
// that fills exactly its rectangle, mirroring, the colour rules between monochrome and colour,
// and clipping at a bitmap's edges.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/gdi/canvas.h"

using gdi_tests::Canvas;

namespace {

// Runs block transfers between small memory canvases and reads the pixels back to compare them
// with colours worked out by hand. Each test builds its own canvases, which start white unless
// given a fill, so untouched pixels can be told from written ones. Where a test selects its own
// brush or bitmap, it puts the old object back before deleting the new one.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(GdiBlit, StretchFromOnePixelFillsExactlyTheRectangle) {
    Canvas source(1, 1, RGB(200, 30, 40));
    Canvas dest(16, 10);
    ASSERT_TRUE(StretchBlt(dest.dc, 3, 2, 10, 5, source.dc, 0, 0, 1, 1, SRCCOPY));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            // The right and bottom edges are exclusive: width 10 from x 3 covers columns 3 to 12,
            // height 5 from y 2 covers rows 2 to 6. Checking the whole canvas also catches pixels
            // written outside.
            bool inside = x >= 3 && x < 13 && y >= 2 && y < 7;
            EXPECT_EQ(dest.At(x, y), inside ? RGB(200, 30, 40) : kWhite) << x << "," << y;
        }
}

TEST(GdiBlit, StretchPicksNearestPixelsAndMirrorsOnNegativeSizes) {
    Canvas source(4, 1);
    const COLORREF colors[4] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)};
    for (int x = 0; x < 4; ++x) SetPixel(source.dc, x, 0, colors[x]);

    Canvas doubled(8, 1);
    StretchBlt(doubled.dc, 0, 0, 8, 1, source.dc, 0, 0, 4, 1, SRCCOPY);
    // Each source pixel covers two columns, so columns 0 and 1 show colors[0] and columns 6 and 7
    // show colors[3].
    for (int x = 0; x < 8; ++x) EXPECT_EQ(doubled.At(x, 0), colors[x / 2]) << x;

    // A negative destination width covers the same pixels, left of x, mirrored.
    Canvas mirrored(8, 1);
    // Starting at x 8 with width -8 covers columns 0 to 7. Column 0 then shows colors[3] and
    // column 7 shows colors[0].
    StretchBlt(mirrored.dc, 8, 0, -8, 1, source.dc, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(mirrored.At(x, 0), colors[3 - x / 2]) << x;

    Canvas halved(2, 1);
    StretchBlt(halved.dc, 0, 0, 2, 1, source.dc, 0, 0, 4, 1, SRCCOPY);
    // Shrinking picks a pixel and does not blend: of reds 10, 20, 30 and 40, the second of each
    // pair remains, giving 20 and 40, not the averages 15 and 35.
    EXPECT_EQ(halved.At(0, 0), colors[1]);
    EXPECT_EQ(halved.At(1, 0), colors[3]);
}

TEST(GdiBlit, RasterOperationsCombineSourcePatternAndDestination) {
    const COLORREF s = RGB(0xF0, 0x0F, 0x33), d = RGB(0xCC, 0xAA, 0x55), p = RGB(0x12, 0x34, 0x56);
    // The mask clears the top byte that ~ would set, because an RGB colour read back has zero
    // there.
    auto inv = [](COLORREF c) { return ~c & 0x00FFFFFF; };
    struct Case {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, s},        {SRCPAINT, s | d},        {SRCAND, s & d},
        {SRCINVERT, s ^ d},  {NOTSRCCOPY, inv(s)},     {DSTINVERT, inv(d)},
        {PATCOPY, p},        {PATINVERT, p ^ d},       {BLACKNESS, kBlack},
        {WHITENESS, kWhite}, {0x00BB0226, inv(s) | d}, // MERGEPAINT
    };
    Canvas source(1, 1, s);
    for (const Case& c : cases) {
        // A fresh destination for each case, or the result of one operation would become the next
        // one's input.
        Canvas dest(1, 1, d);
        HBRUSH brush = CreateSolidBrush(p);
        HGDIOBJ old = SelectObject(dest.dc, brush);
        EXPECT_TRUE(BitBlt(dest.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop));
        EXPECT_EQ(dest.At(0, 0), c.expected) << std::hex << c.rop;
        // The brush must be out of the DC before it is deleted.
        SelectObject(dest.dc, old);
        DeleteObject(brush);
    }
}

TEST(GdiBlit, PatBltTakesOnlyOperationsWithoutSource) {
    Canvas dest(4, 4, RGB(0, 0, 255));
    EXPECT_TRUE(PatBlt(dest.dc, 1, 1, 2, 2, DSTINVERT));
    EXPECT_EQ(dest.At(1, 1), RGB(255, 255, 0));
    EXPECT_EQ(dest.At(2, 2), RGB(255, 255, 0));
    EXPECT_EQ(dest.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dest.At(3, 3), RGB(0, 0, 255));
    // Negative sizes go from the corner the other way.
    EXPECT_TRUE(PatBlt(dest.dc, 4, 4, -1, -1, BLACKNESS));
    // One pixel back from corner (4, 4) is (3, 3), the last pixel of the canvas.
    EXPECT_EQ(dest.At(3, 3), kBlack);
    // SRCCOPY needs a source, which PatBlt does not have, so the call must fail.
    EXPECT_FALSE(PatBlt(dest.dc, 0, 0, 1, 1, SRCCOPY));
}

TEST(GdiBlit, MonochromeToColourUsesTextAndBackgroundColours) {
    // Row 0: black (0) then white (1), padded to a word.
    const BYTE bits[2] = {0x40, 0x00};
    // The highest bit is the leftmost pixel, so 0x40, binary 01000000, gives 0 and then 1.
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas dest(2, 1);
    // The colours are set on the destination DC: 0 bits take its text colour and 1 bits its
    // background colour.
    SetTextColor(dest.dc, RGB(200, 0, 0));
    SetBkColor(dest.dc, RGB(0, 0, 200));
    BitBlt(dest.dc, 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(dest.At(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(dest.At(1, 0), RGB(0, 0, 200));
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiBlit, ColourToMonochromeMakesTheSourceBackgroundWhite) {
    Canvas source(3, 1, RGB(10, 20, 30));
    SetPixel(source.dc, 1, 0, RGB(255, 255, 255));
    SetPixel(source.dc, 2, 0, RGB(250, 250, 250));
    // Here the source DC's background colour decides. The match is exact, and every other colour
    // turns black, even white and the near-white pixel.
    SetBkColor(source.dc, RGB(10, 20, 30));
    HDC monoDc = CreateCompatibleDC(0);
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 3, 1); // monochrome, like the DC's 1x1 bitmap
    HGDIOBJ old = SelectObject(monoDc, mono);
    BitBlt(monoDc, 0, 0, 3, 1, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);
    EXPECT_EQ(GetPixel(monoDc, 2, 0), kBlack);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiBlit, TransfersAreClippedToTheBitmaps) {
    Canvas source(8, 8, RGB(1, 2, 3));
    Canvas dest(8, 8);
    // Half outside the destination on every side, and reading beyond the source.
    EXPECT_TRUE(BitBlt(dest.dc, -4, -4, 16, 16, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dest.At(0, 0), RGB(1, 2, 3)); // from the source's (4, 4)
    EXPECT_EQ(dest.At(3, 3), RGB(1, 2, 3));
    EXPECT_EQ(dest.At(4, 4), kWhite); // its source, (8, 8), lies outside the source bitmap
    // Only destination pixels 0 to 3 each way have a source pixel, 4 to 7, so 4 x 4 are copied.
    EXPECT_EQ(dest.Count(RGB(1, 2, 3)), 16);
    EXPECT_TRUE(StretchBlt(dest.dc, -100, -100, 1000, 1000, source.dc, 0, 0, 8, 8, SRCCOPY));
    // Each source pixel is stretched to 125 x 125, and the visible part still fills all 8 x 8
    // pixels.
    EXPECT_EQ(dest.Count(RGB(1, 2, 3)), 64);
    EXPECT_TRUE(PatBlt(dest.dc, 6, 6, 30000, 30000, BLACKNESS));
    // From (6, 6) only columns and rows 6 and 7 are left, so 2 x 2 pixels turn black.
    EXPECT_EQ(dest.Count(kBlack), 4);
}

TEST(GdiBlit, OverlappingCopyOnOneBitmapReadsTheOldPixels) {
    Canvas canvas(4, 1);
    for (int x = 0; x < 4; ++x) SetPixel(canvas.dc, x, 0, RGB(x, 0, 0));
    // Columns 0 to 2 move one to the right. Copying in place from left to right would spread
    // column 0 over the whole row, leaving red 0 everywhere instead of 0, 1, 2.
    BitBlt(canvas.dc, 1, 0, 3, 1, canvas.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(2, 0), RGB(1, 0, 0));
    EXPECT_EQ(canvas.At(3, 0), RGB(2, 0, 0));
}

} // namespace
