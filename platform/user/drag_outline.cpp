// The tracking outline of moving and sizing (see drag_outline.h). Each strip is a topmost popup
// painted in a grey checker, like the inverted pattern of Windows 3.1's tracking rectangle.
#include "user/drag_outline.h"

#include "backend/backend.h"
#include "user/nonclient.h"

#include <cstring>

namespace win16::user {
namespace {

// Answers hit tests and activation so that a strip neither takes the mouse nor becomes active when
// it lies under the pointer.
LRESULT CALLBACK OutlineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the erase as done, since WM_PAINT sets each pixel of the client area itself.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT r;
        GetClientRect(hwnd, &r);
        // The checker counts from the strip's own corner: (0,0) is black, (1,0) and (0,1) are
        // white.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                SetPixel(dc, x, y, ((x + y) % 2 == 0) ? RGB(0, 0, 0) : RGB(255, 255, 255));
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterOutlineClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = OutlineProc;
    wc.lpszClassName = kOutlineClass;
    RegisterSystemClass(wc);
}

// On the headless backend Show returns at once, so the handles stay 0 and Hide and the destructor
// find nothing to do.
DragOutline::DragOutline() : enabled_(std::strcmp(backend::Current().Name(), "headless") != 0) {}

DragOutline::~DragOutline() {
    for (HWND strip : strips_)
        if (strip != 0) DestroyWindow(strip);
}

void DragOutline::Show(const RECT& r, int thickness) {
    if (!enabled_) return;
    int t = thickness;
    // Top and bottom run the full width and the sides fit between them, so corners are not covered
    // twice: for top 10, bottom 60 and t 3, the sides span 13 to 57.
    const RECT parts[4] = {
        {r.left, r.top, r.right, static_cast<int16_t>(r.top + t)},
        {r.left, static_cast<int16_t>(r.bottom - t), r.right, r.bottom},
        {r.left, static_cast<int16_t>(r.top + t), static_cast<int16_t>(r.left + t),
         static_cast<int16_t>(r.bottom - t)},
        {static_cast<int16_t>(r.right - t), static_cast<int16_t>(r.top + t), r.right,
         static_cast<int16_t>(r.bottom - t)},
    };
    for (size_t i = 0; i < strips_.size(); ++i) {
        const RECT& p = parts[i];
        int width = p.right - p.left, height = p.bottom - p.top;
        // Strips are made on first use and kept; a failed creation leaves 0 and is tried again at
        // the next Show.
        if (strips_[i] == 0)
            strips_[i] = CreateWindowEx(WS_EX_TOPMOST, kOutlineClass, "", WS_POPUP, p.left, p.top,
                                        width, height, 0, 0, 0, nullptr);
        if (strips_[i] == 0) continue;
        // A rectangle lower than two thicknesses gives the sides a negative height (4 - 2 * 3 =
        // -2), which becomes 0 here.
        SetWindowPos(strips_[i], HWND_TOPMOST, p.left, p.top, width > 0 ? width : 0,
                     height > 0 ? height : 0, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // Paints now rather than when the message queue next yields a WM_PAINT.
        UpdateWindow(strips_[i]);
    }
}

// The windows survive hiding, ready for another Show; only the destructor destroys them.
void DragOutline::Hide() {
    for (HWND strip : strips_)
        if (strip != 0)
            SetWindowPos(strip, 0, 0, 0, 0, 0,
                         SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
}

} // namespace win16::user
