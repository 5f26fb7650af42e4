// The colour and mode attributes of a DC: text and background colours, the background mode, the
// brush origin.
// Colours are kept as the program gave them; drawing matches them to the device's colours.
#include "gdi/gdi_internal.h"

using namespace win16::gdi;

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return CLR_INVALID;
    COLORREF previous = context->state.textColor;
    context->state.textColor = color;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context != nullptr ? context->state.textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return CLR_INVALID;
    COLORREF previous = context->state.bkColor;
    context->state.bkColor = color;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context != nullptr ? context->state.bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = context->state.bkMode;
    context->state.bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context != nullptr ? context->state.bkMode : 0;
}

DWORD WINAPI SetBrushOrg(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    Point previous = context->state.brushOrg;
    context->state.brushOrg = Point{x, y};
    return MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y));
}

DWORD WINAPI GetBrushOrg(HDC dc) {
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return 0;
    return MAKELONG(static_cast<WORD>(context->state.brushOrg.x),
                    static_cast<WORD>(context->state.brushOrg.y));
}

// The layer's brushes are solid, so there is no realised pattern to drop: the call only answers
// whether the handle is one that Windows would realise.
BOOL WINAPI UnrealizeObject(HGDIOBJ object) {
    return Find<Brush>(object) != nullptr || Find<Palette>(object) != nullptr;
}
