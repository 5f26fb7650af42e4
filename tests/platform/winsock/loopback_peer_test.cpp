// The WinSock tests' TCP peer (see loopback_peer.h). It lives in a file of its own because the
// host's socket headers and <winsock.h> declare records of the same names; the name ends in
// _test so that the test program's build takes it in.
#include "platform/winsock/loopback_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace winsock_tests {
namespace {

// Plain POSIX sockets play the far end of a connection. The constructor listens, Accept must
// succeed before data can flow, and the reading calls then work on that connection until Close
// gives it up; -1 marks a descriptor that is not held. Accept and the reading calls poll first, so
// a silent connection ends in a time-out. An end or an error also makes poll return, and recv then
// tells which it was.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// The port is left at 0 in the address, so the system picks a free one and getsockname tells
// which. On failure the result is -1 and `port` keeps its value.
int Listen(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackPeer::LoopbackPeer() {
    listener_ = Listen(port_);
}

LoopbackPeer::~LoopbackPeer() {
    Close(false);
    if (listener_ >= 0) ::close(listener_);
}

bool LoopbackPeer::Accept(int timeoutMs) {
    if (listener_ < 0 || !WaitReadable(listener_, timeoutMs)) return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
}

bool LoopbackPeer::Write(std::string_view data) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // test program. A partial send counts as failure.
    return ::send(connection_, data.data(), data.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(data.size());
}

std::string LoopbackPeer::Read(size_t size, int timeoutMs) {
    std::string data(size, '\0');
    if (!WaitReadable(connection_, timeoutMs)) return {};
    ssize_t got = ::recv(connection_, data.data(), size, 0);
    data.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return data;
}

size_t LoopbackPeer::Drain(int quietMs) {
    size_t total = 0;
    char buffer[65536];
    while (WaitReadable(connection_, quietMs)) {
        ssize_t got = ::recv(connection_, buffer, sizeof buffer, 0);
        // A closed connection stays readable and gives 0 each time, so without this the loop would
        // not end.
        if (got <= 0) break;
        total += static_cast<size_t>(got);
    }
    return total;
}

bool LoopbackPeer::ReadSeesReset(int timeoutMs) {
    if (!WaitReadable(connection_, timeoutMs)) return false;
    char byte = 0;
    // errno is looked at only after recv has failed. Data gives 1 and the orderly end 0, and both
    // answer false.
    return ::recv(connection_, &byte, 1, 0) < 0 && errno == ECONNRESET;
}

void LoopbackPeer::Close(bool reset) {
    if (connection_ < 0) return;
    // Lingering with zero seconds makes close drop the connection with a reset.
    if (reset) {
        ::linger hard{1, 0};
        ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(connection_);
    // A second Close, the destructor's included, then does nothing.
    connection_ = -1;
}

uint16_t UnusedPort() {
    uint16_t port = 0;
    int fd = Listen(port);
    if (fd >= 0) ::close(fd);
    return port;
}

} // namespace winsock_tests
