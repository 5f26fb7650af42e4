// The scene: what the screen shows, front to back — every visible top-level window on its own
// surface, and every visible minimized window as a desktop icon (the icon with its title centred
// below, as Windows 3.1 draws icon titles) — and the surfaces that top-level windows and icons
// get. The event loop presents the scene whenever something visible changed; screenshots compose
// the whole screen from it.
#include "backend/backend.h"
#include "backend/compose.h"
#include "user/caret.h"
#include "user/eventloop.h"
#include "user/icon_internal.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <algorithm>

namespace win16::user {
namespace {

struct SceneState {
    bool dirty = true;
};

SceneState& State() {
    static SceneState state;
    return state;
}

// Icon titles are at most as wide as an icon's cell, broken into lines at word boundaries.
constexpr UINT kTitleFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
constexpr int kTitlePadX = 2;
constexpr int kTitlePadY = 1;

void MeasureIconTitle(Window& w) {
    w.iconTitleWidth = w.iconTitleHeight = 0;
    if (w.text.empty()) return;
    auto scratch = std::make_shared<gdi::Surface>(1, 1);
    HDC dc = gdi::CreateSurfaceDC(scratch, POINT{0, 0}, RECT{0, 0, 1, 1});
    if (dc == 0) return;
    int limit = GetSystemMetrics(SM_CXICONSPACING) - 2 * kTitlePadX - 2;
    RECT r{0, 0, static_cast<int16_t>(limit), 0};
    DrawText(dc, w.text.c_str(), static_cast<int>(w.text.size()), &r, kTitleFormat | DT_CALCRECT);
    DeleteDC(dc);
    w.iconTitleWidth = std::min<int>(r.right - r.left, limit) + 2 * kTitlePadX;
    w.iconTitleHeight = (r.bottom - r.top) + 2 * kTitlePadY;
}

// Where the icon itself lies on the desktop item's surface.
POINT IconOffset(const Window& w) {
    RECT item = IconItemRect(w);
    return POINT{static_cast<int16_t>(w.window.left - item.left),
                 static_cast<int16_t>(w.window.top - item.top)};
}

// Where the icon's title lies on the desktop item's surface; empty for an icon without a title.
RECT IconTitleArea(const Window& w, const gdi::Surface& surface) {
    if (w.iconTitleWidth <= 0 || w.iconTitleHeight <= 0) return RECT{};
    POINT icon = IconOffset(w);
    int iconWidth = w.window.right - w.window.left, iconHeight = w.window.bottom - w.window.top;
    int left = icon.x + iconWidth / 2 - w.iconTitleWidth / 2;
    left = std::clamp(left, 0, std::max(0, surface.width - w.iconTitleWidth));
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(icon.y + iconHeight + 2),
                static_cast<int16_t>(left + w.iconTitleWidth),
                static_cast<int16_t>(icon.y + iconHeight + 2 + w.iconTitleHeight)};
}

// The part of a desktop icon's surface that is the icon and its title. The screen has a desktop
// of one colour, so wherever the icon's cell shows that colour it shows the desktop, and the host
// shows its own desktop there instead; the title keeps its box, so that it reads on any desktop.
std::shared_ptr<const std::vector<uint8_t>> IconShape(const Window& w) {
    const gdi::Surface& surface = *w.surface;
    auto shape = std::make_shared<std::vector<uint8_t>>(surface.pixels.size(), 0);
    if (surface.pixels.size() != static_cast<size_t>(surface.width) * surface.height) return shape;
    uint32_t desktop = DesktopPixel();
    POINT icon = IconOffset(w);
    int right = std::min<int>(icon.x + w.window.right - w.window.left, surface.width);
    int bottom = std::min<int>(icon.y + w.window.bottom - w.window.top, surface.height);
    for (int y = std::max<int>(icon.y, 0); y < bottom; ++y)
        for (int x = std::max<int>(icon.x, 0); x < right; ++x)
            if ((surface.At(x, y) & 0x00FFFFFF) != desktop) (*shape)[y * surface.width + x] = 1;
    RECT title = IconTitleArea(w, surface);
    for (int y = std::max<int>(title.top, 0); y < std::min<int>(title.bottom, surface.height); ++y)
        for (int x = std::max<int>(title.left, 0); x < std::min<int>(title.right, surface.width);
             ++x)
            (*shape)[y * surface.width + x] = 1;
    return shape;
}

// The class icon that stands for a window: its own class's, else that of the window it belongs
// to (a dialog's class has none).
HICON RepresentingIcon(const Window& w) {
    const Window* at = &w;
    for (int depth = 0; at != nullptr && depth < 16; ++depth) {
        if (at->windowClass != nullptr && at->windowClass->icon != 0) return at->windowClass->icon;
        at = at->owner != 0 ? FindWindowRecord(at->owner) : nullptr;
    }
    return 0;
}

backend::SceneItem::Role RoleOf(const Window& w) {
    using Role = backend::SceneItem::Role;
    if (w.IsMinimized()) return Role::Icon;
    if (IsTransientPopup(w)) return Role::Popup;
    return w.owner != 0 ? Role::Dialog : Role::Window;
}

uint32_t ContrastPixel(uint32_t background) {
    int r = (background >> 16) & 0xFF, g = (background >> 8) & 0xFF, b = background & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000 < 128 ? 0x00FFFFFF : 0x00000000;
}

// The window's surface as the screen shows it: with the caret inverted over it when the caret
// lies in it and is drawn now (a copy then, so that the window's own pixels stay clean).
std::shared_ptr<const gdi::Surface> WithCaret(const Window& w) {
    RECT r;
    bool gray = false;
    if (w.IsMinimized() || !CaretOverlay(w.handle, r, gray)) return w.surface;
    auto shown = std::make_shared<gdi::Surface>(*w.surface);
    int right = std::min<int>(r.right, shown->width),
        bottom = std::min<int>(r.bottom, shown->height);
    for (int y = std::max<int>(r.top, 0); y < bottom; ++y)
        for (int x = std::max<int>(r.left, 0); x < right; ++x)
            if (!gray || (x + y) % 2 == 0) shown->At(x, y) ^= 0x00FFFFFF;
    return shown;
}

backend::Scene BuildScene() {
    backend::Scene scene;
    scene.screenWidth = Screen().width;
    scene.screenHeight = Screen().height;
    scene.desktopColor = DesktopPixel();
    HWND active = ActiveWindow();
    for (HWND h : TopLevelWindows()) {
        Window* w = FindWindowRecord(h);
        if (w == nullptr || !w->IsVisible() || !w->surface) continue;
        backend::SceneItem item;
        item.id = h;
        item.rect = w->IsMinimized() ? IconItemRect(*w) : w->window;
        item.surface = WithCaret(*w);
        item.active = h == active;
        item.title = w->text;
        item.role = RoleOf(*w);
        item.owner = w->owner;
        if (item.role == backend::SceneItem::Role::Icon) item.shape = IconShape(*w);
        if (HICON icon = RepresentingIcon(*w)) item.picture = IconPicture(icon);
        scene.items.push_back(std::move(item));
    }
    return scene;
}

} // namespace

