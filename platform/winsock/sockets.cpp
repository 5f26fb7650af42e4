// WINSOCK.DLL's stream sockets and their notifications. Every socket is non-blocking, whatever
// the program asks: a connect answers WSAEWOULDBLOCK and its outcome arrives as FD_CONNECT; a
// send or recv that cannot go on at once answers WSAEWOULDBLOCK.
//
// WSAAsyncSelect's messages follow WinSock's re-enabling rules. FD_READ is posted once for the
// data waiting and again only after a recv (or a new WSAAsyncSelect) while data is still there;
// FD_WRITE is posted once when the connection is up and then only after a send failed with
// WSAEWOULDBLOCK and the socket can take more again; FD_CONNECT once; FD_CLOSE once, when the peer
// has closed and everything it sent has been read, or at once on a reset (with WSAECONNRESET).
// An event that happens while the program has not asked for it is kept and posted as soon as a
// WSAAsyncSelect asks. The event loop watches a socket's descriptor only while one of these
// messages can come of it, so an unread socket never keeps the loop spinning.
//
// Journal: {"event":"socket","action":"connect","address":"a.b.c.d","port":N} for every connect
// the program issues (the port as the program asked for it, before any test mapping), and
// {"event":"socket","action":"close"} when a socket the program had asked to connect (whatever
// came of it) is closed, by closesocket or by WSACleanup.
#include "winsock_internal.h"

#include "port_map.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace win16::winsock {
namespace {

constexpr int kMaxTransfer = 0x7FFF; // a count must fit the 16-bit int it is answered in

void Post(SOCKET handle, const Socket& socket, int event, int error) {
    PostMessage(socket.hwnd, socket.message, handle,
                WSAMAKESELECTREPLY(static_cast<WORD>(event), static_cast<WORD>(error)));
}

SOCKET FailSocket(int error) {
    Fail(error);
    return INVALID_SOCKET;
}

void OnReady(SOCKET handle, bool readable, bool writable);

// Matches the loop's watch to what can still become a message.
void Rewatch(SOCKET handle, Socket& socket) {
    bool read = socket.connected && !socket.closeReported && !socket.closeOwed &&
                !socket.readHeld && (socket.events & (FD_READ | FD_CLOSE)) != 0;
    bool write = socket.connecting ||
                 (socket.connected && socket.writeOwed && (socket.events & FD_WRITE) != 0);
    if (read == socket.watchRead && write == socket.watchWrite &&
        (socket.waitId != 0) == (read || write))
        return;
    if (socket.waitId != 0) service::UnregisterWaitSource(socket.waitId);
    socket.waitId = 0;
    socket.watchRead = read;
    socket.watchWrite = write;
    if (read || write) {
        socket.waitId = service::RegisterWaitSource(
            socket.fd, read, write, [handle](bool r, bool w) { OnReady(handle, r, w); });
    }
}

// Posts what has happened and was asked for.
void DeliverOwed(SOCKET handle, Socket& socket) {
    if (socket.connectOwed && (socket.events & FD_CONNECT)) {
        socket.connectOwed = false;
        Post(handle, socket, FD_CONNECT, socket.connectError);
    }
    if (socket.closeOwed && (socket.events & FD_CLOSE)) {
        socket.closeOwed = false;
        socket.closeReported = true;
        Post(handle, socket, FD_CLOSE, socket.closeError);
    }
}

void Settle(SOCKET handle, Socket& socket) {
    DeliverOwed(handle, socket);
    Rewatch(handle, socket);
    UpdateNetworkPending();
}

void FinishConnect(Socket& socket, int error) {
    socket.connecting = false;
    socket.connected = error == 0;
    socket.writeOwed = error == 0;
    socket.connectOwed = true;
    socket.connectError = ErrorFromErrno(error);
}

void OnReady(SOCKET handle, bool readable, bool writable) {
    Socket* socket = State().sockets.Get(handle);
    if (socket == nullptr) return;
    if (socket->connecting) {
        if (!readable && !writable) return;
        FinishConnect(*socket, host::PendingError(socket->fd));
        DeliverOwed(handle, *socket);
        writable = socket->connected;
        readable = false;
    }
    if (socket->connected && writable && socket->writeOwed && (socket->events & FD_WRITE)) {
        socket->writeOwed = false;
        Post(handle, *socket, FD_WRITE, 0);
    }
    if (socket->connected && readable && !socket->readHeld && !socket->closeReported) {
        int error = 0;
        switch (host::PeekState(socket->fd, error)) {
        case host::Waiting::Nothing: break;
        case host::Waiting::Data:
            socket->readHeld = true;
            if (socket->events & FD_READ) Post(handle, *socket, FD_READ, 0);
            break;
        case host::Waiting::Closed:
            socket->closeOwed = true;
            socket->closeError = 0;
            break;
        case host::Waiting::Failed:
            socket->closeOwed = true;
            socket->closeError = ErrorFromErrno(error);
            break;
        }
    }
    Settle(handle, *socket);
}

Socket* Find(SOCKET handle) {
    auto& state = State();
    if (state.startups == 0) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    Socket* socket = state.sockets.Get(handle);
    if (socket == nullptr) Fail(WSAENOTSOCK);
    return socket;
}

void Discard(SOCKET handle) {
    auto& state = State();
    Socket* socket = state.sockets.Get(handle);
    if (socket == nullptr) return;
    if (socket->connectIssued) service::Journal("socket", {{"action", "close"}});
    if (socket->waitId != 0) service::UnregisterWaitSource(socket->waitId);
    host::Close(socket->fd);
    state.sockets.Remove(handle);
    std::erase(state.live, handle);
}

} // namespace

