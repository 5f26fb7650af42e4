// The headless backend. Its Wait really sleeps in poll(2) until an fd is ready or the timeout
// passes, so an idle program costs nothing without a display either; with no fds and no timeout
// it sleeps until a signal ends the process, as a program with nothing to wait for would. Play
// answers true without output: MMSYSTEM journals every sound, and the journal is where a headless
// run's sounds are checked.
#include "backend/headless/headless_backend.h"

#include "backend/fd_wait.h"

namespace win16::backend {

void HeadlessBackend::Present(const Scene& scene) {
    scene_ = scene;
}

std::vector<HostEvent> HeadlessBackend::Wait(std::optional<std::chrono::milliseconds> timeout,
                                             std::span<WaitFd> fds) {
    PollFds(fds, timeout);
    return {};
}

bool HeadlessBackend::Play(const Sound&) {
    return true;
}

std::unique_ptr<Backend> CreateHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

} // namespace win16::backend
