// The headless backend: the screen lives in memory only. It keeps the last scene that USER
// presented, sleeps on the event loop's fds and has no host input (a script feeds input through
// USER instead), no speaker and a clipboard of its own in memory.
#pragma once

#include "backend/backend.h"

#include <memory>

namespace win16::backend {

class HeadlessBackend final : public Backend {
  public:
    const char* Name() const override { return "headless"; }
    void Present(const Scene& scene) override;
    std::vector<HostEvent> Wait(std::optional<std::chrono::milliseconds> timeout,
                                std::span<WaitFd> fds) override;
    bool Play(const Sound& sound) override;
    void SetClipboardText(const std::optional<std::string>& text) override { clipboard_ = text; }
    std::optional<std::string> ClipboardText() override { return clipboard_; }

    // The scene of the last Present (empty before the first).
    const Scene& LastScene() const { return scene_; }

  private:
    Scene scene_;
    std::optional<std::string> clipboard_;
};

std::unique_ptr<Backend> CreateHeadlessBackend();

} // namespace win16::backend