SOCKET PASCAL OpenSocket(int family, int type, int protocol) {
    auto& state = State();
    if (state.startups == 0) return FailSocket(WSANOTINITIALISED);
    if (family != AF_INET) return FailSocket(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM) return FailSocket(WSAESOCKTNOSUPPORT);
    if (protocol != 0 && protocol != IPPROTO_TCP) return FailSocket(WSAEPROTONOSUPPORT);
    if (state.live.size() >= kMaxSockets) return FailSocket(WSAEMFILE);
    int error = 0;
    int fd = host::OpenStream(error);
    if (fd < 0) return FailSocket(ErrorFromErrno(error));
    auto socket = std::make_unique<Socket>();
    socket->fd = fd;
    SOCKET handle = state.sockets.Add(std::move(socket));
    if (handle == 0) {
        host::Close(fd);
        return FailSocket(WSAENOBUFS);
    }
    state.live.push_back(handle);
    return handle;
}

int PASCAL CloseSocket(SOCKET handle) {
    if (Find(handle) == nullptr) return SOCKET_ERROR;
    Discard(handle);
    UpdateNetworkPending();
    return 0;
}

void CloseAllSockets() {
    auto live = State().live;
    for (SOCKET handle : live) Discard(handle);
}

int PASCAL ConnectSocket(SOCKET handle, const struct sockaddr* name, int size) {
    Socket* socket = Find(handle);
    if (socket == nullptr) return SOCKET_ERROR;
    if (name == nullptr || size < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    sockaddr_in to{};
    std::memcpy(&to, name, sizeof to);
    if (to.sin_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    if (socket->connected) return Fail(WSAEISCONN);
    if (socket->connecting) return Fail(WSAEALREADY);
    if (socket->connectOwed) return Fail(WSAEINVAL);
    if (to.sin_addr.s_addr == INADDR_ANY || to.sin_port == 0) return Fail(WSAEADDRNOTAVAIL);
    const auto* octets = reinterpret_cast<const unsigned char*>(&to.sin_addr.s_addr);
    std::string address = std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." +
                          std::to_string(octets[2]) + "." + std::to_string(octets[3]);
    service::Journal("socket", {{"action", "connect"},
                                {"address", std::string_view(address)},
                                {"port", static_cast<long long>(NetToHostShort(to.sin_port))}});
    socket->connectIssued = true;
    u_short port = HostToNetShort(MappedPort(NetToHostShort(to.sin_port)));
    int error = host::StartConnect(socket->fd, to.sin_addr.s_addr, port);
    switch (error) {
    case 0:
    case EINPROGRESS:
        // Even a connect that is done at once reports its outcome through FD_CONNECT.
        socket->connecting = true;
        break;
    case ECONNREFUSED:
    case ETIMEDOUT:
    case ENETUNREACH:
    case EHOSTUNREACH:
        // The outcome is known already; the program hears it the way it always does.
        FinishConnect(*socket, error);
        break;
    default: return Fail(ErrorFromErrno(error));
    }
    Settle(handle, *socket);
    return Fail(WSAEWOULDBLOCK);
}

int PASCAL SendSocket(SOCKET handle, const char* data, int size, int flags) {
    Socket* socket = Find(handle);
    if (socket == nullptr) return SOCKET_ERROR;
    if (data == nullptr || size < 0) return Fail(WSAEFAULT);
    if (flags != 0) return Fail(WSAEOPNOTSUPP);
    if (!socket->connected) return Fail(WSAENOTCONN);
    auto sent = host::Send(socket->fd, data, static_cast<size_t>(std::min(size, kMaxTransfer)));
    if (sent.count >= 0) return static_cast<int>(sent.count);
    if (sent.error == EAGAIN || sent.error == EWOULDBLOCK) {
        socket->writeOwed = true;
        Settle(handle, *socket);
        return Fail(WSAEWOULDBLOCK);
    }
    return Fail(ErrorFromErrno(sent.error));
}

int PASCAL ReceiveSocket(SOCKET handle, char* data, int size, int flags) {
    Socket* socket = Find(handle);
    if (socket == nullptr) return SOCKET_ERROR;
    if (data == nullptr || size < 0) return Fail(WSAEFAULT);
    if ((flags & ~MSG_PEEK) != 0) return Fail(WSAEOPNOTSUPP);
    if (!socket->connected) return Fail(WSAENOTCONN);
    auto got = host::Receive(socket->fd, data, static_cast<size_t>(std::min(size, kMaxTransfer)),
                             (flags & MSG_PEEK) != 0);
    // Whatever the read found, FD_READ (or FD_CLOSE) may be due again.
    socket->readHeld = false;
    Settle(handle, *socket);
    if (got.count >= 0) return static_cast<int>(got.count);
    return Fail(ErrorFromErrno(got.error == EWOULDBLOCK ? EAGAIN : got.error));
}

int PASCAL SetSocketOption(SOCKET handle, int level, int option, const char* value, int size) {
    Socket* socket = Find(handle);
    if (socket == nullptr) return SOCKET_ERROR;
    if (value == nullptr) return Fail(WSAEFAULT);
    int error = 0;
    if (level == SOL_SOCKET && option == SO_LINGER) {
        if (size < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
        linger wanted{};
        std::memcpy(&wanted, value, sizeof wanted);
        // Lingering on with zero seconds is the hard close. A linger with a time would make the
        // host's close wait, which this library never does, so such a close ends in the
        // background like an ordinary one.
        error = host::SetHardClose(socket->fd, wanted.l_onoff != 0 && wanted.l_linger == 0);
    } else if (level == SOL_SOCKET && option == static_cast<int>(SO_DONTLINGER)) {
        error = host::SetHardClose(socket->fd, false);
    } else if ((level == SOL_SOCKET && option == SO_KEEPALIVE) ||
               (level == IPPROTO_TCP && option == TCP_NODELAY)) {
        if (size < 2) return Fail(WSAEFAULT);
        bool on = std::any_of(value, value + std::min(size, 4), [](char c) { return c != 0; });
        error = host::SetFlag(socket->fd, level == IPPROTO_TCP,
                              option == TCP_NODELAY ? host::kNoDelay : host::kKeepAlive, on);
    } else {
        return Fail(level == SOL_SOCKET || level == IPPROTO_TCP ? WSAENOPROTOOPT : WSAEINVAL);
    }
    return error == 0 ? 0 : Fail(ErrorFromErrno(error));
}

int PASCAL WSAAsyncSelect(SOCKET handle, HWND hwnd, UINT message, LONG events) {
    Socket* socket = Find(handle);
    if (socket == nullptr) return SOCKET_ERROR;
    if (events != 0 && !IsWindow(hwnd)) return Fail(WSAEINVAL);
    socket->hwnd = hwnd;
    socket->message = message;
    socket->events = events;
    // A new selection looks at the socket afresh: data already waiting is announced again.
    socket->readHeld = false;
    Settle(handle, *socket);
    return 0;
}

} // namespace win16::winsock
