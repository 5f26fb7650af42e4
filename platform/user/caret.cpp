// The caret: one for the whole system, owned by the window that made it (CreateCaret), hidden
// until ShowCaret and as often hidden as HideCaret was called, blinking on the layer's clock at
// GetCaretBlinkTime. It is never drawn into a window's pixels: the scene inverts its rectangle
// when it shows the window, so that painting, scrolling and screenshots of the window itself
// never meet half a caret, and the picture on the screen is what Windows shows. It goes when its
// window is destroyed, as Windows takes it away.
#include "user/caret.h"

#include "user/ui_paint.h"

#include <algorithm>

namespace win16::user {
namespace {

// Windows 3.1's default blink rate (the Control Panel's middle setting).
constexpr UINT kDefaultBlinkTime = 530;

struct CaretState {
    HWND window = 0;
    HBITMAP bitmap = 0; // 0 solid, 1 gray, else the shape's bitmap
    int width = 0;
    int height = 0;
    POINT position{};
    int hidden = 0; // HideCaret calls not yet balanced by ShowCaret
    bool on = true; // the blink's phase: drawn now
    UINT timer = 0; // the system timer that blinks it
    UINT blinkTime = kDefaultBlinkTime;
};

CaretState& State() {
    static CaretState state;
    return state;
}

void CALLBACK BlinkProc(HWND, UINT, UINT, DWORD) {
    CaretState& caret = State();
    if (caret.window == 0) return;
    caret.on = !caret.on;
    if (caret.hidden == 0) SceneChanged();
}

// The blink starts again with the caret drawn, as after every move of it.
void RestartBlink() {
    CaretState& caret = State();
    caret.on = true;
    if (caret.timer != 0) KillTimer(0, caret.timer);
    caret.timer = caret.window != 0 ? SetTimer(0, 0, caret.blinkTime, BlinkProc) : 0;
    if (caret.window != 0 && caret.hidden == 0) SceneChanged();
}

RECT Intersect(const RECT& a, const RECT& b) {
    return MakeRect(std::max<int>(a.left, b.left), std::max<int>(a.top, b.top),
                    std::min<int>(a.right, b.right), std::min<int>(a.bottom, b.bottom));
}

} // namespace

bool CaretOverlay(HWND topLevel, RECT& onSurface, bool& gray) {
    CaretState& caret = State();
    if (caret.window == 0 || caret.hidden > 0 || !caret.on) return false;
    Window* w = FindWindowRecord(caret.window);
    if (w == nullptr || !IsWindowVisible(caret.window)) return false;
    Window& top = TopLevelOf(*w);
    if (top.handle != topLevel || top.IsMinimized()) return false;
    RECT r = MakeRect(w->client.left + caret.position.x, w->client.top + caret.position.y,
                      w->client.left + caret.position.x + caret.width,
                      w->client.top + caret.position.y + caret.height);
    // A child shows only inside its own client area and those of its parents.
    for (Window* at = w; at != nullptr; at = at->IsChild() ? FindWindowRecord(at->parent) : nullptr)
        r = Intersect(r, at->client);
    if (IsEmptyRect(r)) return false;
    onSurface = Shifted(r, -top.window.left, -top.window.top);
    gray = caret.bitmap == 1;
    return true;
}

void ForgetCaret(HWND window) {
    if (State().window == window) DestroyCaret();
}

} // namespace win16::user

using namespace win16::user;

void WINAPI CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (FindWindowRecord(hwnd) == nullptr) return;
    DestroyCaret();
    CaretState& caret = State();
    caret.window = hwnd;
    caret.bitmap = bitmap;
    BITMAP shape{};
    if (bitmap > 1 && GetObject(bitmap, sizeof shape, &shape) != 0) {
        // FIXME: a bitmap caret inverts its whole rectangle, not only the bitmap's set pixels.
        width = shape.bmWidth;
        height = shape.bmHeight;
    }
    // A width or height of 0 takes the window border's size, as Windows does.
    caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    caret.position = POINT{0, 0};
    caret.hidden = 1;
    RestartBlink();
}

void WINAPI DestroyCaret(void) {
    CaretState& caret = State();
    if (caret.window == 0) return;
    bool shown = caret.hidden == 0;
    if (caret.timer != 0) KillTimer(0, caret.timer);
    caret = CaretState{.blinkTime = caret.blinkTime};
    if (shown) SceneChanged();
}

void WINAPI ShowCaret(HWND hwnd) {
    CaretState& caret = State();
    if (caret.window == 0 || (hwnd != 0 && hwnd != caret.window) || caret.hidden == 0) return;
    if (--caret.hidden == 0) RestartBlink();
}

void WINAPI HideCaret(HWND hwnd) {
    CaretState& caret = State();
    if (caret.window == 0 || (hwnd != 0 && hwnd != caret.window)) return;
    if (caret.hidden++ == 0) SceneChanged();
}

void WINAPI SetCaretPos(int x, int y) {
    CaretState& caret = State();
    if (caret.window == 0) return;
    if (caret.position.x == x && caret.position.y == y) return;
    caret.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    RestartBlink();
}

void WINAPI GetCaretPos(POINT FAR* point) {
    if (point != nullptr) *point = State().position;
}

UINT WINAPI GetCaretBlinkTime(void) {
    return State().blinkTime;
}

void WINAPI SetCaretBlinkTime(UINT milliseconds) {
    CaretState& caret = State();
    caret.blinkTime = std::max<UINT>(milliseconds, 1);
    if (caret.window != 0) RestartBlink();
}
