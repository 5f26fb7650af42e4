// Logical fonts: CreateFont and CreateFontIndirect keep the description the program gave; the
// face and size that show it are chosen when text is drawn or measured (font.cpp).
#include "gdi/gdi_internal.h"

#include <cstring>

using namespace win16::gdi;

HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* font) {
    if (font == nullptr) return 0;
    Font record;
    record.logical = *font;
    // The face name is cut to its field, whatever the caller left in the last byte.
    record.logical.lfFaceName[LF_FACESIZE - 1] = 0;
    return AddObject(GdiObject{false, 0, record});
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                        LPCSTR faceName) {
    LOGFONT font{};
    font.lfHeight = static_cast<int16_t>(height);
    font.lfWidth = static_cast<int16_t>(width);
    font.lfEscapement = static_cast<int16_t>(escapement);
    font.lfOrientation = static_cast<int16_t>(orientation);
    font.lfWeight = static_cast<int16_t>(weight);
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    font.lfCharSet = charSet;
    font.lfOutPrecision = outPrecision;
    font.lfClipPrecision = clipPrecision;
    font.lfQuality = quality;
    font.lfPitchAndFamily = pitchAndFamily;
    if (faceName != nullptr) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}
