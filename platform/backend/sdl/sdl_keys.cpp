// Key translation. Letters and digits are the VK codes of their upper-case characters, as Windows
// defines them, and follow the host's layout (SDL's key codes, not its scan codes); the left and
// right Shift, Ctrl and Alt keys are one key each, as on Windows 3.1.
#include "backend/sdl/sdl_keys.h"

#include <windows.h>

namespace win16::backend {

int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

char ControlCharacterOf(const SDL_Keysym& key) {
    if ((key.mod & KMOD_ALT) != 0) return 0;
    bool ctrl = (key.mod & KMOD_CTRL) != 0;
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ctrl ? '\n' : '\r';
    case SDLK_TAB: return ctrl ? 0 : '\t';
    case SDLK_BACKSPACE: return ctrl ? '\x7F' : '\b';
    case SDLK_ESCAPE: return '\x1B';
    default: break;
    }
    if (ctrl && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<char>(key.sym - SDLK_a + 1);
    return 0;
}

} // namespace win16::backend
