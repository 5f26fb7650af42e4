// A TCP listener on 127.0.0.1 that never completes another connection: it listens with a backlog
// of none and fills it with one connection of its own that it never accepts, so the SYN of every
// later connect is dropped and the connecting side waits as it would for a host that is down.
#pragma once

#include <cstdint>

namespace peers {

class UnansweredListener {
  public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    // The port, or 0 when the listener could not be set up.
    std::uint16_t port() const { return port_; }

  private:
    int listenFd_ = -1;
    int fillerFd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace peers
