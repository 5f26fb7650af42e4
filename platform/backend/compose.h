// The screen as one picture: the desktop colour with the scene's items drawn back to front, each
// cut at the screen's edges. Screenshots and the SDL backend's single-window mode show this.
#pragma once

#include "backend/backend.h"

namespace win16::backend {

gdi::Surface ComposeScreen(const Scene& scene);

} // namespace win16::backend
