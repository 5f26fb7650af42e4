// The keyboard of the emulated system seen through SDL: which virtual-key code a host key is, and
// which characters Windows types for keys that SDL's text input leaves out.
#pragma once

#include <SDL.h>

namespace win16::backend {

// The VK_ code of a host key; 0 for keys that have none here.
int VirtualKeyOf(SDL_Keycode key);
// The character that Windows types for Enter, Tab, Backspace, Escape and Ctrl with a letter; 0 for
// every other key and for Alt combinations (they are system keys, which type nothing).
char ControlCharacterOf(const SDL_Keysym& key);

} // namespace win16::backend