uint32_t DesktopPixel() {
    return gdi::PixelOf(GetSysColor(COLOR_BACKGROUND));
}

void SceneChanged() {
    State().dirty = true;
    NoteQueueChange();
}

bool SceneIsDirty() {
    return State().dirty;
}

void PresentScene() {
    State().dirty = false;
    backend::Current().Present(BuildScene());
}

gdi::Surface ComposeScreen() {
    return backend::ComposeScreen(BuildScene());
}

void FitSurface(Window& w) {
    if (w.IsChild() || w.handle == DesktopHandle()) return;
    if (!w.IsMinimized()) {
        int width = std::max(0, w.window.right - w.window.left);
        int height = std::max(0, w.window.bottom - w.window.top);
        if (!w.surface)
            w.surface = std::make_shared<gdi::Surface>(width, height);
        else if (w.surface->width != width || w.surface->height != height)
            w.surface->Resize(width, height);
        SceneChanged();
        return;
    }
    MeasureIconTitle(w);
    RECT item = IconItemRect(w);
    int width = item.right - item.left, height = item.bottom - item.top;
    uint32_t desktop = DesktopPixel();
    if (!w.surface) w.surface = std::make_shared<gdi::Surface>(width, height, desktop);
    if (w.surface->width != width || w.surface->height != height) {
        // The icon's place on its surface may have moved: it is painted again.
        w.surface->Resize(width, height, desktop);
        std::fill(w.surface->pixels.begin(), w.surface->pixels.end(), desktop);
        AddUpdate(w, nullptr, true);
    }
    PaintIconTitle(w);
}

void PaintIconTitle(Window& w) {
    if (!w.IsMinimized() || !w.surface || w.IsChild()) return;
    gdi::Surface& surface = *w.surface;
    POINT icon = IconOffset(w);
    int iconWidth = w.window.right - w.window.left, iconHeight = w.window.bottom - w.window.top;
    uint32_t desktop = DesktopPixel();
    // Around the icon the desktop shows.
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if (x < icon.x || x >= icon.x + iconWidth || y < icon.y || y >= icon.y + iconHeight)
                surface.At(x, y) = desktop;
    if (w.iconTitleWidth > 0 && w.iconTitleHeight > 0) {
        RECT title = IconTitleArea(w, surface);
        // The active icon's title shows in the caption colours, the others on the desktop.
        bool active = w.activeFrame;
        COLORREF background = active ? GetSysColor(COLOR_ACTIVECAPTION) : gdi::ColorOf(desktop);
        COLORREF text =
            active ? GetSysColor(COLOR_CAPTIONTEXT) : gdi::ColorOf(ContrastPixel(desktop));
        HDC dc = gdi::CreateSurfaceDC(w.surface, POINT{0, 0}, title);
        if (dc != 0) {
            HBRUSH brush = CreateSolidBrush(background);
            FillRect(dc, &title, brush);
            DeleteObject(brush);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, text);
            RECT inner{static_cast<int16_t>(title.left + kTitlePadX),
                       static_cast<int16_t>(title.top + kTitlePadY),
                       static_cast<int16_t>(title.right - kTitlePadX),
                       static_cast<int16_t>(title.bottom - kTitlePadY)};
            DrawText(dc, w.text.c_str(), static_cast<int>(w.text.size()), &inner, kTitleFormat);
            DeleteDC(dc);
        }
    }
    SceneChanged();
}

} // namespace win16::user
