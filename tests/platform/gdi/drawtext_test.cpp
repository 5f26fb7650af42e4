// USER's drawing helpers: DrawText's alignment, line breaking, measuring and mnemonics, FillRect
// and FrameRect, and the system colours of the default scheme.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/gdi/canvas.h"

using gdi_tests::Canvas;

namespace {

// Measuring tests pass DT_CALCRECT and check the rectangle DrawText writes back; drawing tests
// paint and then read pixels through the Canvas. Expected widths are taken from Width on a canvas
// DC, so no glyph width is written down, but the line height is fixed at 16 pixels and the tests
// fail with a default font of another height. A canvas is expected to start out white, and each
// test makes its own, so no ink or DC state carries over between tests.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// GetTextExtent packs the height into the high word, which LOWORD drops. The result holds for the
// font selected in `dc`, and an ampersand counts as an ordinary character.
int Width(HDC dc, const char* text) {
    return LOWORD(GetTextExtent(dc, text, lstrlen(text)));
}

TEST(GdiDrawText, CalcRectMeasuresWithoutDrawing) {
    Canvas canvas(200, 100);
    // The bottom starts equal to the top, so the 26 below can only come from the call: 10 plus one
    // line of 16.
    RECT r{10, 10, 200, 10};
    EXPECT_EQ(DrawText(canvas.dc, "Setup", -1, &r, DT_CALCRECT | DT_SINGLELINE), 16);
    EXPECT_EQ(r.right, 10 + Width(canvas.dc, "Setup"));
    EXPECT_EQ(r.bottom, 26);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 100);

    // Lines end at CR LF, LF or CR; the widest line gives the width.
    RECT lines{0, 0, 200, 0};
    // Four lines of 16 make 64. CR LF has to count as one break; taken as two it would give five
    // lines and 80.
    EXPECT_EQ(DrawText(canvas.dc, "a\r\nlonger line\nb\rc", -1, &lines, DT_CALCRECT), 64);
    EXPECT_EQ(lines.right, Width(canvas.dc, "longer line"));
    EXPECT_EQ(lines.bottom, 64);
}

TEST(GdiDrawText, WordBreakKeepsLinesInsideTheRectangle) {
    Canvas canvas(200, 100);
    int wordWidth = Width(canvas.dc, "mail mail");
    // Two spare pixels leave no room for a third word, so five words break as 2 + 2 + 1, three
    // lines. The cast is needed because braces refuse to narrow an int to a 16-bit RECT member.
    RECT r{0, 0, static_cast<int16_t>(wordWidth + 2), 0};
    const char* text = "mail mail mail mail mail";
    EXPECT_EQ(DrawText(canvas.dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * 16);
    EXPECT_LE(r.right, wordWidth + 2);

    // A word wider than the line is broken between its characters; nothing is lost.
    RECT narrow{0, 0, static_cast<int16_t>(Width(canvas.dc, "WWW")), 0};
    EXPECT_EQ(DrawText(canvas.dc, "WWWWWWWWW", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * 16);

    RECT box{0, 0, static_cast<int16_t>(wordWidth + 2), 100};
    DrawText(canvas.dc, text, -1, &box, DT_WORDBREAK);
    RECT ink = canvas.InkBounds();
    EXPECT_LE(ink.right, wordWidth + 2);
    // The third line covers rows 32 to 47, and the ink's bottom is exclusive. A range is checked
    // because glyphs need not reach the last row of their cell.
    EXPECT_GT(ink.bottom, 32);
    EXPECT_LE(ink.bottom, 48);
}

TEST(GdiDrawText, AlignsHorizontallyAndVertically) {
    struct Case {
        UINT format;
        int left; // where the text starts, from its width w in a 200 x 60 rectangle at 0,0
        int top;
    };
    // Exists only to measure the text, since the table needs w before the first case has a canvas.
    Canvas probe(10, 10);
    int w = Width(probe.dc, "Postlet");
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, 0, 0},
        {DT_CENTER | DT_SINGLELINE, (200 - w) / 2, 0},
        {DT_RIGHT | DT_SINGLELINE, 200 - w, 0},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, (200 - w) / 2, (60 - 16) / 2},
        {DT_BOTTOM | DT_SINGLELINE, 0, 60 - 16},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case keeps the ink of the previous alignment out of InkBounds.
        Canvas canvas(200, 60);
        SetBkColor(canvas.dc, RGB(0, 255, 0)); // the opaque cell shows where the text went
        RECT r{0, 0, 200, 60};
        DrawText(canvas.dc, "Postlet", -1, &r, c.format);
        RECT ink = canvas.InkBounds();
        EXPECT_EQ(ink.left, c.left) << c.format;
        EXPECT_EQ(ink.top, c.top) << c.format;
        EXPECT_EQ(ink.right - ink.left, w) << c.format;
        EXPECT_EQ(ink.bottom - ink.top, 16) << c.format;
    }
}

