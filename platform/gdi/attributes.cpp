// The colour and mode attributes of a DC: text and background colours, the background mode.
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
