// The GDI's own records: brushes, pens, fonts, bitmaps and device contexts, all in one table of
// 16-bit handles (as in Windows, where they share GDI's heap, so that no object can be mistaken
// for another of a different kind), and the internal calls that one file of GDI makes into
// another: reference counting of selections, the logical-to-device mapping and the drawing target
// that a device context resolves to.
#pragma once

#include <windows.h>

#include "gdi/surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace win16::gdi {

// Points and rectangles in full int width; the Win16 records are 16-bit and would wrap in the
// middle of a computation.
struct Point {
    int x = 0;
    int y = 0;
};

// Right and bottom exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

Rect Intersect(const Rect& a, const Rect& b);
// The rectangle between two corners, whichever way round they are given.
Rect Normalized(int x1, int y1, int x2, int y2);

// ---- Objects
// -------------------------------------------------------------------------------------

struct Brush {
    bool null = false;
    COLORREF color = 0;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1; // 0 is drawn as 1, as Windows draws a "cosmetic" pen
    COLORREF color = 0;
};

struct Font {
    LOGFONT logical{};
};

struct Bitmap {
    std::shared_ptr<Surface> surface;
    int bitsPixel = 24; // 1 (monochrome), 4 (the VGA colours) or 24
    HDC selectedIn = 0; // the memory DC whose current state holds it
};

struct Palette {
    int entries = 0;
};

// What SaveDC keeps and RestoreDC brings back: the selections and every attribute.
struct DcState {
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0; // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int mapMode = MM_TEXT;
    Point windowOrg;
    Point windowExt{1, 1};
    Point viewportOrg;
    Point viewportExt{1, 1};
    Point position;           // the current position of MoveTo and LineTo, logical
    Point brushOrg;           // where a brush's pattern starts, in device pixels
    std::optional<Rect> clip; // the clip rectangle in device coordinates; none: the whole area
};

struct DeviceContext {
    enum class Kind { Information, Display, Window, Memory };
    Kind kind = Kind::Information;
    std::shared_ptr<Surface> surface; // null for information contexts
    Point origin;                     // device (0, 0) in surface pixels
    Rect area;                        // the surface pixels this DC may draw in
    int bitsPixel = 24;
    DcState state;
    std::vector<DcState> saved;
};

struct GdiObject {
    bool stock = false;
    int references = 0; // how many DC states (current or saved) hold it
    std::variant<Brush, Pen, Font, Bitmap, Palette, DeviceContext> data;
};

// Stores a DC with its state's objects counted, and answers its handle (0 when the table is
// full).
HDC AddDc(DeviceContext dc);
// Stores an object and answers its handle (0 when the table is full).
HGDIOBJ AddObject(GdiObject object);
GdiObject* FindObject(HGDIOBJ handle);
bool RemoveObject(HGDIOBJ handle);

template <typename T> T* Find(HGDIOBJ handle) {
    GdiObject* object = FindObject(handle);
    return object != nullptr ? std::get_if<T>(&object->data) : nullptr;
}
inline DeviceContext* FindDc(HDC dc) {
    return Find<DeviceContext>(dc);
}

// The state every new DC starts with: white brush, black pen, the system font, and for memory
// DCs the 1x1 monochrome bitmap that Windows selects into them.
DcState DefaultState(bool memory);
HBITMAP StockBitmap();

// Counts the states that hold an object; a counted object cannot be deleted.
void Retain(const DcState& state);
void Release(const DcState& state);
// Makes `next` the DC's current state: the objects of the old state are released (the caller
// has retained those of the new one), and a memory DC draws on the bitmap `next` selects.
void ReplaceState(HDC handle, DeviceContext& dc, DcState next);

// ---- Mapping
// -------------------------------------------------------------------------------------

Point ToDevice(const DcState& state, int x, int y);
Point ToLogical(const DcState& state, int x, int y);
// A logical rectangle between two corners in device coordinates, normalized.
Rect ToDeviceRect(const DcState& state, int x1, int y1, int x2, int y2);
// Logical lengths as device pixels and back (their size only).
int ToDeviceWidth(const DcState& state, int width);
int ToDeviceHeight(const DcState& state, int height);
int ToLogicalWidth(const DcState& state, int width);
int ToLogicalHeight(const DcState& state, int height);

// ---- Drawing targets
// -----------------------------------------------------------------------------

// Where a DC's drawing lands: its surface, the pixels it may touch (the DC's area, its clip
// rectangle and the surface's bounds together, in surface pixels), the offset from device to
// surface coordinates and the depth that drawn colours are matched to.
struct Target {
    Surface* surface = nullptr;
    Rect clip;
    Point origin;
    int bitsPixel = 24;
};

// The target of a DC, or nothing for an information context or a DC without a surface.
std::optional<Target> TargetOf(DeviceContext& dc);

// The pixel that a colour becomes on a target of `bitsPixel` bits.
uint32_t DevicePixel(COLORREF color, int bitsPixel);
// The pixel of a DC's selected brush on its target, or nothing for the null brush.
std::optional<uint32_t> BrushPixel(const DeviceContext& dc, int bitsPixel);

// Fills a rectangle of surface pixels with one pixel, inside the target's clip.
void FillPixels(const Target& target, Rect rect, uint32_t pixel);
// Combines a rectangle of surface pixels with a pattern pixel by a ternary raster operation (the
// high word's low byte of a ROP code) that does not use a source.
void CombinePixels(const Target& target, Rect rect, uint32_t pattern, uint8_t rop3);

// ---- Raster operations
// ---------------------------------------------------------------------------

constexpr uint8_t Rop3Of(DWORD rop) {
    return static_cast<uint8_t>((rop >> 16) & 0xFF);
}
// An operation uses the source when its result differs for the two source values, and the
// pattern likewise.
constexpr bool RopUsesSource(uint8_t rop3) {
    return ((rop3 >> 2) ^ rop3) & 0x33;
}
constexpr bool RopUsesPattern(uint8_t rop3) {
    return ((rop3 >> 4) ^ rop3) & 0x0F;
}

// The result of a ternary raster operation on pattern, source and destination pixels: bit i of
// the operation's code is the result for pattern bit (i & 4), source bit (i & 2) and destination
// bit (i & 1).
constexpr uint32_t ApplyRop3(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop3) {
    case 0x00: return 0;
    case 0xFF: return 0x00FFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x33: return ~s & 0x00FFFFFF;
    case 0x55: return ~d & 0x00FFFFFF;
    case 0x5A: return (p ^ d) & 0x00FFFFFF;
    case 0x66: return (s ^ d) & 0x00FFFFFF;
    case 0x88: return s & d;
    case 0xEE: return (s | d) & 0x00FFFFFF;
    default: break;
    }
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((rop3 & (1 << i)) == 0) continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result & 0x00FFFFFF;
}

} // namespace win16::gdi
