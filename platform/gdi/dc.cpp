// Device contexts: information contexts and DCs of the display, memory DCs, saving and restoring
// their states, and what the display device says about itself. USER's window DCs are made in
// surface.cpp.
//
// The display is the only device this system has; printers are not installed, so CreateDC and
// CreateIC answer null for every other driver.
#include <windows.h>

#include "gdi/display.h"
#include "gdi/gdi_internal.h"

#include <cctype>
#include <string_view>

namespace win16::gdi {
namespace {

bool IsDisplayDriver(LPCSTR driver) {
    if (driver == nullptr) return false;
    std::string_view name = driver;
    std::string_view display = "DISPLAY";
    if (name.size() != display.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != display[i]) return false;
    return true;
}

} // namespace

HDC AddDc(DeviceContext dc) {
    Retain(dc.state);
    HBITMAP bitmap = dc.state.bitmap;
    DcState state = dc.state;
    HDC handle = AddObject(GdiObject{false, 0, std::move(dc)});
    if (handle == 0) {
        Release(state);
        return 0;
    }
    if (auto* selected = Find<Bitmap>(bitmap); selected != nullptr && !FindObject(bitmap)->stock)
        selected->selectedIn = handle;
    return handle;
}

} // namespace win16::gdi

using namespace win16::gdi;

HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void FAR* initData) {
    if (!IsDisplayDriver(driver)) return 0;
    DeviceContext dc;
    dc.kind = DeviceContext::Kind::Display;
    dc.bitsPixel = Display().bitsPixel;
    dc.surface = ScreenSurface();
    dc.area = Rect{0, 0, dc.surface->width, dc.surface->height};
    dc.state = DefaultState(false);
    return AddDc(std::move(dc));
}

HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void FAR* initData) {
    if (!IsDisplayDriver(driver)) return 0;
    DeviceContext dc;
    dc.kind = DeviceContext::Kind::Information;
    dc.bitsPixel = Display().bitsPixel;
    dc.state = DefaultState(false);
    return AddDc(std::move(dc));
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
    // Null stands for the display; every DC here is one of the display.
    if (dc != 0 && FindDc(dc) == nullptr) return 0;
    DeviceContext memory;
    memory.kind = DeviceContext::Kind::Memory;
    memory.state = DefaultState(true);
    auto* bitmap = Find<Bitmap>(memory.state.bitmap);
    memory.surface = bitmap->surface;
    memory.bitsPixel = bitmap->bitsPixel;
    memory.area = Rect{0, 0, 1, 1};
    return AddDc(std::move(memory));
}

BOOL WINAPI DeleteDC(HDC dc) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return FALSE;
    // The bitmap selected into a memory DC is free again for another DC.
    if (auto* bitmap = Find<Bitmap>(context->state.bitmap); bitmap != nullptr) {
        if (bitmap->selectedIn == dc) bitmap->selectedIn = 0;
    }
    Release(context->state);
    for (const DcState& saved : context->saved) Release(saved);
    RemoveObject(dc);
    return TRUE;
}

int WINAPI SaveDC(HDC dc) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    Retain(context->state);
    context->saved.push_back(context->state);
    return static_cast<int>(context->saved.size());
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return FALSE;
    int depth = static_cast<int>(context->saved.size());
    // A negative level counts back from the last SaveDC; -1 is the last one.
    int level = saved < 0 ? depth + 1 + saved : saved;
    if (level < 1 || level > depth) return FALSE;
    while (static_cast<int>(context->saved.size()) > level) {
        Release(context->saved.back());
        context->saved.pop_back();
    }
    DcState state = std::move(context->saved.back());
    context->saved.pop_back();
    ReplaceState(dc, *context, std::move(state));
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    // A memory DC answers for the device it is compatible with, as on Windows.
    if (FindDc(dc) == nullptr) return 0;
    const DisplayInfo& display = Display();
    constexpr int kPixelsPerInch = 96;
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return display.width * 254 / (kPixelsPerInch * 10);
    case VERTSIZE: return display.height * 254 / (kPixelsPerInch * 10);
    case HORZRES: return display.width;
    case VERTRES: return display.height;
    case BITSPIXEL: return display.bitsPixel;
    case PLANES: return 1;
    case NUMCOLORS: return display.colors == 16 ? 16 : -1;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return kPixelsPerInch;
    case LOGPIXELSY: return kPixelsPerInch;
    default: return 0;
    }
}

COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return CLR_INVALID;
    return NearestColorOfDepth(color, context->bitsPixel);
}
