// GDI objects and device contexts: stock objects, selection and deletion, the memory DC's first
// bitmap, bitmaps and their bits, SaveDC and RestoreDC, the device's capabilities and the mapping
// of logical coordinates.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/gdi/canvas.h"

#include <cstring>

using gdi_tests::Canvas;

namespace {

// These tests cover how long GDI handles live and what state a device context carries. An object
// selected into a DC, or held by a state from SaveDC, cannot be deleted, so the tests put the
// previous object back or delete the DC before they free their own brushes, pens and bitmaps.
// SelectObject serves as a probe as well, because it returns what was selected until then. Refused
// calls are recognised by their result, 0 for a handle and FALSE for a deletion or a restore.
TEST(GdiObjects, StockObjectsSurviveDeletion) {
    for (int i :
         {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, ANSI_VAR_FONT}) {
        HGDIOBJ stock = GetStockObject(i);
        ASSERT_NE(stock, 0) << i;
        // Deleting a stock object reports success yet changes nothing: the same handle comes back
        // afterwards and can still be queried.
        EXPECT_TRUE(DeleteObject(stock)) << i;
        EXPECT_EQ(GetStockObject(i), stock);
        // With a null buffer GetObject returns the size the object's description needs, so a
        // positive result shows that the handle is alive.
        EXPECT_GT(GetObject(stock, 0, nullptr), 0) << i;
    }
    LOGBRUSH brush{};
    EXPECT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof brush, &brush), int(sizeof brush));
    EXPECT_EQ(brush.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(GetStockObject(99), 0);
}

TEST(GdiObjects, SelectedObjectsCannotBeDeletedUntilDeselected) {
    Canvas canvas(2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ previous = SelectObject(canvas.dc, brush);
    // A new DC starts with the stock white brush, and SelectObject hands back that very handle.
    EXPECT_EQ(previous, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(brush));
    LOGBRUSH logical{};
    EXPECT_EQ(GetObject(brush, sizeof logical, &logical), int(sizeof logical)); // still there
    EXPECT_EQ(SelectObject(canvas.dc, previous), brush);
    EXPECT_TRUE(DeleteObject(brush));
    // The successful deletion ended the handle, so both a second deletion and a selection are
    // refused.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(canvas.dc, brush), 0);

    // A state kept by SaveDC holds its objects too.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(5, 5, 5));
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    int saved = SaveDC(canvas.dc);
    // From here only the saved state refers to the pen. RestoreDC makes it current again, which is
    // why the next selection returns it and the last deletion succeeds.
    SelectObject(canvas.dc, oldPen);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_TRUE(RestoreDC(canvas.dc, saved));
    EXPECT_EQ(SelectObject(canvas.dc, oldPen), pen);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiObjects, MemoryDcsStartWithAOnePixelMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP mine = CreateBitmap(3, 3, 1, 1, nullptr);
    // Selecting another bitmap is how the test gets hold of the one the DC was created with.
    HGDIOBJ first = SelectObject(dc, mine);
    BITMAP info{};
    ASSERT_EQ(GetObject(first, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // A bitmap goes into one DC at a time, and never into a DC of the display.
    HDC other = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(other, mine), 0);
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // `first` was displaced by `mine` and is in no DC now, so this refusal comes from the display
    // DC alone.
    EXPECT_EQ(SelectObject(display, first), 0);
    // Putting `first` back releases `mine`, and the selection refused above now works.
    SelectObject(dc, first);
    EXPECT_NE(SelectObject(other, mine), 0);
    // `mine` is still selected here; deleting the DC releases it, so it can be deleted at the end.
    DeleteDC(other);
    DeleteDC(dc);
    DeleteDC(display);
    EXPECT_TRUE(DeleteObject(mine));
}

TEST(GdiObjects, CompatibleBitmapsFollowTheDc) {
    HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HDC memory = CreateCompatibleDC(display);
    BITMAP info{};
    // The memory DC was made from the display but still holds its one-pixel monochrome bitmap, and
    // that bitmap decides the format.
    HBITMAP mono = CreateCompatibleBitmap(memory, 5, 4);
    GetObject(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Five pixels fit in one byte, and rows are padded to a multiple of two bytes.
    EXPECT_EQ(info.bmWidthBytes, 2);
    HBITMAP color = CreateCompatibleBitmap(display, 5, 4);
    GetObject(color, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, GetDeviceCaps(display, BITSPIXEL));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 4);
    // With the colour bitmap selected the memory DC makes colour bitmaps.
    HGDIOBJ old = SelectObject(memory, color);
    HBITMAP second = CreateCompatibleBitmap(memory, 2, 2);
    GetObject(second, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, GetDeviceCaps(display, BITSPIXEL));
    EXPECT_EQ(CreateCompatibleBitmap(memory, -1, 2), 0);
    // `color` must leave the DC before the loop can delete it; `second` was never selected.
    SelectObject(memory, old);
    for (HBITMAP b : {mono, color, second}) EXPECT_TRUE(DeleteObject(b));
    DeleteDC(memory);
    DeleteDC(display);
}

TEST(GdiObjects, BitmapBitsRoundTripWithWordPaddedRows) {
    // 10 pixels a row need 2 bytes, padded to 2; row 1 is the inverse of row 0.
    const BYTE bits[4] = {0xA5, 0x80, 0x5A, 0x40};
    HBITMAP mono = CreateBitmap(10, 2, 1, 1, bits);
    BYTE out[8];
    std::memset(out, 0xCC, sizeof out);
    // The bitmap holds 2 rows of 2 bytes, so the count returned is 4 although the buffer offers 8.
    EXPECT_EQ(GetBitmapBits(mono, sizeof out, out), 4);
    EXPECT_EQ(out[0], 0xA5);
    EXPECT_EQ(out[1], 0x80);
    EXPECT_EQ(out[2], 0x5A);
    EXPECT_EQ(out[3], 0x40);
    EXPECT_EQ(out[4], 0xCC); // nothing written past the bits
    // A smaller buffer limits the copy to its own size, even in the middle of a row.
    EXPECT_EQ(GetBitmapBits(mono, 3, out), 3);

    const BYTE color[6] = {0x30, 0x20, 0x10, 0x01, 0x02, 0x03}; // blue, green, red
    HBITMAP rgb = CreateBitmap(2, 1, 1, 24, color);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, rgb);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x03, 0x02, 0x01));
    SelectObject(dc, old);
    DeleteDC(dc);
    // 7 bits per pixel is no supported depth, so no bitmap is made.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 7, nullptr), 0);
    DeleteObject(mono);
    DeleteObject(rgb);
}

