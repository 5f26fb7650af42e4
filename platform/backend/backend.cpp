// Choosing the backend. Each backend lives in its own folder and offers one function that creates
// it (the SDL backend in a library of its own, loaded only here); this file only picks one by
// POSTLET_DISPLAY and keeps it for the process. The SDL backend
// can fail to open the display (no X server, a wrong DISPLAY); the program then runs headless, as
// it would in a test, and says why on standard error.
#include "backend/backend.h"

#include "backend/headless/headless_backend.h"
#include "backend/sdl_library.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace win16::backend {
namespace {

struct BackendState {
    std::unique_ptr<Backend> current;
};

BackendState& State() {
    static BackendState state;
    return state;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::unique_ptr<Backend> Choose() {
    const char* asked = std::getenv("POSTLET_DISPLAY");
    std::string_view name = asked != nullptr ? asked : "";
    if (name != "" && name != "headless" && name != "sdl") {
        std::fprintf(stderr,
                     "postlet: POSTLET_DISPLAY \"%.*s\" is neither \"headless\" nor \"sdl\"; "
                     "choosing by the environment\n",
                     static_cast<int>(name.size()), name.data());
        name = "";
    }
    if (name == "") name = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ? "sdl" : "headless";
    if (name == "sdl") {
        std::string error;
        if (auto sdl = LoadSdlBackend(error)) return sdl;
        std::fprintf(stderr, "postlet: cannot open the display (%s); running headless\n",
                     error.c_str());
    }
    return CreateHeadlessBackend();
}

} // namespace

Backend& Current() {
    BackendState& state = State();
    if (!state.current) state.current = Choose();
    return *state.current;
}

void SetCurrent(std::unique_ptr<Backend> backend) {
    State().current = std::move(backend);
}

} // namespace win16::backend
