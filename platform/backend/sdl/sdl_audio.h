// Sound through SDL audio. The device opens on the first sound, in the sound's own rate and
// channels (SDL converts to what the hardware takes), and closes again once the sound has ended,
// and SDL's audio subsystem with it, so an idle program keeps no audio stream or audio thread
// running. A machine without a sound device still runs:
// Play answers false and says so on standard error in one line, once.
#pragma once

#include "backend/backend.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace win16::backend {

class SdlAudio {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts a sound, cutting off the one that plays.
    bool Play(const Sound& sound);
    // While the device is open: when the sound will have ended and the device may close.
    std::optional<TimePoint> OpenUntil() const;
    // Closes the device and the audio subsystem once the sound has ended.
    void Idle(TimePoint now);

  private:
    void CloseDevice();
    void Close();
    void Report(const char* what);
    void ReportNoDevice();

    bool subsystem_ = false;
    bool reported_ = false;
    uint32_t device_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    TimePoint until_{};
};

} // namespace win16::backend
