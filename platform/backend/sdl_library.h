// The SDL backend lives in a library of its own, libwin16-sdl.so beside libwin16.so, so that a
// process without a display never maps SDL, Xlib or a sound library. It is loaded on the first
// use of a display and stays loaded for the life of the process (SDL keeps threads and handlers
// that a later unload would pull from under them).
#pragma once

#include "backend/backend.h"

#include <memory>
#include <string>

namespace win16::backend {

// The file name of the SDL backend's library, looked for beside the platform library.
inline constexpr const char kSdlLibraryName[] = "libwin16-sdl.so";
// The function that library exports to create the backend, with C linkage so that its name is
// known. It answers null and says why in `error` when the display cannot be opened.
inline constexpr const char kSdlCreateSymbol[] = "Win16CreateSdlBackend";
using CreateSdlBackendFunction = Backend* (*)(std::string* error);

// Loads the library and creates the backend; null (and the reason in `error`) when the library
// cannot be loaded or SDL cannot open the display.
std::unique_ptr<Backend> LoadSdlBackend(std::string& error);

// Opens another library of the platform's that lives beside libwin16.so (as the SDL backend's
// does) by its file name; null, and the reason in `error`, when it cannot be loaded.
void* OpenPlatformLibrary(const char* name, std::string& error);

} // namespace win16::backend
