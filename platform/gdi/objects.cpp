// GDI's object table and what every kind of object shares: the stock objects, SelectObject,
// DeleteObject and GetObject.
//
// An object selected into a DC (or held by a state that SaveDC kept) cannot be deleted:
// DeleteObject answers FALSE and the object stays, so that no DC ever draws with a freed object.
// Stock objects are never deleted; DeleteObject on one answers TRUE and does nothing, as Windows
// does.
#include "gdi/gdi_internal.h"

#include "gdi/display.h"
#include <win16/handle_table.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace win16::gdi {
namespace {

struct ObjectState {
    HandleTable<GdiObject> table;
    bool stockMade = false;
    std::array<HGDIOBJ, SYSTEM_FIXED_FONT + 1> stock{};
    HBITMAP stockBitmap = 0;
};

ObjectState& State() {
    static ObjectState state;
    return state;
}

HGDIOBJ AddStock(GdiObject object) {
    object.stock = true;
    return State().table.Add(std::make_unique<GdiObject>(std::move(object)));
}

GdiObject StockFont(int height, int weight, BYTE pitchAndFamily, const char* face) {
    Font font;
    font.logical.lfHeight = static_cast<int16_t>(height);
    font.logical.lfWeight = static_cast<int16_t>(weight);
    font.logical.lfCharSet = ANSI_CHARSET;
    font.logical.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(font.logical.lfFaceName, face, LF_FACESIZE - 1);
    return GdiObject{false, 0, font};
}

// The stock objects of Windows 3.1 on a VGA display. The system font is a bold proportional
// sans-serif font with a 16-pixel cell; the fixed fonts are monospaced ones of the sizes of the
// VGA raster fonts; ANSI_VAR_FONT is the 8-point "Helv" of dialog text.
void MakeStockObjects() {
    auto& s = State();
    if (s.stockMade) return;
    s.stockMade = true;
    s.stock[WHITE_BRUSH] = AddStock({false, 0, Brush{false, RGB(255, 255, 255)}});
    s.stock[LTGRAY_BRUSH] = AddStock({false, 0, Brush{false, RGB(192, 192, 192)}});
    s.stock[GRAY_BRUSH] = AddStock({false, 0, Brush{false, RGB(128, 128, 128)}});
    s.stock[DKGRAY_BRUSH] = AddStock({false, 0, Brush{false, RGB(64, 64, 64)}});
    s.stock[BLACK_BRUSH] = AddStock({false, 0, Brush{false, RGB(0, 0, 0)}});
    s.stock[NULL_BRUSH] = AddStock({false, 0, Brush{true, 0}});
    s.stock[WHITE_PEN] = AddStock({false, 0, Pen{PS_SOLID, 1, RGB(255, 255, 255)}});
    s.stock[BLACK_PEN] = AddStock({false, 0, Pen{PS_SOLID, 1, RGB(0, 0, 0)}});
    s.stock[NULL_PEN] = AddStock({false, 0, Pen{PS_NULL, 1, 0}});
    s.stock[OEM_FIXED_FONT] =
        AddStock(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
    s.stock[ANSI_FIXED_FONT] =
        AddStock(StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
    s.stock[ANSI_VAR_FONT] = AddStock(StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Helv"));
    s.stock[SYSTEM_FONT] = AddStock(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    s.stock[DEVICE_DEFAULT_FONT] =
        AddStock(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    s.stock[DEFAULT_PALETTE] = AddStock({false, 0, Palette{Display().colors == 16 ? 16 : 20}});
    s.stock[SYSTEM_FIXED_FONT] =
        AddStock(StockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
    s.stockBitmap = AddStock({false, 0, Bitmap{std::make_shared<Surface>(1, 1, 0), 1, 0}});
}

void RetainHandle(HGDIOBJ handle) {
    if (GdiObject* object = FindObject(handle)) ++object->references;
}

void ReleaseHandle(HGDIOBJ handle) {
    GdiObject* object = FindObject(handle);
    if (object != nullptr && object->references > 0) --object->references;
}

template <typename T> int CopyOut(const T& record, int size, void* buffer) {
    if (buffer == nullptr) return static_cast<int>(sizeof(T));
    if (size <= 0) return 0;
    int bytes = size < static_cast<int>(sizeof(T)) ? size : static_cast<int>(sizeof(T));
    std::memcpy(buffer, &record, static_cast<size_t>(bytes));
    return bytes;
}

} // namespace

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.Empty()) return Rect{};
    return r;
}

Rect Normalized(int x1, int y1, int x2, int y2) {
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

HGDIOBJ AddObject(GdiObject object) {
    MakeStockObjects();
    return State().table.Add(std::make_unique<GdiObject>(std::move(object)));
}

GdiObject* FindObject(HGDIOBJ handle) {
    MakeStockObjects();
    return State().table.Get(handle);
}

bool RemoveObject(HGDIOBJ handle) {
    return State().table.Remove(handle);
}

HBITMAP StockBitmap() {
    MakeStockObjects();
    return State().stockBitmap;
}

DcState DefaultState(bool memory) {
    MakeStockObjects();
    DcState state;
    state.brush = State().stock[WHITE_BRUSH];
    state.pen = State().stock[BLACK_PEN];
    state.font = State().stock[SYSTEM_FONT];
    state.bitmap = memory ? State().stockBitmap : 0;
    return state;
}

void Retain(const DcState& state) {
    RetainHandle(state.brush);
    RetainHandle(state.pen);
    RetainHandle(state.font);
    RetainHandle(state.bitmap);
}

void Release(const DcState& state) {
    ReleaseHandle(state.brush);
    ReleaseHandle(state.pen);
    ReleaseHandle(state.font);
    ReleaseHandle(state.bitmap);
}

namespace {

// Makes `next` the DC's current state without counting or releasing any object.
void PutState(HDC handle, DeviceContext& dc, DcState next) {
    if (dc.kind == DeviceContext::Kind::Memory && next.bitmap != dc.state.bitmap) {
        if (auto* old = Find<Bitmap>(dc.state.bitmap); old != nullptr && old->selectedIn == handle)
            old->selectedIn = 0;
        if (auto* bitmap = Find<Bitmap>(next.bitmap)) {
            if (!FindObject(next.bitmap)->stock) bitmap->selectedIn = handle;
            dc.surface = bitmap->surface;
            dc.bitsPixel = bitmap->bitsPixel;
            dc.area = Rect{0, 0, bitmap->surface->width, bitmap->surface->height};
        }
    }
    dc.state = std::move(next);
}

} // namespace

void ReplaceState(HDC handle, DeviceContext& dc, DcState next) {
    Release(dc.state);
    PutState(handle, dc, std::move(next));
}

} // namespace win16::gdi

using namespace win16::gdi;

HGDIOBJ WINAPI GetStockObject(int object) {
    MakeStockObjects();
    if (object < 0 || object > SYSTEM_FIXED_FONT) return 0;
    return State().stock[static_cast<size_t>(object)];
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = FindDc(dc);
    GdiObject* selected = FindObject(object);
    if (context == nullptr || selected == nullptr) return 0;
    DcState next = context->state;
    HGDIOBJ* slot = nullptr;
    if (std::holds_alternative<Brush>(selected->data)) {
        slot = &next.brush;
    } else if (std::holds_alternative<Pen>(selected->data)) {
        slot = &next.pen;
    } else if (std::holds_alternative<Font>(selected->data)) {
        slot = &next.font;
    } else if (auto* bitmap = std::get_if<Bitmap>(&selected->data)) {
        // Bitmaps go into memory DCs only, and into one at a time.
        if (context->kind != DeviceContext::Kind::Memory) return 0;
        if (bitmap->selectedIn != 0 && bitmap->selectedIn != dc) return 0;
        slot = &next.bitmap;
    } else {
        return 0; // palettes are selected with SelectPalette, DCs never
    }
    HGDIOBJ previous = *slot;
    *slot = object;
    // Only the selected object changes hands: the state's other objects stay counted as they are.
    RetainHandle(object);
    ReleaseHandle(previous);
    PutState(dc, *context, std::move(next));
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    GdiObject* record = FindObject(object);
    if (record == nullptr) return FALSE;
    if (record->stock) return TRUE;
    if (std::holds_alternative<DeviceContext>(record->data)) return FALSE; // DeleteDC's work
    if (record->references > 0) return FALSE;
    return RemoveObject(object) ? TRUE : FALSE;
}

int WINAPI GetObject(HGDIOBJ object, int size, void FAR* buffer) {
    GdiObject* record = FindObject(object);
    if (record == nullptr) return 0;
    if (auto* brush = std::get_if<Brush>(&record->data)) {
        LOGBRUSH logical{static_cast<UINT>(brush->null ? BS_NULL : BS_SOLID), brush->color, 0};
        return CopyOut(logical, size, buffer);
    }
    if (auto* pen = std::get_if<Pen>(&record->data)) {
        LOGPEN logical{
            static_cast<UINT>(pen->style), {static_cast<int16_t>(pen->width), 0}, pen->color};
        return CopyOut(logical, size, buffer);
    }
    if (auto* font = std::get_if<Font>(&record->data)) return CopyOut(font->logical, size, buffer);
    if (auto* bitmap = std::get_if<Bitmap>(&record->data)) {
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = static_cast<int16_t>(bitmap->surface->width);
        info.bmHeight = static_cast<int16_t>(bitmap->surface->height);
        // Rows of device-dependent bitmaps are padded to whole 16-bit words.
        info.bmWidthBytes =
            static_cast<int16_t>((bitmap->surface->width * bitmap->bitsPixel + 15) / 16 * 2);
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<BYTE>(bitmap->bitsPixel);
        info.bmBits = nullptr;
        return CopyOut(info, size, buffer);
    }
    if (auto* palette = std::get_if<Palette>(&record->data)) {
        // A palette answers the number of its entries, as a WORD.
        WORD entries = static_cast<WORD>(palette->entries);
        return CopyOut(entries, size, buffer);
    }
    return 0;
}
