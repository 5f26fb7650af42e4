// The system's own icons and cursors: the pictures that LoadIcon(0, IDI_...) and
// LoadCursor(0, IDC_...) answer. They were drawn by scripts/draw-art.py as .ICO and .CUR files
// (platform/user/art), which the build embeds in the layer.
#pragma once

#include <windows.h>

#include "user/dib.h"

#include <optional>

namespace win16::user {

struct SystemArt {
    const char* name; // "IDI_HAND", "IDC_ARROW", ...
    FileBytes file;   // the bytes of the .ICO or .CUR file
};

// The system icon with an IDI_ id, or nothing for another id.
std::optional<SystemArt> SystemIconArt(WORD id);
// The system cursor with an IDC_ id, or nothing for another id.
std::optional<SystemArt> SystemCursorArt(WORD id);

} // namespace win16::user
