// The screen follows the host display. Windows 3.1 never saw its screen change size, so nothing
// in the program asks for this: the layer keeps the desktop as it would look had the program
// started on the new display. The desktop window covers the new screen; a maximized window is
// maximized again, with the size and place its WM_GETMINMAXINFO gives; an icon in the lower half
// keeps its distance from the bottom edge, where icons line up, and any icon the new screen would
// leave out is brought back onto it. Other windows keep their places, as they do when a user
// changes the display's resolution under another window system.
#include "user/screen_change.h"

#include "gdi/display.h"
#include "harness/journal.h"
#include "user/window_internal.h"

#include <algorithm>

namespace win16::user {
namespace {

void CoverScreen(Window& desktop, int width, int height) {
    desktop.window = desktop.client = desktop.normal =
        RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    // A desktop surface that no DC has drawn on yet stays unmade; the first DC makes it.
    if (desktop.surface && !desktop.surface->pixels.empty()) desktop.surface->Resize(width, height);
    AddUpdate(desktop, nullptr, true);
}

// Where an icon's top-left corner goes on a screen that grew or shrank by `dy` rows.
POINT MovedIcon(POINT at, int oldHeight, int width, int height) {
    int dy = height - oldHeight;
    int x = at.x, y = at.y;
    if (y >= oldHeight / 2) y += dy;
    x = std::clamp(x, 0, std::max(0, width - GetSystemMetrics(SM_CXICON)));
    y = std::clamp(y, 0, std::max(0, height - GetSystemMetrics(SM_CYICON)));
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

} // namespace

void FollowDisplaySize(int width, int height) {
    if (!gdi::ScreenSizeFollowed()) return;
    ScreenSize before = Screen();
    if (!gdi::SetScreenSize(width, height)) return;
    harness::Journal("screen", {{"width", static_cast<long long>(width)},
                                {"height", static_cast<long long>(height)}});
    if (Window* desktop = FindWindowRecord(DesktopHandle())) CoverScreen(*desktop, width, height);

    std::vector<HWND> windows = TopLevelWindows();
    for (HWND h : windows) {
        Window* w = FindWindowRecord(h);
        if (w == nullptr || w->destroyed || w->handle == DesktopHandle()) continue;
        auto keep = KeepAlive(*w);
        constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
        if (w->iconPositionSet)
            w->iconPosition = MovedIcon(w->iconPosition, before.height, width, height);
        if (w->IsMinimized()) {
            POINT at =
                MovedIcon(POINT{w->window.left, w->window.top}, before.height, width, height);
            SetWindowPosition(*w, 0, at.x, at.y, 0, 0, kKeep | SWP_NOSIZE);
        } else if (w->IsMaximized()) {
            MINMAXINFO info = MinMaxInfo(*w);
            if (w->destroyed) continue;
            w->maxPosition = info.ptMaxPosition;
            SetWindowPosition(*w, 0, info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x,
                              info.ptMaxSize.y, kKeep);
        }
    }
    SceneChanged();
}

} // namespace win16::user
