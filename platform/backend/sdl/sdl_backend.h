// The SDL2 backend: the emulated screen on a real display. See host_windows.h for how scenes are
// shown, fd_watcher.h for how it waits and sdl_audio.h for sound.
#pragma once

#include "backend/backend.h"

#include <memory>
#include <string>

namespace win16::backend {

// Opens the display; null (and the reason in `error`) when SDL cannot. POSTLET_SDL_SCREEN=1 shows
// the whole screen in one host window; so does a host that cannot place windows (Wayland).
std::unique_ptr<Backend> CreateSdlBackend(std::string& error);

} // namespace win16::backend
