// The WinSock tests' own TCP peer on 127.0.0.1: a listener on an ephemeral port and the one
// connection it accepts, driven with blocking host calls bounded by time-outs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace winsock_tests {

class LoopbackPeer {
  public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t port() const { return port_; }
    bool Accept(int timeoutMs);
    bool Write(std::string_view data);
    // What arrives within the time (at most `size` bytes); empty at the end or on an error.
    std::string Read(size_t size, int timeoutMs);
    // Reads until the connection stays quiet for the time; answers the bytes read.
    size_t Drain(int quietMs);
    // Whether the next read sees a reset (rather than data or the orderly end).
    bool ReadSeesReset(int timeoutMs);
    void Close(bool reset);

  private:
    int listener_ = -1;
    int connection_ = -1;
    uint16_t port_ = 0;
};

// A local port that nothing listens on (bound once, then released).
uint16_t UnusedPort();

} // namespace winsock_tests
