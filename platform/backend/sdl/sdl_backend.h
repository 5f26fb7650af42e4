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

// The same for the platform library, which loads this one with dlopen and finds the function by
// this unmangled name (backend/sdl_library.h); the caller owns the backend it answers.
extern "C" win16::backend::Backend* Win16CreateSdlBackend(std::string* error);
