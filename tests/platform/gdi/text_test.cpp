// Text with FreeType faces: the system font's metrics, fonts by face name and size, drawing that
// stays inside the text's extent, the background mode, and ANSI characters above 0x7F in the code
// page in force.
#include <gtest/gtest.h>

#include <windows.h>

#include "kernel/codepage.h"
#include "platform/gdi/canvas.h"

#include <string>

using gdi_tests::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

TEXTMETRIC MetricsOf(HDC dc, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    SelectObject(dc, old);
    return tm;
}

TEST(GdiText, SystemFontHasTheMetricsOfTheVgaSystemFont) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(ic, &tm)); // the system font is selected from the start
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_EQ(HIWORD(GetTextExtent(ic, "Postlet", 7)), 16);
    EXPECT_EQ(GetTextExtent(ic, "", 0), MAKELONG(0, 16));
    DeleteDC(ic);
}

TEST(GdiText, FontsByFaceNameAndHeight) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // A negative height is the character height: the cell adds the internal leading.
    HFONT helv = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    TEXTMETRIC tm = MetricsOf(ic, helv);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // A positive height is the cell height.
    HFONT tall = CreateFont(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tms Rmn");
    EXPECT_EQ(MetricsOf(ic, tall).tmHeight, 30);
    EXPECT_EQ(MetricsOf(ic, tall).tmPitchAndFamily & 0xF0, FF_ROMAN);
    // "Courier" is monospaced: narrow and wide letters take the same room.
    HFONT courier =
        CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier");
    HGDIOBJ old = SelectObject(ic, courier);
    EXPECT_EQ(LOWORD(GetTextExtent(ic, "iii", 3)), LOWORD(GetTextExtent(ic, "WWW", 3)));
    SelectObject(ic, helv);
    EXPECT_LT(LOWORD(GetTextExtent(ic, "iii", 3)), LOWORD(GetTextExtent(ic, "WWW", 3)));
    SelectObject(ic, old);
    LOGFONT logical{};
    EXPECT_EQ(GetObject(courier, sizeof logical, &logical), int(sizeof logical));
    EXPECT_STREQ(logical.lfFaceName, "Courier");
    for (HFONT f : {helv, tall, courier}) EXPECT_TRUE(DeleteObject(f));
    DeleteDC(ic);
}

TEST(GdiText, TextDrawsInItsColourInsideItsExtentOnly) {
    Canvas canvas(120, 40);
    SetTextColor(canvas.dc, RGB(0, 0, 255));
    SetBkMode(canvas.dc, TRANSPARENT);
    const char* text = "Mail from Anna";
    ASSERT_TRUE(TextOut(canvas.dc, 10, 12, text, 14));
    DWORD extent = GetTextExtent(canvas.dc, text, 14);
    RECT ink = canvas.InkBounds();
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 12);
    EXPECT_LE(ink.right, 10 + LOWORD(extent));
    EXPECT_LE(ink.bottom, 12 + HIWORD(extent));
    EXPECT_GT(ink.right - ink.left, LOWORD(extent) / 2);
    EXPECT_GT(canvas.Count(RGB(0, 0, 255)), 30); // the glyphs' solid parts have the text colour
    // Every pixel touched lies between the background and the text colour.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF c = canvas.At(x, y);
            EXPECT_EQ(GetRValue(c), GetGValue(c));
            EXPECT_EQ(GetBValue(c), 255);
        }
}

TEST(GdiText, OpaqueModeFillsTheTextCell) {
    Canvas canvas(60, 20);
    SetBkColor(canvas.dc, RGB(255, 255, 0));
    ASSERT_EQ(GetBkMode(canvas.dc), OPAQUE);
    TextOut(canvas.dc, 5, 2, "Hi", 2);
    int width = LOWORD(GetTextExtent(canvas.dc, "Hi", 2));
    RECT ink = canvas.InkBounds();
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 2);
    EXPECT_EQ(ink.right, 5 + width);
    EXPECT_EQ(ink.bottom, 2 + 16);
    EXPECT_EQ(canvas.At(5, 2), RGB(255, 255, 0));
}

TEST(GdiText, TextIsClippedAtTheBitmapsEdges) {
    Canvas canvas(20, 10);
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    EXPECT_TRUE(TextOut(canvas.dc, -7, -5, "WWWWWWWW", 8));
    EXPECT_TRUE(TextOut(canvas.dc, 15, 6, "WWWW", 4));
    EXPECT_GT(canvas.Count(RGB(0, 0, 0)), 0);
}

TEST(GdiText, AnsiCharactersAboveAsciiHaveTheirOwnGlyphs) {
    // The euro sign (0x80 in Windows-1252) and e acute (0xE9, Latin-1) are real glyphs, unlike the
    // byte 0x81 that the code page leaves undefined.
    auto picture = [](const char* text) {
        Canvas canvas(20, 20);
        TextOut(canvas.dc, 2, 2, text, 1);
        std::string rows;
        for (int y = 0; y < 20; ++y) rows += canvas.Row(y) + "\n";
        return rows;
    };
    std::string euro = picture("\x80"), undefined = picture("\x81"), eacute = picture("\xE9");
    EXPECT_NE(euro, undefined);
    EXPECT_NE(euro, picture(" "));
    EXPECT_NE(eacute, undefined);
    EXPECT_NE(eacute, picture("e"));
}

// The pixels of one character drawn with the system font.
std::string Picture(const char* text) {
    Canvas canvas(20, 20);
    TextOut(canvas.dc, 2, 2, text, 1);
    std::string rows;
    for (int y = 0; y < 20; ++y) rows += canvas.Row(y) + "\n";
    return rows;
}

// Under another code page a byte shows that code page's character: Cyrillic and Greek capitals
// that share their shape with a Latin letter draw exactly as that letter, where 1252 draws an
// accented letter for the same byte; and the font says which character set it shows.
TEST(GdiText, GlyphsFollowTheCodePage) {
    struct Case {
        int codePage;
        const char* byte;
        const char* latinTwin;
        BYTE charSet;
    };
    const Case cases[] = {
        {1251, "\xC0", "A", 204}, // А
        {1251, "\xD0", "P", 204}, // Р
        {1251, "\xEE", "o", 204}, // о
        {1253, "\xC1", "A", 161}, // Α
        {1253, "\xD4", "T", 161}, // Τ
    };
    for (const Case& c : cases) {
        std::string in1252 = Picture(c.byte);
        ASSERT_TRUE(win16::kernel::SetAnsiCodePage(c.codePage));
        EXPECT_EQ(Picture(c.byte), Picture(c.latinTwin)) << c.codePage << " " << c.latinTwin;
        EXPECT_NE(Picture(c.byte), in1252) << c.codePage << " " << c.latinTwin;
        HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        TEXTMETRIC tm{};
        GetTextMetrics(ic, &tm);
        EXPECT_EQ(tm.tmCharSet, c.charSet);
        DeleteDC(ic);
        ASSERT_TRUE(win16::kernel::SetAnsiCodePage(1252));
    }
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(ic, &tm);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    DeleteDC(ic);
}

TEST(GdiText, SixteenColourTextUsesOnlyTheTextAndBackgroundColours) {
    gdi_tests::ScopedColors colors("16");
    Canvas canvas(80, 20);
    SetTextColor(canvas.dc, RGB(128, 0, 0));
    TextOut(canvas.dc, 0, 0, "Subject", 7);
    int text = canvas.Count(RGB(128, 0, 0)), background = canvas.Count(kWhite);
    EXPECT_GT(text, 20);
    EXPECT_EQ(text + background, 80 * 20);
}

} // namespace
