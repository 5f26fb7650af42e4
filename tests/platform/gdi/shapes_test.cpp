// Pixels, lines and rectangles, and the clip that every drawing obeys: a DC on a surface with an
// origin and a clip, IntersectClipRect, and the edges of a bitmap.
#include <gtest/gtest.h>

#include <windows.h>

#include "gdi/surface.h"
#include "platform/gdi/canvas.h"

using gdi_tests::Canvas;

namespace {

TEST(GdiShapes, LinesLeaveOutTheirLastPixel) {
    Canvas canvas(6, 4);
    MoveTo(canvas.dc, 0, 0);
    LineTo(canvas.dc, 5, 0);
    LineTo(canvas.dc, 5, 3); // starts at (5, 0), which the first line left out
    MoveTo(canvas.dc, 0, 3);
    LineTo(canvas.dc, 3, 0); // a diagonal, (3, 0) left out
    EXPECT_EQ(canvas.Row(0), "######");
    EXPECT_EQ(canvas.Row(1), "..#..#");
    EXPECT_EQ(canvas.Row(2), ".#...#");
    EXPECT_EQ(canvas.Row(3), "#.....");
    EXPECT_EQ(LOWORD(MoveTo(canvas.dc, 0, 0)), 3); // the position moved to the end
}

TEST(GdiShapes, RectanglesOutlineWithThePenAndFillWithTheBrush) {
    Canvas canvas(7, 6);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(canvas.dc, brush);
    Rectangle(canvas.dc, 1, 1, 6, 5);
    EXPECT_EQ(canvas.Row(0), ".......");
    EXPECT_EQ(canvas.Row(1), ".#####.");
    EXPECT_EQ(canvas.Row(2), ".#???#.");
    EXPECT_EQ(canvas.Row(3), ".#???#.");
    EXPECT_EQ(canvas.Row(4), ".#####.");
    EXPECT_EQ(canvas.Row(5), ".......");
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));

    // Without a pen the filled area is one pixel smaller to the right and below.
    canvas.Fill(RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    Rectangle(canvas.dc, 1, 1, 6, 5);
    EXPECT_EQ(canvas.InkBounds().right, 5);
    EXPECT_EQ(canvas.InkBounds().bottom, 4);
    EXPECT_EQ(canvas.Count(RGB(0, 0, 255)), 12);
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, old);
    DeleteObject(brush);
}

TEST(GdiShapes, PixelsOutsideTheBitmapOrClipAreInvalid) {
    Canvas canvas(4, 4);
    EXPECT_EQ(SetPixel(canvas.dc, 3, 3, RGB(9, 9, 9)), RGB(9, 9, 9));
    EXPECT_EQ(SetPixel(canvas.dc, 4, 0, RGB(9, 9, 9)), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, -1, 0), CLR_INVALID);
    EXPECT_EQ(IntersectClipRect(canvas.dc, 1, 1, 3, 3), SIMPLEREGION);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc, 3, 3, RGB(1, 1, 1)), CLR_INVALID);
    PatBlt(canvas.dc, 0, 0, 4, 4, BLACKNESS);
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 4);
    EXPECT_EQ(IntersectClipRect(canvas.dc, 3, 3, 4, 4), NULLREGION);
}

TEST(GdiShapes, SurfaceDcsDrawAtTheirOriginInsideTheirClip) {
    auto surface = std::make_shared<win16::gdi::Surface>(20, 10, 0x00FFFFFF);
    // A child window at (5, 2) whose visible part ends at x = 12.
    HDC dc = win16::gdi::CreateSurfaceDC(surface, POINT{5, 2}, RECT{5, 2, 12, 10});
    ASSERT_NE(dc, 0);
    EXPECT_TRUE(PatBlt(dc, -10, -10, 100, 100, BLACKNESS));
    int black = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 5 && x < 12 && y >= 2;
            bool isBlack = surface->At(x, y) == 0;
            EXPECT_EQ(isBlack, inside) << x << "," << y;
            black += isBlack;
        }
    EXPECT_EQ(black, 7 * 8);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(surface->At(5, 2), 0x00FF0000u);

    // Moved to another surface, the DC draws there with its new origin.
    auto other = std::make_shared<win16::gdi::Surface>(4, 4, 0x00FFFFFF);
    win16::gdi::SetSurfaceDCArea(dc, other, POINT{1, 1}, RECT{0, 0, 4, 4});
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    EXPECT_EQ(other->At(1, 1), 0x0000FF00u);
    DeleteDC(dc);
}

} // namespace
