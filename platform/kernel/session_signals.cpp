// Host signals as the end of the session (see session_signals.h).
//
// The handler only writes the signal's number into a pipe that the event loop watches, so the
// session end runs on the program's one thread between messages, where sending messages is
// allowed. A signal that comes while one is already pending or being handled means the user
// does not want to wait for the program: the handler ends the process on the spot.
#include "kernel/session_signals.h"

#include "kernel/boot.h"
#include "user/end_session.h"

#include <win16/dllservice.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace win16::kernel {
namespace {

int signalPipe[2] = {-1, -1};
std::atomic<int> signalsSeen{0};

extern "C" void OnEndSignal(int number) {
    if (signalsSeen.fetch_add(1) > 0) _exit(128 + number);
    unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe to do here; a full pipe cannot happen for one pending byte.
    [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
}

void OnSignalPipe() {
    unsigned char byte = 0;
    if (read(signalPipe[0], &byte, 1) != 1) return;
    if (user::EndSessionByHost()) {
        Shutdown(0);
        std::exit(0);
    }
    // A window refused the session's end and the program goes on; the next signal is a fresh
    // request again.
    signalsSeen.store(0);
}

} // namespace

void CatchSessionSignals() {
    if (signalPipe[0] >= 0) return;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return; // the host's default ending stays
    service::RegisterWaitSource(signalPipe[0], true, false, [](bool, bool) { OnSignalPipe(); });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
}

} // namespace win16::kernel
