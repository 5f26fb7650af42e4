// Font realization. Face names of Windows 3.1 map to the metric-compatible Liberation faces
// ("Helv", "MS Sans Serif" and "System" to Liberation Sans, "Tms Rmn" to Liberation Serif,
// "Courier" and the fixed system fonts to Liberation Mono); fontconfig finds the file of a face
// and substitutes another face when one is missing (face_lookup.h); the files found are kept.
// FreeType is loaded only while faces are opened and glyphs are made (freetype_library.h): once
// none was for a while, the realized fonts close their faces, keeping the metrics, advances and
// glyphs they have, and open them again from the same file at the same size when a new glyph is
// asked for.
//
// Sizes and metrics follow the TrueType rules of Windows: the cell (tmHeight) is the face's
// Windows ascent plus descent, the character height is the em; a positive logical height asks
// for a cell, a negative one for a character height. The average character width is the
// frequency-weighted average of the lower-case letters and the space, the classic definition
// that makes the bold sans-serif system font 7 pixels wide at its 16-pixel cell. Glyphs are
// hinted and drawn with grey levels, or without for devices of few colours.
#include "gdi/font.h"

#include "gdi/face_lookup.h"
#include "gdi/freetype_library.h"
#include "gdi/kept_lookups.h"

#include "kernel/codepage.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace win16::gdi {

struct RealizedFont::Face {
    FaceFile file;
    FT_F26Dot6 charWidth = 0; // the size set on the face: 26.6 points at 72 dots an inch
    FT_F26Dot6 charHeight = 0;
    FT_Face face = nullptr; // null while closed
    bool emboldenSynthesized = false;
    bool obliqueSynthesized = false;

    ~Face() { Close(); }

    // FreeType with the face open at its size; null when it cannot be opened.
    const FreeType* Open() {
        const FreeType* ft = OpenFreeType();
        if (ft == nullptr) return nullptr;
        if (face != nullptr) return ft;
        if (ft->newFace(ft->library, file.path.c_str(), file.index, &face) != 0) {
            face = nullptr;
            return nullptr;
        }
        if (charWidth != 0 && ft->setCharSize(face, charWidth, charHeight, 72, 72) != 0) {
            Close();
            return nullptr;
        }
        return ft;
    }

    bool SetSize(const FreeType& ft, FT_F26Dot6 width, FT_F26Dot6 height) {
        charWidth = width;
        charHeight = height;
        return ft.setCharSize(face, width, height, 72, 72) == 0;
    }

    void Close() {
        if (face != nullptr) DoneFace(face);
        face = nullptr;
    }
};

