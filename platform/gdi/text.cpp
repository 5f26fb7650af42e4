// Text output and measuring with the DC's font. Text starts at the top left of its cell: the
// baseline lies the font's ascent below y. In OPAQUE mode the cell of the text is first filled
// with the background colour; glyphs are blended onto the pixels in the text colour, with grey
// levels on true-colour devices and without them on devices of few colours.
#include "gdi/font.h"
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <string_view>

namespace win16::gdi {
namespace {

// Returns null when the DC's font handle names no font, and the text functions then report
// failure. The sign of lfHeight has to outlive the scaling: in Windows a positive height asks for
// a cell height and a negative one for a character height, so a negative request goes to
// RealizeFont as a negative device height.
RealizedFont* FontOf(const DeviceContext& dc) {
    const Font* font = Find<Font>(dc.state.font);
    if (font == nullptr) return nullptr;
    int height = font->logical.lfHeight;
    int deviceHeight = ToDeviceHeight(dc.state, height);
    if (height < 0) deviceHeight = -deviceHeight;
    // A small height can scale down to 0, which as an lfHeight means the default size. One pixel,
    // with the sign kept, stays closest to the request.
    if (height != 0 && deviceHeight == 0) deviceHeight = height < 0 ? -1 : 1;
    return RealizeFont(font->logical, deviceHeight, ToDeviceWidth(dc.state, font->logical.lfWidth));
}

// v / 255 rounded, for v up to 255 * 255, without a division.
constexpr uint32_t Divide255(uint32_t v) {
    // For 255 * 255 = 65025 this gives (65153 + 254) >> 8 = 255; 127 gives 0 and 128 gives 1.
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

// Takes the surface position of the glyph's top left pixel. A glyph without coverage, which has
// nothing to index, leaves early.
void BlendGlyph(const Target& target, const Glyph& glyph, int x, int y, uint32_t pixel) {
    if (glyph.coverage.empty()) return;
    const Rect& clip = target.clip;
    // The part of the glyph inside the clip, in glyph coordinates.
    int top = std::max(0, clip.top - y), bottom = std::min(glyph.height, clip.bottom - y);
    // With the clip starting at 10 and x at 7, columns 0 to 2 are skipped. A glyph wholly outside
    // the clip gets an empty range, so the loops do not run.
    int left = std::max(0, clip.left - x), right = std::min(glyph.width, clip.right - x);
    for (int gy = top; gy < bottom; ++gy) {
        uint32_t* row = &target.surface->At(0, y + gy);
        const uint8_t* coverage = &glyph.coverage[static_cast<size_t>(gy) * glyph.width];
        for (int gx = left; gx < right; ++gx) {
            uint32_t a = coverage[gx];
            if (a == 0) continue;
            if (a == 255) {
                row[x + gx] = pixel;
                continue;
            }
            // Each channel is weighted on its own: black at coverage 64 over white leaves 255 *
            // 191 / 255 = 191.
            uint32_t d = row[x + gx], b = 255 - a;
            uint32_t red = Divide255(((d >> 16) & 0xFF) * b + ((pixel >> 16) & 0xFF) * a);
            uint32_t green = Divide255(((d >> 8) & 0xFF) * b + ((pixel >> 8) & 0xFF) * a);
            uint32_t blue = Divide255((d & 0xFF) * b + (pixel & 0xFF) * a);
            row[x + gx] = (red << 16) | (green << 8) | blue;
        }
    }
}

} // namespace
} // namespace win16::gdi

using namespace win16::gdi;

BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
    auto target = TargetOf(*context);
    if (!target) return FALSE;
    RealizedFont* font = FontOf(*context);
    if (font == nullptr) return FALSE;
    std::string_view chars(text != nullptr ? text : "", static_cast<size_t>(count));
    const TEXTMETRIC& tm = font->Metrics();
    Point p = ToDevice(context->state, x, y);
    p = Point{p.x + target->origin.x, p.y + target->origin.y};
    int width = font->TextWidth(chars);
    // The background has to come before the glyphs, because blending reads the pixels already
    // there.
    if (context->state.bkMode == OPAQUE)
        FillPixels(*target, Rect{p.x, p.y, p.x + width, p.y + tm.tmHeight},
                   DevicePixel(context->state.bkColor, target->bitsPixel));
    uint32_t pixel = DevicePixel(context->state.textColor, target->bitsPixel);
    // Blending makes in-between colours, which a device of few colours may lack.
    bool crisp = target->bitsPixel != 24;
    int baseline = p.y + tm.tmAscent;
    int pen = p.x;
    for (char c : chars) {
        // A plain char may be signed; as a BYTE, 0xE9 is character 233 and not a negative number.
        auto ch = static_cast<BYTE>(c);
        const Glyph& glyph = font->GlyphOf(ch, crisp);
        // The glyph's top counts upward from the baseline: baseline 20 and top 9 put its first row
        // at 11. Its left offset moves only the picture, not the pen.
        BlendGlyph(*target, glyph, pen + glyph.left, baseline - glyph.top, pixel);
        pen += font->Advance(ch);
    }
    // The underline's position counts down from the baseline, the strike-out's up from it.
    if (font->underline) {
        int top = baseline + font->underlinePosition;
        FillPixels(*target, Rect{p.x, top, p.x + width, top + font->underlineThickness}, pixel);
    }
    if (font->strikeOut) {
        int top = baseline - font->strikeOutPosition;
        FillPixels(*target, Rect{p.x, top, p.x + width, top + font->strikeOutThickness}, pixel);
    }
    return TRUE;
}

// Needs no drawing target, so it also measures on a DC without a surface. The text is measured in
// device pixels and then converted, from the same font and width that TextOut uses. Returns the
// width in the low word and the height in the high word, or 0 on failure.
DWORD WINAPI GetTextExtent(HDC dc, LPCSTR text, int count) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || count < 0 || (text == nullptr && count > 0)) return 0;
    RealizedFont* font = FontOf(*context);
    if (font == nullptr) return 0;
    std::string_view chars(text != nullptr ? text : "", static_cast<size_t>(count));
    int width = ToLogicalWidth(context->state, font->TextWidth(chars));
    int height = ToLogicalHeight(context->state, font->Metrics().tmHeight);
    return MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height));
}

BOOL WINAPI GetTextMetrics(HDC dc, TEXTMETRIC FAR* metrics) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || metrics == nullptr) return FALSE;
    RealizedFont* font = FontOf(*context);
    if (font == nullptr) return FALSE;
    // Works on a copy, so the font's own metrics stay in device pixels for TextOut. Only the
    // lengths are converted below; the other members pass through unchanged.
    TEXTMETRIC tm = font->Metrics();
    const DcState& s = context->state;
    auto h = [&](int16_t v) { return static_cast<int16_t>(ToLogicalHeight(s, v)); };
    auto w = [&](int16_t v) { return static_cast<int16_t>(ToLogicalWidth(s, v)); };
    tm.tmHeight = h(tm.tmHeight);
    tm.tmAscent = h(tm.tmAscent);
    tm.tmDescent = h(tm.tmDescent);
    tm.tmInternalLeading = h(tm.tmInternalLeading);
    tm.tmExternalLeading = h(tm.tmExternalLeading);
    tm.tmAveCharWidth = w(tm.tmAveCharWidth);
    tm.tmMaxCharWidth = w(tm.tmMaxCharWidth);
    tm.tmOverhang = w(tm.tmOverhang);
    *metrics = tm;
    return TRUE;
}
