/*
 * Maps a scene item's role to SDL window flags, then dresses the finished window with an owner, a
 * shape and an icon. CreateItemWindow settles whether a window can be shaped at all, and
 * SetItemShape refuses any window that was not made that way. Nothing is remembered between calls:
 * windows go to the caller, and the surfaces built here are freed before return.
 */
#include "backend/sdl/window_kinds.h"

#include "backend/sdl/x11_window_facts.h"
#include "kernel/codepage.h"

#include <SDL_shape.h>

namespace win16::backend {
namespace {

// The right and bottom edges are exclusive: left 10 and right 42 give 32.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

} // namespace

SDL_Window* CreateItemWindow(const SceneItem& item) {
    using Role = SceneItem::Role;
    std::string title = kernel::Utf8FromAnsi(item.title);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    switch (item.role) {
    case Role::Icon: {
        flags |= SDL_WINDOW_SKIP_TASKBAR;
        // A shaped window is made off the screen and put in place once it has its shape.
        SDL_Window* shaped =
            SDL_CreateShapedWindow(title.c_str(), 0, 0, Width(item.rect), Height(item.rect), flags);
        // On failure the plain window below keeps the taskbar flag and is made at the item's own
        // position, not at 0, 0.
        if (shaped != nullptr) return shaped;
        break; // a window system without shapes shows the icon on its square of desktop
    }
    case Role::Popup:
        // A pop-up menu is left alone by the window manager: no frame, no focus taken, above the
        // windows it was opened over.
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        break;
    case Role::Dialog:
    case Role::Window: break;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), item.rect.left, item.rect.top,
                                          Width(item.rect), Height(item.rect), flags);
    if (window != nullptr && item.role == Role::Dialog) MarkX11Dialog(window);
    return window;
}

void SetItemOwner(SDL_Window* window, SDL_Window* owner) {
    if (owner != nullptr) SDL_SetWindowModalFor(window, owner);
}

bool SetItemShape(SDL_Window* window, const std::vector<uint8_t>& shape, int width, int height) {
    // A 32 × 32 shape needs exactly 1024 bytes; the check keeps the loop below within the vector.
    if (SDL_IsShapedWindow(window) != SDL_TRUE || width <= 0 || height <= 0 ||
        shape.size() != static_cast<size_t>(width) * height)
        return false;
    SDL_Surface* mask =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (mask == nullptr) return false;
    SDL_LockSurface(mask);
    for (int y = 0; y < height; ++y) {
        // The pitch counts bytes and may exceed width * 4, so the row is found by byte address
        // before the cast.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mask->pixels) +
                                                static_cast<size_t>(y) * mask->pitch);
        for (int x = 0; x < width; ++x)
            row[x] = shape[static_cast<size_t>(y) * width + x] != 0 ? 0xFF000000u : 0;
    }
    SDL_UnlockSurface(mask);
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeBinarizeAlpha;
    // Mask alpha is either 255 or 0, so a cutoff of 128 separates covered pixels from bare ones.
    mode.parameters.binarizationCutoff = 128;
    bool done = SDL_SetWindowShape(window, mask, &mode) == 0;
    SDL_FreeSurface(mask);
    return done;
}

void SetItemPicture(SDL_Window* window, const gdi::Surface& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return;
    // The surface borrows the picture's pixels without copying them; a 32-pixel row has a pitch of
    // 128 bytes.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
        picture.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace win16::backend