TEST(GdiObjects, RestoreDcBringsBackAttributesSelectionsAndClip) {
    Canvas canvas(4, 4);
    int first = SaveDC(canvas.dc);
    SetTextColor(canvas.dc, RGB(1, 1, 1));
    SetBkMode(canvas.dc, TRANSPARENT);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    IntersectClipRect(canvas.dc, 0, 0, 1, 1);
    // The second level keeps the changed colour, background mode, brush and clip; the first still
    // keeps the defaults.
    int second = SaveDC(canvas.dc);
    EXPECT_EQ(second, first + 1);
    SetTextColor(canvas.dc, RGB(2, 2, 2));
    // -1 stands for the latest saved state, so the colour goes from 2,2,2 back to 1,1,1 and the
    // first level remains.
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 1, 1));
    EXPECT_TRUE(RestoreDC(canvas.dc, first));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    // Selecting the white brush returns the brush in force, which shows that the black one was
    // undone.
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
    // Pixel (3,3) lies outside the 1 x 1 clip set above, so SetPixel would return CLR_INVALID if
    // that clip were still in force.
    EXPECT_NE(SetPixel(canvas.dc, 3, 3, RGB(0, 0, 0)), CLR_INVALID);
    EXPECT_FALSE(RestoreDC(canvas.dc, first)); // nothing saved any more
}

