// The host's pointer held for USER's capture (see pointer_capture.h).
#include "backend/sdl/pointer_capture.h"

#include <SDL.h>

namespace win16::backend {
namespace {

constexpr std::chrono::milliseconds kPollInterval(10);

} // namespace

PointerCapture::~PointerCapture() {
    if (sdlCapture_) SDL_CaptureMouse(SDL_FALSE);
}

void PointerCapture::Set(bool captured) {
    if (captured == captured_) return;
    captured_ = captured;
    if (!captured) {
        if (sdlCapture_) SDL_CaptureMouse(SDL_FALSE);
        sdlCapture_ = polling_ = false;
        return;
    }
    sdlCapture_ = SDL_CaptureMouse(SDL_TRUE) == 0;
    polling_ = !sdlCapture_;
    if (polling_) lastButtons_ = SDL_GetGlobalMouseState(&lastX_, &lastY_);
}

std::optional<std::chrono::milliseconds> PointerCapture::PollInterval() const {
    if (!polling_) return std::nullopt;
    return kPollInterval;
}

void PointerCapture::Poll(const HostWindows& windows, std::vector<HostEvent>& out) {
    if (sdlCapture_) {
        // SDL lets its capture go with the keyboard focus; the focus may have moved to another
        // window of the program (without a window manager it follows the pointer), which then
        // captures in its place.
        SDL_Window* focused = SDL_GetKeyboardFocus();
        if (focused != nullptr && (SDL_GetWindowFlags(focused) & SDL_WINDOW_MOUSE_CAPTURE) != 0)
            return;
        sdlCapture_ = SDL_CaptureMouse(SDL_TRUE) == 0;
        if (sdlCapture_) return;
        polling_ = true;
        lastButtons_ = SDL_GetGlobalMouseState(&lastX_, &lastY_);
    }
    if (!polling_) return;
    int x = 0, y = 0;
    Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
    std::optional<POINT> at = windows.ScreenPointOfGlobal(x, y);
    if (!at) return;
    if (x != lastX_ || y != lastY_) {
        HostEvent e;
        e.kind = HostEvent::Kind::MouseMove;
        e.x = at->x;
        e.y = at->y;
        out.push_back(e);
    }
    static const struct {
        Uint32 mask;
        int button;
    } kButtons[] = {{SDL_BUTTON_LMASK, 1}, {SDL_BUTTON_RMASK, 2}, {SDL_BUTTON_MMASK, 3}};
    for (const auto& b : kButtons) {
        if ((lastButtons_ & b.mask) != (buttons & b.mask)) {
            HostEvent e;
            e.kind =
                (buttons & b.mask) != 0 ? HostEvent::Kind::ButtonDown : HostEvent::Kind::ButtonUp;
            e.x = at->x;
            e.y = at->y;
            e.button = b.button;
            out.push_back(e);
        }
    }
    lastX_ = x;
    lastY_ = y;
    lastButtons_ = buttons;
}

} // namespace win16::backend
