// Host sockets for WINSOCK.DLL: every socket is non-blocking from the start, so no call of the
// library can block the program; a send to a peer that went away reports an error instead of
// raising SIGPIPE.
#include "host_tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace win16::winsock::host {

// Wraps the system's socket calls so that each failure comes back as an errno value instead of
// being left in errno. On these sockets "not yet" is also such a value, EINPROGRESS or EAGAIN, and
// callers must tell it from a real failure. Resolve is the exception that may block, so
// WSAAsyncGetHostByName runs it on a worker thread. WakePipe then carries the news to the event
// loop: the worker queues its answer, then calls Wake, and the main thread calls Drain before it
// empties the queue.
int OpenStream(int& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    error = fd < 0 ? errno : 0;
    return fd;
}

// Accepts -1, so a pipe that failed to open can be closed like any other.
void Close(int fd) {
    if (fd >= 0) ::close(fd);
}

// Address and port are stored as given, so both must be in network byte order. EINPROGRESS is the
// usual answer while the connection is being made; PendingError gives the outcome later.
int StartConnect(int fd, uint32_t address, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = port;
    to.sin_addr.s_addr = address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    return errno;
}

// Reading SO_ERROR also clears it, so a second call can answer 0 for the same failure.
int PendingError(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

// The count may be less than size when the socket's buffer fills; the rest is the caller's to send
// again.
Transfer Send(int fd, const void* data, size_t size) {
    ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0) return Transfer{-1, errno};
    return Transfer{static_cast<long>(sent), 0};
}

Transfer Receive(int fd, void* data, size_t size, bool peek) {
    // A count of 0 for a nonzero size means that the peer has closed its side; it is no error.
    ssize_t got = ::recv(fd, data, size, peek ? MSG_PEEK : 0);
    if (got < 0) return Transfer{-1, errno};
    return Transfer{static_cast<long>(got), 0};
}

// Looks at one byte without taking it, so the next Receive still gets it.
Waiting PeekState(int fd, int& error) {
    char byte = 0;
    ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK);
    error = 0;
    if (got > 0) return Waiting::Data;
    if (got == 0) return Waiting::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Waiting::Nothing;
    error = errno;
    return Waiting::Failed;
}

int SetHardClose(int fd, bool hard) {
    ::linger value{};
    value.l_onoff = hard ? 1 : 0;
    // On with a time of 0 makes close drop unsent data and reset the connection; off leaves the
    // normal close.
    value.l_linger = 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0 ? 0 : errno;
}

// Level and name are chosen separately, so kNoDelay must come with tcpLevel true; another option
// means SO_KEEPALIVE and needs it false.
int SetFlag(int fd, bool tcpLevel, int option, bool on) {
    int value = on ? 1 : 0;
    int level = tcpLevel ? IPPROTO_TCP : SOL_SOCKET;
    int name = option == kNoDelay ? TCP_NODELAY : SO_KEEPALIVE;
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0 ? 0 : errno;
}

Resolved Resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo lists each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    Resolved result;
    int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    // A failed call leaves no list to free, so the error cases can return at once.
    switch (status) {
    case 0: break;
    case EAI_NONAME: result.error = LookupError::NotFound; return result;
    case EAI_AGAIN: result.error = LookupError::TryAgain; return result;
#ifdef EAI_NODATA
    case EAI_NODATA: result.error = LookupError::NoData; return result;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: result.error = LookupError::NoData; return result;
#endif
    default: result.error = LookupError::NoRecovery; return result;
    }
    // Name and addresses are copied out here, before the list is freed. Repeated addresses are
    // dropped and the resolver's order is kept.
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        if (result.canonicalName.empty() && entry->ai_canonname != nullptr)
            result.canonicalName = entry->ai_canonname;
        uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        if (std::ranges::find(result.addresses, address) == result.addresses.end())
            result.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    // Gives the host entry a name even when the resolver sent none.
    if (result.canonicalName.empty()) result.canonicalName = name;
    if (result.addresses.empty()) result.error = LookupError::NoData;
    return result;
}

WakePipe::WakePipe() {
    // Non-blocking, or Drain would hang the event loop once the pipe is empty. After a failure
    // both ends are -1, and Wake and Drain do nothing.
    if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
}

WakePipe::~WakePipe() {
    Close(fds_[0]);
    Close(fds_[1]);
}

void WakePipe::Wake() {
    char byte = 1;
    if (fds_[1] < 0) return;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    ssize_t written = ::write(fds_[1], &byte, 1);
    static_cast<void>(written);
}

// Empties the pipe however many wake-ups it holds. An answer queued after the caller has taken the
// queue brings a byte of its own, so it isn't missed.
void WakePipe::Drain() {
    char bytes[64];
    while (fds_[0] >= 0 && ::read(fds_[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace win16::winsock::host
