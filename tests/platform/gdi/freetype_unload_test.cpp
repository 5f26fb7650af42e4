// FreeType is mapped only while faces are opened and glyphs made: the idle check unloads it once
// none was for a while, what the realized fonts had made stays usable without it, and a face
// opened again makes the same glyphs at the same size as before.
#include <gtest/gtest.h>

#include "gdi/face_lookup.h"
#include "gdi/font.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using win16::gdi::Glyph;
using win16::gdi::RealizedFont;
using win16::gdi::RealizeFont;
using win16::gdi::UnloadFreeTypeWhenIdle;

bool IsMapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos) return true;
    return false;
}

LOGFONT Font(int height, int width, int weight, bool italic, bool underline) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWidth = static_cast<int16_t>(width);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    std::strcpy(lf.lfFaceName, "Helv");
    return lf;
}

void ExpectSameGlyph(const Glyph& a, const Glyph& b, char c) {
    EXPECT_EQ(a.left, b.left) << c;
    EXPECT_EQ(a.top, b.top) << c;
    EXPECT_EQ(a.width, b.width) << c;
    EXPECT_EQ(a.height, b.height) << c;
    EXPECT_EQ(a.coverage, b.coverage) << c;
}

// Lets the idle check see FreeType unused for `ms`; the clock only has to move forward.
uint64_t clockMs = 1'000'000;
void IdleFor(uint64_t ms) {
    UnloadFreeTypeWhenIdle(clockMs); // takes in the uses since the last check
    clockMs += ms;
    UnloadFreeTypeWhenIdle(clockMs);
}

TEST(FreeTypeUnload, UnloadsWhenIdleAndMakesTheSameTextAfterwards) {
    // A plain size, a width that scales the face across, and a bold italic one.
    const struct {
        int height, width, weight;
        bool italic;
    } kFonts[] = {{-13, 0, FW_NORMAL, false}, {20, 11, FW_NORMAL, false}, {-15, 0, FW_BOLD, true}};
    const std::string made = "Wag";  // made before the unload
    const std::string later = "xQ@"; // first asked for after it
    for (const auto& f : kFonts) {
        SCOPED_TRACE(f.height);
        LOGFONT plain = Font(f.height, f.width, f.weight, f.italic, false);
        RealizedFont* font = RealizeFont(plain, f.height, f.width);
        ASSERT_NE(font, nullptr);
        TEXTMETRIC metrics = font->Metrics();
        std::vector<Glyph> before;
        for (char c : made) before.push_back(font->GlyphOf(static_cast<BYTE>(c), false));
        int width = font->TextWidth(made + later);
        win16::gdi::UnloadFaceLookup(); // fontconfig's library links FreeType as well
        EXPECT_TRUE(IsMapped("libfreetype"));

        IdleFor(1000);
        EXPECT_TRUE(IsMapped("libfreetype")) << "unloaded a second after its last use";
        IdleFor(1000);
        EXPECT_FALSE(IsMapped("libfreetype"));
        EXPECT_FALSE(IsMapped("libpng"));
        EXPECT_FALSE(IsMapped("libbrotlidec"));

        // Metrics, advances and the glyphs made stay, without loading anything.
        font = RealizeFont(plain, f.height, f.width);
        EXPECT_EQ(std::memcmp(&font->Metrics(), &metrics, sizeof metrics), 0);
        EXPECT_EQ(font->TextWidth(made + later), width);
        for (size_t i = 0; i < made.size(); ++i)
            ExpectSameGlyph(font->GlyphOf(static_cast<BYTE>(made[i]), false), before[i], made[i]);
        EXPECT_FALSE(IsMapped("libfreetype"));

        // New glyphs open the face again at its size: a font realized afresh (the underline only
        // changes how text is drawn) makes the same ones, and has the same metrics.
        std::vector<Glyph> reopened;
        for (char c : later) reopened.push_back(font->GlyphOf(static_cast<BYTE>(c), false));
        EXPECT_TRUE(IsMapped("libfreetype"));
        Glyph crisp = font->GlyphOf('x', true);
        LOGFONT underlined = Font(f.height, f.width, f.weight, f.italic, true);
        RealizedFont* fresh = RealizeFont(underlined, f.height, f.width);
        ASSERT_NE(fresh, nullptr);
        TEXTMETRIC expected = metrics;
        expected.tmUnderlined = 1;
        EXPECT_EQ(std::memcmp(&fresh->Metrics(), &expected, sizeof expected), 0);
        for (size_t i = 0; i < later.size(); ++i)
            ExpectSameGlyph(reopened[i], fresh->GlyphOf(static_cast<BYTE>(later[i]), false),
                            later[i]);
        for (size_t i = 0; i < made.size(); ++i)
            ExpectSameGlyph(before[i], fresh->GlyphOf(static_cast<BYTE>(made[i]), false), made[i]);
        ExpectSameGlyph(crisp, fresh->GlyphOf('x', true), 'x');
        EXPECT_GT(crisp.width * crisp.height, 0);
        win16::gdi::UnloadFaceLookup();
        IdleFor(2000);
        EXPECT_FALSE(IsMapped("libfreetype"));
    }
}

} // namespace
