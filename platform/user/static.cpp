// The STATIC class as Windows 3.1 has it: text (SS_LEFT, SS_CENTER, SS_RIGHT wrapped at words,
// SS_LEFTNOWORDWRAP and SS_SIMPLE on one line, "&" marking a mnemonic unless SS_NOPREFIX, gray
// while disabled), an icon (SS_ICON: the template's text names it, and the control takes the
// icon's size) and filled or framed rectangles in the window-frame (black), desktop (gray) and
// window (white) colours. The background and text colours of text and icons come from the
// parent's answer to WM_CTLCOLOR (CTLCOLOR_STATIC). A static takes no input: the mouse goes
// through it to its parent.
#include "user/controls.h"
#include "user/nonclient.h"
#include "user/ui_paint.h"

#include <string>

namespace win16::user {
namespace {

struct StaticData final : WindowData {
    HFONT font = 0;
    HICON icon = 0;
};

bool IsText(int type) {
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
           type == SS_LEFTNOWORDWRAP;
}

RECT ClientRectOf(const Window& window) {
    return MakeRect(0, 0, window.client.right - window.client.left,
                    window.client.bottom - window.client.top);
}

void DrawTextStatic(HDC dc, Window& window, StaticData& data) {
    RECT r = ClientRectOf(window);
    HBRUSH brush = ControlColor(window, dc, CTLCOLOR_STATIC);
    FillRect(dc, &r, brush);
    int type = ControlType(window);
    UINT format = DT_EXPANDTABS;
    switch (type) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (window.style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (window.style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = SelectObject(dc, ControlFont(data.font));
    DrawText(dc, window.text.c_str(), static_cast<int>(window.text.size()), &r, format);
    if (font != 0) SelectObject(dc, font);
}

void DrawShape(HDC dc, Window& window) {
    RECT r = ClientRectOf(window);
    int type = ControlType(window);
    int color = COLOR_WINDOWFRAME;
    if (type == SS_GRAYRECT || type == SS_GRAYFRAME) color = COLOR_BACKGROUND;
    if (type == SS_WHITERECT || type == SS_WHITEFRAME) color = COLOR_WINDOW;
    if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT)
        FillSys(dc, r, color);
    else
        FrameRect(dc, &r, SysBrush(color));
}

void Draw(Window& window, HDC dc) {
    StaticData& data = ControlDataOf<StaticData>(window);
    int type = ControlType(window);
    if (IsText(type)) {
        DrawTextStatic(dc, window, data);
    } else if (type == SS_ICON) {
        RECT r = ClientRectOf(window);
        FillRect(dc, &r, ControlColor(window, dc, CTLCOLOR_STATIC));
        if (data.icon != 0) DrawIcon(dc, 0, 0, data.icon);
    } else {
        DrawShape(dc, window);
    }
}

void Redraw(Window& window) {
    DrawControlNow(window, [&](HDC dc) { Draw(window, dc); });
}

// An icon static shows the icon its text names, and takes the icon's size.
void SetIcon(Window& window, HICON icon) {
    StaticData& data = ControlDataOf<StaticData>(window);
    data.icon = icon;
    if (icon != 0)
        SetWindowPos(window.handle, 0, 0, 0, GetSystemMetrics(SM_CXICON),
                     GetSystemMetrics(SM_CYICON), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!window.destroyed) Redraw(window);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& window = *found;
    auto keep = KeepAlive(window);
    StaticData& data = ControlDataOf<StaticData>(window);
    switch (message) {
    case WM_CREATE:
        if (ControlType(window) == SS_ICON && !window.text.empty())
            SetIcon(window, LoadIcon(window.instance, window.text.c_str()));
        return 0;
    case WM_PAINT: return PaintControl(hwnd, [&](HDC dc) { Draw(window, dc); });
    case WM_ERASEBKGND: return TRUE; // WM_PAINT covers the whole control
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT:
        data.font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Redraw(window);
        return 0;
    case WM_GETFONT: return data.font;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        if (window.destroyed) return result;
        if (ControlType(window) == SS_ICON)
            SetIcon(window, LoadIcon(window.instance, window.text.c_str()));
        else
            Redraw(window);
        return result;
    }
    case WM_ENABLE: Redraw(window); return 0;
    case STM_SETICON: {
        HICON previous = data.icon;
        SetIcon(window, static_cast<HICON>(wParam));
        return previous;
    }
    case STM_GETICON: return data.icon;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterStaticClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = "STATIC";
    RegisterSystemClass(wc);
}

} // namespace win16::user
