// What the SDL backend needs from X11 that SDL 2 does not give: the X screen's size as it is now
// (SDL reads a display's size once and misses a RandR change of mode), the root window's changes
// of size, and the window type of a dialog. Each works through SDL's own connection, so requests
// and SDL's are ordered, and does nothing on another window system.
#pragma once

#include <SDL.h>

#include <optional>
#include <utility>

namespace win16::backend {

// The X screen's width and height, from its root window; nullopt when `window` is not on X11.
std::optional<std::pair<int, int>> X11ScreenSize(SDL_Window* window);
// Asks the X server to report the root window's changes of size, which a change of the screen's
// mode (RandR) makes; they arrive as SDL_SYSWMEVENT, which this enables. SDL sets its own event
// mask on the root window again whenever it makes a window, so this is asked again after each.
// False when `window` is not on X11.
bool WatchX11ScreenSize(SDL_Window* window);
// The screen's new width and height when `event` reports a change of its size.
std::optional<std::pair<int, int>> X11ScreenSizeChange(const SDL_Event& event);
// Makes an X error about a window that has gone (BadWindow) no reason to end the process, on any
// of its connections; every other error goes on to the handler that was there (SDL's, then
// Xlib's, which ends the process). A window can go while a request about it is on its way: SDL
// wakes a waiting main thread by an event that another thread sends to one of its windows over a
// connection of its own, and other programs' windows that the backend looks at come and go.
// Xlib's handler is the process's, so this lasts until SDL's video ends (which puts back the one
// SDL found). Does nothing but on X11.
void TolerateGoneX11Windows();
// Gives a window that is not yet shown the type of a dialog (_NET_WM_WINDOW_TYPE_DIALOG), which
// SDL has no flag for; window managers then keep it above the window it is transient for.
void MarkX11Dialog(SDL_Window* window);

} // namespace win16::backend
