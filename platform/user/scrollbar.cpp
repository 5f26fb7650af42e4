// The state of scroll bars: a window's own bars (WS_HSCROLL, WS_VSCROLL) and scroll-bar controls
// (SB_CTL). A window's bar is shown while its range is not empty: a range of 0 to 0 hides it and
// gives its room to the client area, and a real range shows it again, as in Windows. The bars
// are drawn and tracked with the frame; a control draws itself, at once when asked to redraw.
#include "user/nonclient.h"
#include "user/scrollbar_internal.h"
#include "user/window_internal.h"

#include <algorithm>

namespace win16::user {
namespace {

ScrollBarState* BarOf(Window& w, int bar) {
    switch (bar) {
    case SB_HORZ: return &w.hscroll;
    case SB_VERT: return &w.vscroll;
    case SB_CTL: return &w.controlBar;
    default: return nullptr;
    }
}

DWORD StyleBit(int bar) {
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

// Shows or hides one of the window's own bars; answers whether that changed anything.
bool SetBarVisible(Window& w, int bar, bool visible) {
    ScrollBarState* state = BarOf(w, bar);
    DWORD bit = StyleBit(bar);
    if (((w.style & bit) != 0) == visible) return false;
    state->visible = visible;
    if (visible)
        w.style |= bit;
    else
        w.style &= ~bit;
    return true;
}

// The client area follows the bars.
void BarsChanged(Window& w) {
    if (!w.created)
        CalcClientRect(w);
    else
        FrameChanged(w);
}

void Redraw(Window& w, int bar) {
    if (!IsWindowVisible(w.handle)) return;
    if (bar == SB_CTL)
        PaintScrollBarControl(w);
    else if (!w.IsMinimized())
        NonClientPaint(w);
    SceneChanged();
}

} // namespace
} // namespace win16::user

using namespace win16::user;

int WINAPI SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
    Window* w = FindWindowRecord(hwnd);
    ScrollBarState* state = w != nullptr ? BarOf(*w, bar) : nullptr;
    if (state == nullptr) return 0;
    int previous = state->position;
    int low = std::min(state->minimum, state->maximum),
        high = std::max(state->minimum, state->maximum);
    state->position = std::clamp(position, low, high);
    if (redraw) Redraw(*w, bar);
    return previous;
}

int WINAPI GetScrollPos(HWND hwnd, int bar) {
    Window* w = FindWindowRecord(hwnd);
    ScrollBarState* state = w != nullptr ? BarOf(*w, bar) : nullptr;
    return state != nullptr ? state->position : 0;
}

void WINAPI SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
    Window* w = FindWindowRecord(hwnd);
    ScrollBarState* state = w != nullptr ? BarOf(*w, bar) : nullptr;
    if (state == nullptr) return;
    auto keep = KeepAlive(*w);
    state->minimum = minimum;
    state->maximum = maximum;
    int low = std::min(minimum, maximum), high = std::max(minimum, maximum);
    state->position = std::clamp(state->position, low, high);
    if (bar != SB_CTL && SetBarVisible(*w, bar, !(minimum == 0 && maximum == 0))) {
        BarsChanged(*w);
        if (w->destroyed) return;
    }
    if (redraw) Redraw(*w, bar);
}

void WINAPI GetScrollRange(HWND hwnd, int bar, int FAR* minimum, int FAR* maximum) {
    Window* w = FindWindowRecord(hwnd);
    ScrollBarState* state = w != nullptr ? BarOf(*w, bar) : nullptr;
    if (minimum != nullptr) *minimum = state != nullptr ? state->minimum : 0;
    if (maximum != nullptr) *maximum = state != nullptr ? state->maximum : 0;
}

void WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return;
    auto keep = KeepAlive(*w);
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    bool changed = false;
    if (bar == SB_HORZ || bar == SB_BOTH) changed |= SetBarVisible(*w, SB_HORZ, show != 0);
    if (bar == SB_VERT || bar == SB_BOTH) changed |= SetBarVisible(*w, SB_VERT, show != 0);
    if (changed) BarsChanged(*w);
}
