// The host's side of WINSOCK.DLL: non-blocking IPv4 stream sockets, name resolution and a wake-up
// pipe, in host terms (descriptors, errno values). Kept apart from <winsock.h>, whose records
// carry the same names as the host's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win16::winsock::host {

// A non-blocking, close-on-exec TCP socket; -1 with `error` set on failure.
int OpenStream(int& error);
void Close(int fd);

// Starts a connect to an address and port, both in network byte order. Answers 0 or an errno
// value; EINPROGRESS means the outcome arrives later (PendingError tells it).
int StartConnect(int fd, uint32_t address, uint16_t port);
// The outcome of a finished connect or the socket's pending error, as an errno value (0: none).
int PendingError(int fd);

// A send or receive: the count, or -1 with an errno value.
struct Transfer {
    long count = 0;
    int error = 0;
};
Transfer Send(int fd, const void* data, size_t size);
Transfer Receive(int fd, void* data, size_t size, bool peek);

// What one byte's peek sees on a readable socket.
enum class Waiting { Nothing, Data, Closed, Failed };
Waiting PeekState(int fd, int& error);

// A hard close (a reset instead of the orderly end) when the socket is closed.
int SetHardClose(int fd, bool hard);
int SetFlag(int fd, bool tcpLevel, int option, bool on);
constexpr int kKeepAlive = 1;
constexpr int kNoDelay = 2;

// Resolving a host name to its IPv4 addresses (network byte order).
enum class LookupError { None, NotFound, TryAgain, NoRecovery, NoData };
struct Resolved {
    LookupError error = LookupError::None;
    std::string canonicalName;
    std::vector<uint32_t> addresses;
};
Resolved Resolve(const std::string& name);

// A pipe whose read end wakes the event loop when a worker has left something for it.
class WakePipe {
  public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    int readFd() const { return fds_[0]; }
    void Wake();  // any thread
    void Drain(); // the main thread
  private:
    int fds_[2] = {-1, -1};
};

} // namespace win16::winsock::host
