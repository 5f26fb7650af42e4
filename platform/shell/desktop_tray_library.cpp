// Finding the desktop's tray: only on a display (a headless run's tray is the journal), on the
// session bus the environment names (libdbus is never left to start one) or else in the X
// display's tray, from the tray's own library beside the platform's, which is loaded then and
// stays loaded.
#include "backend/backend.h"
#include "backend/sdl_library.h"
#include "shell/notify_icon.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace win16::shell {

std::unique_ptr<TrayHost> MakeDesktopTray() {
    if (std::string_view(backend::Current().Name()) == "headless") return nullptr;
    // Without a bus, the icons can still go into an X display's tray.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string error;
    void* library = backend::OpenPlatformLibrary(kTrayLibraryName, error);
    auto create =
        library != nullptr
            ? reinterpret_cast<CreateDesktopTrayFunction>(dlsym(library, kTrayCreateSymbol))
            : nullptr;
    if (create == nullptr) {
        std::fprintf(stderr, "postlet: no desktop tray, icons are journaled only: %s\n",
                     library == nullptr ? error.c_str() : "the library has no entry");
        return nullptr;
    }
    return std::unique_ptr<TrayHost>(create(address));
}

} // namespace win16::shell
