// Realized fonts: the host face (found with fontconfig, drawn with FreeType) that shows a
// logical font at one device size, its metrics in device pixels and its glyphs.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace win16::gdi {

struct Glyph {
    int left = 0; // from the pen position to the bitmap's first column
    int top = 0;  // from the baseline up to the bitmap's first row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width * height values, 0 (none) to 255 (full)
};

class RealizedFont {
  public:
    struct Face; // the FreeType face, owned here

    RealizedFont(std::unique_ptr<Face> face, const TEXTMETRIC& metrics,
                 const std::array<int, 256>& advances);
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const TEXTMETRIC& Metrics() const { return metrics_; }
    int Advance(BYTE c) const { return advances_[c]; }
    int TextWidth(std::string_view text) const;
    // The glyph of a character of the system's code page; `crisp` glyphs have full coverage or
    // none, for devices that show no shades between the text and its background.
    const Glyph& GlyphOf(BYTE c, bool crisp);
    // Lets go of the host face; a glyph not made yet opens it again.
    void CloseFace();

    bool underline = false;
    bool strikeOut = false;
    int underlinePosition = 1; // pixels below the baseline
    int underlineThickness = 1;
    int strikeOutPosition = 4; // pixels above the baseline
    int strikeOutThickness = 1;

  private:
    std::unique_ptr<Face> face_;
    TEXTMETRIC metrics_{};
    std::array<int, 256> advances_{};
    // Made as they are asked for: a font shows few of its characters, mostly.
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
    std::array<std::unique_ptr<Glyph>, 256> crispGlyphs_;
};

// The realized font that shows `font` with `height` and `width` in device pixels (the logical
// height and width converted by the DC's mapping, with lfHeight's meaning: negative a character
// height, positive a cell height, 0 the default). Null when no host font can be loaded. Realized
// fonts are cached; a pointer stays valid until the next call.
RealizedFont* RealizeFont(const LOGFONT& font, int height, int width);

// Called as the program goes idle, with the time in milliseconds. Once no face was opened and no
// glyph was made for a couple of seconds, the realized fonts close their faces and FreeType is
// unloaded with the libraries behind it; it is loaded again when a glyph or a font is new. Cheap
// while FreeType is not loaded.
void UnloadFreeTypeWhenIdle(uint64_t now);

} // namespace win16::gdi
