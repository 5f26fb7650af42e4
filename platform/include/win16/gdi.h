// GDI: device contexts, drawing objects, bitmaps, blits, flood fill and text, as Windows 3.1's GDI
// gives them. Included by <windows.h>.
#pragma once

// Declares the drawing surface a program works through: handle types, constants, records and calls
// that nearly all take an `HDC`. A program obtains a device context, creates or fetches pens,
// brushes, fonts and bitmaps, selects them into it, and then draws with whatever is selected.
// Selections, colours, modes, origins, the current position and the clip region are state held by
// the context, so the order of calls matters. Cleanup runs backwards: put the earlier objects
// back, then delete what was created.
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HFONT;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef DWORD COLORREF;

// Red sits in the lowest byte, and each component is cut to a byte before shifting so that it
// cannot spill into its neighbour: RGB(255, 128, 0) gives 0x000080FF.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
// The WORD cast drops blue before the shift: 0x000080FF becomes 0x80FF, then 0x80.
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// Cannot collide with a colour made by RGB, whose top byte is zero.
#define CLR_INVALID 0xFFFFFFFF

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Mapping modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Raster operations.
#define SRCCOPY 0x00CC0020L
// The third byte is a truth table over source 0xCC, destination 0xAA and pattern 0xF0: here 0xCC |
// 0xAA = 0xEE, and SRCAND has 0xCC & 0xAA = 0x88.
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define NOTSRCCOPY 0x00330008L
#define DSTINVERT 0x00550009L
#define PATCOPY 0x00F00021L
#define PATINVERT 0x005A0049L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// ExtFloodFill.
#define FLOODFILLBORDER 0
// Fills outward while pixels have the given colour; FLOODFILLBORDER instead fills until it meets
// that colour.
#define FLOODFILLSURFACE 1

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_INSIDEFRAME 6

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Region types, as IntersectClipRect answers them.
#define ERROR 0
// An empty region is still a success, so test against ERROR, not for "nothing left to draw".
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// GetDeviceCaps.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DT_RASDISPLAY 1

// Font weights and families for CreateFont.
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// Families use the high four bits and pitch the low ones, so both fit one byte: FF_SWISS |
// VARIABLE_PITCH is 0x22.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    // Not part of tmHeight; line spacing is tmHeight + tmExternalLeading.
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

struct BITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void FAR* bmBits;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    // Only x carries the width; y is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
};

#define LF_FACESIZE 32
struct LOGFONT {
    // Negative asks for character height without internal leading, positive for cell height: 10
    // points at 96 pixels per inch is -(10 * 96 / 72), about -13.
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Holds 31 characters and the terminator.
    char lfFaceName[LF_FACESIZE];
};

// Device contexts.
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void FAR* initData);
HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void FAR* initData);
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
int WINAPI SaveDC(HDC dc);
// `saved` is SaveDC's answer, or -1 for the latest save; states saved after it are discarded too.
BOOL WINAPI RestoreDC(HDC dc, int saved);
int WINAPI GetDeviceCaps(HDC dc, int index);

// Objects.
HGDIOBJ WINAPI GetStockObject(int object);
// Answers the object replaced; keep it, since it must be selected again before the new one is
// deleted.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI GetObject(HGDIOBJ object, int size, void FAR* buffer);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                        LPCSTR faceName);
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* font);

// Bitmaps.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void FAR* bits);
// Takes its format from `dc`: a fresh memory context holds a monochrome bitmap, so pass the
// screen's context to get colour.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG bytes, void FAR* bits);

// Colours and modes.
COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC dc);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC dc);
int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
// The brush origin: where the pattern of the brush selected next starts, in device pixels. The
// old origin comes back as x in the low word and y in the high word.
DWORD WINAPI SetBrushOrg(HDC dc, int x, int y);
DWORD WINAPI GetBrushOrg(HDC dc);
// Lets a brush be aligned to the DC's brush origin again the next time it is selected; TRUE for
// a brush or palette, FALSE for any other handle.
BOOL WINAPI UnrealizeObject(HGDIOBJ object);
int WINAPI SetMapMode(HDC dc, int mode);
int WINAPI GetMapMode(HDC dc);
BOOL WINAPI DPtoLP(HDC dc, POINT FAR* points, int count);
BOOL WINAPI LPtoDP(HDC dc, POINT FAR* points, int count);
// Moves the logical origin: in MM_TEXT with window origin y 100 and viewport origin 0, logical y
// 130 lands on device y 30.
DWORD WINAPI SetWindowOrg(HDC dc, int x, int y);
DWORD WINAPI SetViewportOrg(HDC dc, int x, int y);

// Drawing.
COLORREF WINAPI GetPixel(HDC dc, int x, int y);
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                   DWORD rop);
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                       int swidth, int sheight, DWORD rop);
// Has no source context, so only operations that ignore the source fit, such as PATCOPY, PATINVERT
// or DSTINVERT.
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type);
// Right and bottom edges are excluded: (0, 0, 10, 10) covers pixels 0 to 9.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
DWORD WINAPI MoveTo(HDC dc, int x, int y);
// Draws from the current position up to but not including (x, y), then makes that point current,
// so chained calls join up.
BOOL WINAPI LineTo(HDC dc, int x, int y);
// Can only shrink the clip region; bracket it with SaveDC and RestoreDC to get the wider one back.
int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// Text.
BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count);
// Measures with the font selected in `dc`, so select the font before asking.
DWORD WINAPI GetTextExtent(HDC dc, LPCSTR text, int count); // LOWORD width, HIWORD height
BOOL WINAPI GetTextMetrics(HDC dc, TEXTMETRIC FAR* metrics);
