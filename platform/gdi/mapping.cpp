// Mapping modes: how a DC turns logical coordinates into device pixels. A logical point goes to
// (point - window origin) * viewport extent / window extent + viewport origin. MM_TEXT maps one
// logical unit to one pixel; the metric and English modes map their units at the display's 96
// pixels an inch with y growing upwards; MM_ISOTROPIC starts with the extents of MM_LOMETRIC and
// MM_ANISOTROPIC keeps the extents it finds, as Windows does.
#include "gdi/gdi_internal.h"

#include <cstdlib>

namespace win16::gdi {
namespace {

constexpr int kPixelsPerInch = 96;

// a * b / c rounded to the nearest integer, halves away from zero, as MulDiv rounds.
int ScaleRounded(long long a, long long b, long long c) {
    if (c == 0) return 0;
    long long n = a * b;
    long long q = (std::llabs(n) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
    return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}

int16_t Clamp16(int v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

DWORD PackPoint(Point p) {
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Logical units an inch of the fixed mapping modes.
int UnitsPerInch(int mode) {
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

} // namespace

Point ToDevice(const DcState& s, int x, int y) {
    return Point{ScaleRounded(x - s.windowOrg.x, s.viewportExt.x, s.windowExt.x) + s.viewportOrg.x,
                 ScaleRounded(y - s.windowOrg.y, s.viewportExt.y, s.windowExt.y) + s.viewportOrg.y};
}

Point ToLogical(const DcState& s, int x, int y) {
    return Point{ScaleRounded(x - s.viewportOrg.x, s.windowExt.x, s.viewportExt.x) + s.windowOrg.x,
                 ScaleRounded(y - s.viewportOrg.y, s.windowExt.y, s.viewportExt.y) + s.windowOrg.y};
}

Rect ToDeviceRect(const DcState& s, int x1, int y1, int x2, int y2) {
    Point a = ToDevice(s, x1, y1);
    Point b = ToDevice(s, x2, y2);
    return Normalized(a.x, a.y, b.x, b.y);
}

int ToDeviceWidth(const DcState& s, int width) {
    return std::abs(ScaleRounded(width, s.viewportExt.x, s.windowExt.x));
}
int ToDeviceHeight(const DcState& s, int height) {
    return std::abs(ScaleRounded(height, s.viewportExt.y, s.windowExt.y));
}
int ToLogicalWidth(const DcState& s, int width) {
    return std::abs(ScaleRounded(width, s.windowExt.x, s.viewportExt.x));
}
int ToLogicalHeight(const DcState& s, int height) {
    return std::abs(ScaleRounded(height, s.windowExt.y, s.viewportExt.y));
}

} // namespace win16::gdi

using namespace win16::gdi;

int WINAPI SetMapMode(HDC dc, int mode) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    DcState& s = context->state;
    int previous = s.mapMode;
    s.mapMode = mode;
    if (mode == MM_TEXT) {
        s.windowExt = Point{1, 1};
        s.viewportExt = Point{1, 1};
    } else if (mode != MM_ANISOTROPIC) {
        int units = UnitsPerInch(mode == MM_ISOTROPIC ? MM_LOMETRIC : mode);
        s.windowExt = Point{units, units};
        s.viewportExt = Point{kPixelsPerInch, -kPixelsPerInch};
    }
    return previous;
}

int WINAPI GetMapMode(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context != nullptr ? context->state.mapMode : 0;
}

BOOL WINAPI DPtoLP(HDC dc, POINT FAR* points, int count) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || (points == nullptr && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        Point p = ToLogical(context->state, points[i].x, points[i].y);
        points[i] = POINT{Clamp16(p.x), Clamp16(p.y)};
    }
    return TRUE;
}

BOOL WINAPI LPtoDP(HDC dc, POINT FAR* points, int count) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || (points == nullptr && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        Point p = ToDevice(context->state, points[i].x, points[i].y);
        points[i] = POINT{Clamp16(p.x), Clamp16(p.y)};
    }
    return TRUE;
}

DWORD WINAPI SetWindowOrg(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    Point previous = context->state.windowOrg;
    context->state.windowOrg = Point{x, y};
    return PackPoint(previous);
}

DWORD WINAPI SetViewportOrg(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    Point previous = context->state.viewportOrg;
    context->state.viewportOrg = Point{x, y};
    return PackPoint(previous);
}
