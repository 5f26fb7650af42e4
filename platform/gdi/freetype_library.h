// FreeType, with the image and compression libraries it links (about a megabyte of pages), is
// needed only while faces are opened and glyphs are made. A realized font keeps its metrics, its
// advances and the glyphs it has drawn, so a program that sits idle needs none of it: the library
// is loaded on first use and the font cache unloads it when none was made for a while (font.h).
#pragma once

#include <cstdint>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace win16::gdi {

// The calls the font code makes, from the loaded library, and the library object they work on.
struct FreeType {
    FT_Library library = nullptr;
    decltype(&FT_Init_FreeType) initFreeType = nullptr;
    decltype(&FT_Done_FreeType) doneFreeType = nullptr;
    decltype(&FT_New_Face) newFace = nullptr;
    decltype(&FT_Done_Face) doneFace = nullptr;
    decltype(&FT_Set_Char_Size) setCharSize = nullptr;
    decltype(&FT_Get_Sfnt_Table) getSfntTable = nullptr;
    decltype(&FT_Get_Char_Index) getCharIndex = nullptr;
    decltype(&FT_Load_Glyph) loadGlyph = nullptr;
    decltype(&FT_Render_Glyph) renderGlyph = nullptr;
    decltype(&FT_GlyphSlot_Embolden) embolden = nullptr;
    decltype(&FT_GlyphSlot_Oblique) oblique = nullptr;
};

// The loaded library with its library object made, loading it first. Null when the library or
// one of its calls is missing, or FreeType cannot start.
const FreeType* OpenFreeType();

// The file the library was loaded from; empty while it is not loaded.
std::string FreeTypeLibraryFile();

// True when FreeType is open and OpenFreeType was not called for `ms` milliseconds before `now`.
// The calls are seen by these checks: the first check after a call takes `now` as its time.
bool FreeTypeUnusedFor(uint64_t now, uint64_t ms);

// Ends a face opened with the library. Nothing when the library was closed already: ending the
// library object ended its faces with it.
void DoneFace(FT_Face face);

// Ends the library object and unloads the library. Every face opened with it must be done first.
void CloseFreeType();

} // namespace win16::gdi