// The brush origin is part of the DC's saved state; only brushes and palettes can be unrealised.
TEST(GdiObjects, BrushOriginIsKeptAndRestoredWithTheDc) {
    Canvas canvas(4, 4);
    EXPECT_EQ(GetBrushOrg(canvas.dc), 0u);
    int saved = SaveDC(canvas.dc);
    EXPECT_EQ(SetBrushOrg(canvas.dc, 5, -3), 0u);
    // SetBrushOrg returns the previous origin with x in the low word and y in the high word, so
    // the -3 comes back as its 16-bit pattern.
    EXPECT_EQ(SetBrushOrg(canvas.dc, 7, 2), MAKELONG(5, static_cast<WORD>(-3)));
    EXPECT_EQ(GetBrushOrg(canvas.dc), MAKELONG(7, 2));
    EXPECT_TRUE(RestoreDC(canvas.dc, saved));
    EXPECT_EQ(GetBrushOrg(canvas.dc), 0u);

    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(UnrealizeObject(brush));
    EXPECT_FALSE(UnrealizeObject(GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(UnrealizeObject(canvas.dc));
    DeleteObject(brush);
    EXPECT_FALSE(UnrealizeObject(brush));
}

TEST(GdiObjects, DisplayCapabilities) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, 0);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), win16::gdi::Display().width);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), win16::gdi::Display().height);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(ic, PLANES), 1);
    // Printer names give no DC, and neither does an arbitrary number passed as a DC below.
    EXPECT_EQ(CreateIC("EPSON9", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CreateDC("WINSPOOL", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CreateCompatibleDC(0x1234), 0);
    DeleteDC(ic);
    EXPECT_FALSE(DeleteDC(ic));
}

TEST(GdiObjects, TextModeMapsWithWindowAndViewportOrigins) {
    Canvas canvas(20, 20);
    SetWindowOrg(canvas.dc, 100, 50);
    DWORD previous = SetViewportOrg(canvas.dc, 3, 4);
    EXPECT_EQ(previous, 0u);
    POINT points[2] = {{100, 50}, {110, 52}};
    // Device = logical - window origin + viewport origin: x is 110 - 100 + 3 = 13 and y is 52 - 50
    // + 4 = 6.
    ASSERT_TRUE(LPtoDP(canvas.dc, points, 2));
    EXPECT_EQ(points[0].x, 3);
    EXPECT_EQ(points[0].y, 4);
    EXPECT_EQ(points[1].x, 13);
    EXPECT_EQ(points[1].y, 6);
    ASSERT_TRUE(DPtoLP(canvas.dc, points, 2));
    EXPECT_EQ(points[1].x, 110);
    EXPECT_EQ(points[1].y, 52);
    // Logical (101,51) lands on device (4,5), which is where it is read once both origins are back
    // at 0.
    SetPixel(canvas.dc, 101, 51, RGB(7, 7, 7));
    SetWindowOrg(canvas.dc, 0, 0);
    SetViewportOrg(canvas.dc, 0, 0);
    EXPECT_EQ(GetPixel(canvas.dc, 4, 5), RGB(7, 7, 7));

    // In MM_LOMETRIC a logical unit is a tenth of a millimetre and y grows upwards.
    EXPECT_EQ(SetMapMode(canvas.dc, MM_LOMETRIC), MM_TEXT);
    // 254 tenths of a millimetre are one inch, so at 96 pixels an inch x becomes 96, and y becomes
    // -96 because device rows count downwards.
    POINT inch{254, 254};
    LPtoDP(canvas.dc, &inch, 1);
    EXPECT_EQ(inch.x, 96);
    EXPECT_EQ(inch.y, -96);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_LOMETRIC);
}

TEST(GdiObjects, SixteenColourDisplayShowsTheNearestVgaColour) {
    // Comes before any DC is made; the display then reports 4 bits a pixel, not the 24 that
    // DisplayCapabilities expects.
    gdi_tests::ScopedColors colors("16");
    // The nearest colour is judged as a whole, not channel by channel: in (255,255,100) the blue
    // is closer to 128 than to 0, but the 16 colours have no (255,255,128), so yellow is shown.
    struct Case {
        COLORREF asked, shown;
    } cases[] = {
        {RGB(0, 0, 0), RGB(0, 0, 0)},
        {RGB(250, 250, 250), RGB(255, 255, 255)},
        {RGB(200, 200, 200), RGB(192, 192, 192)},
        {RGB(140, 120, 130), RGB(128, 128, 128)},
        {RGB(0, 0, 150), RGB(0, 0, 128)},
        {RGB(255, 255, 100), RGB(255, 255, 0)},
        {RGB(0, 120, 140), RGB(0, 128, 128)},
        {RGB(220, 10, 10), RGB(255, 0, 0)},
    };
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 4);
    EXPECT_EQ(GetDeviceCaps(ic, NUMCOLORS), 16);
    for (const Case& c : cases)
        EXPECT_EQ(GetNearestColor(ic, c.asked), c.shown) << std::hex << c.asked;

    // A solid brush of a colour the display lacks paints the nearest one, undithered.
    Canvas canvas(2, 2);
    canvas.Fill(RGB(0, 120, 140));
    // All four pixels must have the one colour; a dithered brush would mix several.
    EXPECT_EQ(canvas.Count(RGB(0, 128, 128)), 4);
    DeleteDC(ic);
}

} // namespace