TEST(GdiDrawText, TextIsClippedToTheRectangleUnlessNoClip) {
    Canvas canvas(200, 40);
    RECT r{0, 0, 20, 16};
    DrawText(canvas.dc, "A long subject line", -1, &r, DT_SINGLELINE);
    // Column 19 is the last one inside the rectangle, as right edges are exclusive.
    EXPECT_EQ(canvas.InkBounds().right, 20);
    canvas.Fill(kWhite);
    DrawText(canvas.dc, "A long subject line", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(canvas.InkBounds().right, 20);
    SetPixel(canvas.dc, 199, 39, RGB(1, 2, 3)); // the clip of DrawText is gone again
    EXPECT_EQ(canvas.At(199, 39), RGB(1, 2, 3));
}

TEST(GdiDrawText, AmpersandUnderlinesTheNextCharacter) {
    Canvas canvas(100, 20);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    RECT r{0, 0, 100, 20};
    // DT_CALCRECT overwrites its rectangle, so measuring works on a copy and r keeps its full size
    // for the drawing.
    RECT measured = r;
    DrawText(canvas.dc, "&File", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(measured.right, Width(canvas.dc, "File"));
    DrawText(canvas.dc, "&File", -1, &r, DT_SINGLELINE);
    int f = Width(canvas.dc, "F");
    // No letter of "File" reaches below the baseline, so this row holds the underline alone: f
    // black pixels, then none.
    std::string underline = canvas.Row(tm.tmAscent + 1);
    EXPECT_EQ(underline.substr(0, static_cast<size_t>(f)),
              std::string(static_cast<size_t>(f), '#'));
    EXPECT_EQ(underline.find('#', static_cast<size_t>(f)), std::string::npos);

    // "&&" shows one ampersand; DT_NOPREFIX shows the text as it is.
    RECT both = {0, 0, 100, 20}, plain = both;
    DrawText(canvas.dc, "A&&B", -1, &both, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(both.right, Width(canvas.dc, "A&B"));
    DrawText(canvas.dc, "A&&B", -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(plain.right, Width(canvas.dc, "A&&B"));
}

TEST(GdiDrawText, FillRectAndFrameRect) {
    Canvas canvas(6, 5);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT r{1, 1, 5, 4};
    // The right and bottom edges are exclusive: the frame runs over columns 1 to 4 and rows 1 to
    // 3, leaving just pixels (2,2) and (3,2) open inside.
    FrameRect(canvas.dc, &r, black);
    EXPECT_EQ(canvas.Row(0), "......");
    EXPECT_EQ(canvas.Row(1), ".####.");
    EXPECT_EQ(canvas.Row(2), ".#..#.");
    EXPECT_EQ(canvas.Row(3), ".####.");
    EXPECT_EQ(canvas.Row(4), "......");
    // A system colour index + 1 stands for that colour's brush, as for class backgrounds.
    RECT inside{2, 2, 4, 3};
    FillRect(canvas.dc, &inside, static_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
    EXPECT_EQ(canvas.At(2, 2), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(canvas.At(3, 2), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(canvas.Count(GetSysColor(COLOR_ACTIVECAPTION)), 2);
}

TEST(GdiDrawText, SystemColoursOfTheDefaultScheme) {
    // A COLORREF holds blue in its third byte and red in the lowest, so this is a dark blue, not a
    // dark red.
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), 0x00800000u);
    EXPECT_EQ(GetSysColor(COLOR_CAPTIONTEXT), 0x00FFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0x00C0C0C0u);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0x00808080u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0x00000000u);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x00800000u);
}

} // namespace