namespace {

// FreeType is unloaded once no face was opened and no glyph made for this long.
constexpr uint64_t kFreeTypeIdleMs = 2000;

// The hinting used for the glyphs with grey levels, and for the crisp ones.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_NORMAL;
constexpr FT_Int32 kCrispLoadFlags = FT_LOAD_TARGET_MONO;

// Larger sizes are drawn at this character height: glyph bitmaps must stay of a sensible size.
constexpr double kMaxEmPixels = 1024;
constexpr int kMaxCachedFonts = 64;

struct FontKey {
    std::string family;
    bool bold = false;
    bool italic = false;
    int height = 0;
    int width = 0;
    bool underline = false;
    bool strikeOut = false;
    int codePage = 0; // the glyphs of a byte are those of its character in the code page
    auto operator<=>(const FontKey&) const = default;
};

struct FontState {
    std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>> files;
    std::map<FontKey, std::unique_ptr<RealizedFont>> fonts;
};

FontState& State() {
    static FontState state;
    return state;
}

std::string Lower(const char* text) {
    std::string out;
    for (const char* p = text; *p != 0; ++p)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return out;
}

std::string HostFamily(const LOGFONT& font) {
    char name[LF_FACESIZE + 1] = {};
    std::copy_n(font.lfFaceName, LF_FACESIZE, name);
    std::string face = Lower(name);
    if (face == "helv" || face == "ms sans serif" || face == "system" || face == "arial" ||
        face == "helvetica")
        return "Liberation Sans";
    if (face == "tms rmn" || face == "ms serif" || face == "times new roman" || face == "times")
        return "Liberation Serif";
    if (face == "courier" || face == "courier new" || face == "terminal" || face == "fixedsys")
        return "Liberation Mono";
    if (!face.empty()) return name;
    // Without a name the pitch and family choose.
    if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH ||
        (font.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return "Liberation Mono";
    if ((font.lfPitchAndFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
    return "Liberation Sans";
}

std::optional<FaceFile> FindFaceFile(const std::string& family, bool bold, bool italic) {
    auto& cached = State().files;
    auto key = std::make_tuple(family, bold, italic);
    if (auto it = cached.find(key); it != cached.end()) return it->second;
    std::optional<FaceFile> found = LookUpFaceFile(family, bold, italic);
    cached[key] = found;
    return found;
}

// The Windows metrics of a face in font units: ascent, descent and the external leading.
struct FaceUnits {
    double upem = 2048;
    double ascent = 0;
    double descent = 0;
    double lineGap = 0;
    double underlinePosition = 0;
    double underlineThickness = 0;
    double strikeOutPosition = 0;
    double strikeOutThickness = 0;
};

FaceUnits UnitsOf(const FreeType& ft, FT_Face face) {
    FaceUnits u;
    u.upem = face->units_per_EM;
    u.ascent = face->ascender;
    u.descent = -face->descender;
    auto* os2 = static_cast<TT_OS2*>(ft.getSfntTable(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(ft.getSfntTable(face, FT_SFNT_HHEA));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        u.ascent = os2->usWinAscent;
        u.descent = os2->usWinDescent;
    }
    if (hhea != nullptr) {
        // The line gap beyond what the Windows ascent and descent already cover.
        double hheaHeight = hhea->Ascender - hhea->Descender;
        u.lineGap = std::max(0.0, hhea->Line_Gap - ((u.ascent + u.descent) - hheaHeight));
    }
    u.underlinePosition = -face->underline_position;
    u.underlineThickness = face->underline_thickness;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        u.strikeOutPosition = os2->yStrikeoutPosition;
        u.strikeOutThickness = os2->yStrikeoutSize;
    } else {
        u.strikeOutPosition = u.ascent / 3;
        u.strikeOutThickness = u.underlineThickness;
    }
    return u;
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// Loads a glyph at the face's size with the bold or slant that the face lacks, opening the face
// first when it is closed; FreeType, or null when the glyph cannot be loaded.
const FreeType* LoadGlyph(RealizedFont::Face& face, BYTE c, FT_Int32 flags) {
    const FreeType* ft = face.Open();
    if (ft == nullptr) return nullptr;
    FT_UInt index = ft->getCharIndex(face.face, kernel::AnsiToUnicode(c));
    if (ft->loadGlyph(face.face, index, flags) != 0) return nullptr;
    if (face.emboldenSynthesized) ft->embolden(face.face->glyph);
    if (face.obliqueSynthesized) ft->oblique(face.face->glyph);
    return ft;
}

std::array<int, 256> Advances(RealizedFont::Face& face) {
    std::array<int, 256> advances{};
    for (int c = 0; c < 256; ++c)
        if (LoadGlyph(face, static_cast<BYTE>(c), kLoadFlags) != nullptr)
            advances[static_cast<size_t>(c)] =
                static_cast<int>((face.face->glyph->advance.x + 32) >> 6);
    return advances;
}

// The average width of the letters "a" to "z" and the space, weighted by their frequency in
// English text.
double WeightedAverage(const std::array<int, 256>& advances) {
    static constexpr int kWeights[27] = {166, 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20,
                                         56,  56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2};
    double sum = 0, total = 0;
    for (int i = 0; i < 27; ++i) {
        BYTE c = i == 0 ? ' ' : static_cast<BYTE>('a' + i - 1);
        sum += kWeights[i] * advances[c];
        total += kWeights[i];
    }
    return sum / total;
}

BYTE FamilyBits(const std::string& family, bool fixedWidth, BYTE requested) {
    if (family == "Liberation Sans") return FF_SWISS;
    if (family == "Liberation Serif") return FF_ROMAN;
    if (family == "Liberation Mono" || fixedWidth) return FF_MODERN;
    return requested & 0xF0;
}

// What FreeType tells of a face at the size a font asks for: everything the font's metrics are
// made from.
struct Measures {
    FaceUnits units;
    bool fixedWidth = false;
    bool emboldenSynthesized = false;
    bool obliqueSynthesized = false;
    FT_F26Dot6 charWidth = 0; // the size set on the face last
    FT_F26Dot6 charHeight = 0;
    std::array<int, 256> advances{};
};

// The character height in pixels that a logical height asks for.
double EmPixels(const FontKey& key, const FaceUnits& units) {
    int height = key.height == 0 ? 16 : key.height;
    double em = height > 0 ? height * units.upem / (units.ascent + units.descent) : -height;
    return std::clamp(em, 1.0, kMaxEmPixels);
}

// Measures the open face at the font's size, and leaves it at that size.
std::optional<Measures> Measure(const FontKey& key, const FreeType& ft, RealizedFont::Face& face) {
    FT_Face f = face.face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return std::nullopt;
    Measures m;
    m.fixedWidth = FT_IS_FIXED_WIDTH(f);
    m.emboldenSynthesized = key.bold && (f->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    m.obliqueSynthesized = key.italic && (f->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    face.emboldenSynthesized = m.emboldenSynthesized;
    face.obliqueSynthesized = m.obliqueSynthesized;
    m.units = UnitsOf(ft, f);
    double em = EmPixels(key, m.units);
    auto emUnits = static_cast<FT_F26Dot6>(std::lround(em * 64));
    if (!face.SetSize(ft, emUnits, emUnits)) return std::nullopt;
    m.advances = Advances(face);
    if (key.width > 0) {
        // A width asks for that average character width: the face is scaled across.
        double average = std::max(1.0, WeightedAverage(m.advances));
        double emX = std::clamp(em * key.width / average, 1.0, kMaxEmPixels);
        if (!face.SetSize(ft, static_cast<FT_F26Dot6>(std::lround(emX * 64)), emUnits))
            return std::nullopt;
        m.advances = Advances(face);
    }
    m.charWidth = face.charWidth;
    m.charHeight = face.charHeight;
    return m;
}

// Measures are kept between runs (kept_lookups.h) under the face file, the request and the code
// page, which chooses the glyph of each byte; they depend on the face file and on FreeType itself.
std::string MeasuresQuestion(const FontKey& key, const FaceFile& file) {
    return "measures " + std::to_string(key.codePage) + " " + (key.bold ? "1 " : "0 ") +
           (key.italic ? "1 " : "0 ") + std::to_string(key.height) + " " +
           std::to_string(key.width) + " " + std::to_string(file.index) + " " + file.path;
}

std::string MeasuresAnswer(const Measures& m) {
    std::string text;
    auto number = [&text](auto value) {
        char digits[32];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        if (!text.empty()) text += ' ';
        text.append(digits, end);
    };
    const FaceUnits& u = m.units;
    for (double value : {u.upem, u.ascent, u.descent, u.lineGap, u.underlinePosition,
                         u.underlineThickness, u.strikeOutPosition, u.strikeOutThickness})
        number(value);
    number(static_cast<int>(m.fixedWidth));
    number(static_cast<int>(m.emboldenSynthesized));
    number(static_cast<int>(m.obliqueSynthesized));
    number(static_cast<long>(m.charWidth));
    number(static_cast<long>(m.charHeight));
    for (int advance : m.advances) number(advance);
    return text;
}

std::optional<Measures> ReadMeasures(std::string_view text) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    auto number = [&](auto& value) {
        while (at < end && *at == ' ') ++at;
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at) return false;
        at = next;
        return true;
    };
    Measures m;
    FaceUnits& u = m.units;
    int fixedWidth = 0, embolden = 0, oblique = 0;
    long charWidth = 0, charHeight = 0;
    if (!number(u.upem) || !number(u.ascent) || !number(u.descent) || !number(u.lineGap) ||
        !number(u.underlinePosition) || !number(u.underlineThickness) ||
        !number(u.strikeOutPosition) || !number(u.strikeOutThickness) || !number(fixedWidth) ||
        !number(embolden) || !number(oblique) || !number(charWidth) || !number(charHeight))
        return std::nullopt;
    for (int& advance : m.advances)
        if (!number(advance)) return std::nullopt;
    if (at != end || u.upem <= 0 || charWidth <= 0 || charHeight <= 0) return std::nullopt;
    m.fixedWidth = fixedWidth != 0;
    m.emboldenSynthesized = embolden != 0;
    m.obliqueSynthesized = oblique != 0;
    m.charWidth = charWidth;
    m.charHeight = charHeight;
    return m;
}

// The font's metrics, made from the face's measures as Windows makes a TrueType font's.
std::unique_ptr<RealizedFont> Build(const FontKey& key, const LOGFONT& logical, const Measures& m,
                                    std::unique_ptr<RealizedFont::Face> face) {
    const FaceUnits& units = m.units;
    const std::array<int, 256>& advances = m.advances;
    int height = key.height == 0 ? 16 : key.height;
    double em = EmPixels(key, units);
    TEXTMETRIC tm{};
    double scale = em / units.upem;
    tm.tmAscent = static_cast<int16_t>(Round(units.ascent * scale));
    if (height > 0) {
        tm.tmHeight = static_cast<int16_t>(height);
        tm.tmDescent = static_cast<int16_t>(height - tm.tmAscent);
    } else {
        tm.tmDescent = static_cast<int16_t>(Round(units.descent * scale));
        tm.tmHeight = static_cast<int16_t>(tm.tmAscent + tm.tmDescent);
    }
    tm.tmInternalLeading = static_cast<int16_t>(std::max(0, tm.tmHeight - Round(em)));
    tm.tmExternalLeading = static_cast<int16_t>(Round(units.lineGap * scale));
    tm.tmAveCharWidth = static_cast<int16_t>(Round(WeightedAverage(advances)));
    int widest = 0;
    for (int c = 0x20; c < 256; ++c) widest = std::max(widest, advances[static_cast<size_t>(c)]);
    tm.tmMaxCharWidth = static_cast<int16_t>(widest);
    tm.tmWeight = static_cast<int16_t>(key.bold ? FW_BOLD : FW_NORMAL);
    tm.tmItalic = key.italic ? 1 : 0;
    tm.tmUnderlined = key.underline ? 1 : 0;
    tm.tmStruckOut = key.strikeOut ? 1 : 0;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    // The low bits say "variable pitch", "vector" and "TrueType", as for a TrueType font.
    BYTE pitch = m.fixedWidth ? 0x00 : 0x01;
    tm.tmPitchAndFamily = static_cast<BYTE>(
        FamilyBits(key.family, m.fixedWidth, logical.lfPitchAndFamily) | pitch | 0x06);
    tm.tmCharSet = kernel::AnsiCharSet();
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

    auto font = std::make_unique<RealizedFont>(std::move(face), tm, advances);
    font->underline = key.underline;
    font->strikeOut = key.strikeOut;
    font->underlinePosition = std::max(1, Round(units.underlinePosition * scale));
    font->underlineThickness = std::max(1, Round(units.underlineThickness * scale));
    font->strikeOutPosition = std::max(1, Round(units.strikeOutPosition * scale));
    font->strikeOutThickness = std::max(1, Round(units.strikeOutThickness * scale));
    return font;
}

// A font whose measures were kept is made without FreeType: its face is opened at its size when
// the first glyph is asked for.
std::unique_ptr<RealizedFont> Realize(const FontKey& key, const LOGFONT& logical) {
    auto file = FindFaceFile(key.family, key.bold, key.italic);
    if (!file) return nullptr;
    auto face = std::make_unique<RealizedFont::Face>();
    face->file = *file;
    const std::string question = MeasuresQuestion(key, *file);
    if (auto answer = KeptAnswerNow(question))
        if (auto kept = ReadMeasures(*answer)) {
            face->charWidth = kept->charWidth;
            face->charHeight = kept->charHeight;
            face->emboldenSynthesized = kept->emboldenSynthesized;
            face->obliqueSynthesized = kept->obliqueSynthesized;
            return Build(key, logical, *kept, std::move(face));
        }
    int64_t openedAt = RealTimeNs();
    const FreeType* ft = face->Open();
    if (ft == nullptr) return nullptr;
    auto measures = Measure(key, *ft, *face);
    if (!measures) return nullptr;
    std::string library = FreeTypeLibraryFile();
    if (!library.empty())
        KeepAnswerNow(question, MeasuresAnswer(*measures), {file->path, library}, openedAt);
    return Build(key, logical, *measures, std::move(face));
}

} // namespace

RealizedFont::RealizedFont(std::unique_ptr<Face> face, const TEXTMETRIC& metrics,
                           const std::array<int, 256>& advances)
    : face_(std::move(face)), metrics_(metrics), advances_(advances) {}

RealizedFont::~RealizedFont() = default;

void RealizedFont::CloseFace() {
    face_->Close();
}

int RealizedFont::TextWidth(std::string_view text) const {
    int width = 0;
    for (char c : text) width += advances_[static_cast<BYTE>(c)];
    return width;
}

const Glyph& RealizedFont::GlyphOf(BYTE c, bool crisp) {
    auto& slot = crisp ? crispGlyphs_[c] : glyphs_[c];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& glyph = *slot;
    const FreeType* ft = LoadGlyph(*face_, c, crisp ? kCrispLoadFlags : kLoadFlags);
    if (ft == nullptr) return glyph;
    FT_GlyphSlot g = face_->face->glyph;
    if (ft->renderGlyph(g, crisp ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = g->bitmap;
    glyph.left = g->bitmap_left;
    glyph.top = g->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                value = static_cast<uint8_t>(row[x] * 255 / std::max(1, bitmap.num_grays - 1));
            glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
        }
    }
    return glyph;
}

RealizedFont* RealizeFont(const LOGFONT& font, int height, int width) {
    FontKey key;
    key.family = HostFamily(font);
    key.bold = font.lfWeight >= 600;
    key.italic = font.lfItalic != 0;
    key.height = height;
    key.width = std::max(0, width);
    key.underline = font.lfUnderline != 0;
    key.strikeOut = font.lfStrikeOut != 0;
    key.codePage = kernel::AnsiCodePage();
    auto& fonts = State().fonts;
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    if (static_cast<int>(fonts.size()) >= kMaxCachedFonts) fonts.clear();
    auto realized = Realize(key, font);
    if (!realized) return nullptr;
    return (fonts[key] = std::move(realized)).get();
}

void UnloadFreeTypeWhenIdle(uint64_t now) {
    if (!FreeTypeUnusedFor(now, kFreeTypeIdleMs)) return;
    for (auto& [key, font] : State().fonts) font->CloseFace();
    CloseFreeType();
    // FreeType's faces and caches were many blocks near the heap's top.
    malloc_trim(0);
}

} // namespace win16::gdi
