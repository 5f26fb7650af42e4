// How a scene item's host window presents itself to the window manager: made as the kind of
// window its role asks for (a pop-up menu, a dialog transient for its owner, a shaped desktop
// icon, a plain window), never framed, since every window draws its own frame; carrying the
// item's picture as its icon; and, for a desktop icon, cut to its shape so that the desktop
// shows around it.
#pragma once

#include "backend/backend.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace win16::backend {

// A new hidden host window for the item at its place; null when SDL cannot make one.
SDL_Window* CreateItemWindow(const SceneItem& item);
// Makes `window` belong to `owner` (transient for it); null `owner`: to none.
void SetItemOwner(SDL_Window* window, SDL_Window* owner);
// Cuts the window to the shape (one byte a pixel, width × height, nonzero covered); false when
// the window cannot take a shape or the shape is not the window's size.
bool SetItemShape(SDL_Window* window, const std::vector<uint8_t>& shape, int width, int height);
// Gives the window the picture (alpha in the top byte) as its icon.
void SetItemPicture(SDL_Window* window, const gdi::Surface& picture);

} // namespace win16::backend
