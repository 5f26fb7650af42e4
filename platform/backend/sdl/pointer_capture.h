// Holding the host's pointer while USER's capture is on. SDL's mouse capture grabs the pointer
// for the host window that has the keyboard focus, and its events then come to that window with
// coordinates that may lie outside it. When none of the program's windows has the focus (no
// window manager gave it one), SDL refuses; the global pointer is then looked at every few
// milliseconds instead, and its moves and button releases become events all the same.
#pragma once

#include "backend/backend.h"
#include "backend/sdl/host_windows.h"

#include <chrono>
#include <optional>
#include <vector>

namespace win16::backend {

class PointerCapture {
  public:
    PointerCapture() = default;
    ~PointerCapture();
    PointerCapture(const PointerCapture&) = delete;
    PointerCapture& operator=(const PointerCapture&) = delete;

    void Set(bool captured);
    // While the global pointer stands in: how long a wait may last before it is looked at.
    std::optional<std::chrono::milliseconds> PollInterval() const;
    // While the global pointer stands in, it is the only source of mouse events, so SDL's own
    // (which see only what happens over the program's windows) are left out.
    bool Polling() const { return polling_; }
    // While the global pointer stands in: its moves and button changes since the last look.
    void Poll(const HostWindows& windows, std::vector<HostEvent>& out);

  private:
    bool captured_ = false;
    bool sdlCapture_ = false; // SDL holds the pointer
    bool polling_ = false;    // the global pointer stands in
    int lastX_ = 0, lastY_ = 0;
    Uint32 lastButtons_ = 0;
};

} // namespace win16::backend
