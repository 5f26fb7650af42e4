// ExtFloodFill: a border fill stops exactly at its border, a surface fill takes exactly the
// 4-connected area of its colour, and a fill of a whole screen needs no deep recursion.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/gdi/canvas.h"

using gdi_tests::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

void SelectBrushAndFill(HDC dc, COLORREF brushColor, int x, int y, COLORREF color, UINT type,
                        BOOL expected = TRUE) {
    HBRUSH brush = CreateSolidBrush(brushColor);
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_EQ(ExtFloodFill(dc, x, y, color, type), expected);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// A red ring: the outline of the square 2..9 with a white inside and a white outside.
void DrawRing(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 2, 2, 10, 10);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

bool OnRing(int x, int y) {
    bool inSquare = x >= 2 && x <= 9 && y >= 2 && y <= 9;
    return inSquare && (x == 2 || x == 9 || y == 2 || y == 9);
}
bool InsideRing(int x, int y) {
    return x > 2 && x < 9 && y > 2 && y < 9;
}

TEST(GdiFloodFill, BorderFillStopsExactlyAtTheBorder) {
    Canvas canvas(12, 12);
    DrawRing(canvas.dc);
    // Some other colour inside is filled over too: only the border colour stops the fill.
    SetPixel(canvas.dc, 5, 5, RGB(0, 255, 0));
    SelectBrushAndFill(canvas.dc, kBlue, 4, 4, kRed, FLOODFILLBORDER);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            COLORREF expected = OnRing(x, y) ? kRed : InsideRing(x, y) ? kBlue : kWhite;
            EXPECT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }
}

TEST(GdiFloodFill, SurfaceFillTakesTheEnclosedAreaOfItsColourOnly) {
    Canvas canvas(12, 12);
    DrawRing(canvas.dc);
    SelectBrushAndFill(canvas.dc, kBlue, 5, 5, kWhite, FLOODFILLSURFACE);
    EXPECT_EQ(canvas.Count(kBlue), 36);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (!InsideRing(x, y)) {
                EXPECT_NE(canvas.At(x, y), kBlue) << x << "," << y;
            }

    // From outside, the area around the ring, as a picture's surroundings are recoloured.
    SelectBrushAndFill(canvas.dc, RGB(0, 128, 0), 0, 0, kWhite, FLOODFILLSURFACE);
    EXPECT_EQ(canvas.Count(RGB(0, 128, 0)), 144 - 64);
    EXPECT_EQ(canvas.Count(kBlue), 36);
}

TEST(GdiFloodFill, FillIsFourConnectedAndRefusesAWrongStart) {
    Canvas canvas(3, 3);
    // A diagonal of black pixels parts the white corners only 4-connectedly.
    SetPixel(canvas.dc, 0, 2, RGB(0, 0, 0));
    SetPixel(canvas.dc, 1, 1, RGB(0, 0, 0));
    SetPixel(canvas.dc, 2, 0, RGB(0, 0, 0));
    SelectBrushAndFill(canvas.dc, kBlue, 0, 0, kWhite, FLOODFILLSURFACE);
    EXPECT_EQ(canvas.Row(0), "??#");
    EXPECT_EQ(canvas.Row(1), "?#.");
    EXPECT_EQ(canvas.Row(2), "#..");
    SelectBrushAndFill(canvas.dc, kBlue, 1, 1, kWhite, FLOODFILLSURFACE, FALSE);
    SelectBrushAndFill(canvas.dc, kBlue, 1, 1, RGB(0, 0, 0), FLOODFILLBORDER, FALSE);
    SelectBrushAndFill(canvas.dc, kBlue, 5, 5, kWhite, FLOODFILLSURFACE, FALSE); // outside
}

TEST(GdiFloodFill, ABrushOfTheFilledColourStillEnds) {
    Canvas canvas(10, 10);
    SelectBrushAndFill(canvas.dc, kWhite, 0, 0, kWhite, FLOODFILLSURFACE);
    EXPECT_EQ(canvas.Count(kWhite), 100);
}

TEST(GdiFloodFill, AWholeScreenFillsWithoutDeepRecursion) {
    Canvas canvas(1024, 768);
    // A comb of lines makes the area one long winding path.
    HGDIOBJ old = SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    for (int x = 1; x < 1024; x += 2) {
        MoveTo(canvas.dc, x, x % 4 == 1 ? 0 : 1);
        LineTo(canvas.dc, x, x % 4 == 1 ? 767 : 768);
    }
    SelectObject(canvas.dc, old);
    SelectBrushAndFill(canvas.dc, kBlue, 0, 0, kWhite, FLOODFILLSURFACE);
    EXPECT_EQ(canvas.At(1022, 500), kBlue);
    EXPECT_EQ(canvas.At(1, 500), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Count(kWhite), 0);
}

} // namespace
