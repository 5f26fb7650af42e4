// The plain test client: a blocking socket, each wait bounded with poll().
#include "peers/line_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

LineClient::~LineClient() {
    Close();
}

// Drops any earlier connection first, together with its unread bytes, so that an old answer can't
// be taken for one from the new server.
bool LineClient::Connect(std::uint16_t port) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    // Without this a short command could be held back while earlier data is still unacknowledged.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// Does nothing more on a second call, as `fd_` is -1 by then. Unread bytes are lost, so read what
// is wanted before closing.
void LineClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffered_.clear();
}

bool LineClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send() may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a write to a closed connection into an error; otherwise SIGPIPE would end the test
        // process.
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Adds the bytes of one receive to `buffered_`. The socket is blocking, so poll() has to report it
// readable before recv() is called, or the time limit would not hold.
ReadStatus LineClient::Fill(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return ReadStatus::Error;
    pollfd waiting{fd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return ReadStatus::Timeout;
    if (ready < 0) return ReadStatus::Error;
    char chunk[4096];
    ssize_t got;
    do {
        got = ::recv(fd_, chunk, sizeof chunk, 0);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return ReadStatus::Closed;
    if (got < 0) return errno == ECONNRESET ? ReadStatus::Reset : ReadStatus::Error;
    buffered_.append(chunk, static_cast<std::size_t>(got));
    return ReadStatus::Data;
}

ReadStatus LineClient::ReadSome(std::string& out, std::chrono::milliseconds timeout) {
    out.clear();
    if (buffered_.empty()) {
        ReadStatus status = Fill(timeout);
        if (status != ReadStatus::Data) return status;
    }
    // `out` is empty here, so the swap hands over the bytes and empties the buffer in one step.
    out.swap(buffered_);
    return ReadStatus::Data;
}

ReadStatus LineClient::ReadUntil(std::string_view terminator, std::string& out,
                                 std::chrono::milliseconds timeout) {
    out.clear();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The whole buffer is searched again after each receive, since a terminator can arrive
        // split over two. Bytes behind it stay for the next call: "+OK\r\n+OK 5" gives the first
        // line and keeps "+OK 5".
        std::size_t end = buffered_.find(terminator);
        if (end != std::string::npos) {
            out = buffered_.substr(0, end + terminator.size());
            buffered_.erase(0, end + terminator.size());
            return ReadStatus::Data;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // One deadline covers all the receives, so a server that sends byte by byte can't stretch
        // the wait. After a time-out the partial text stays in `buffered_`, and a later call can
        // complete it.
        if (left.count() <= 0) return ReadStatus::Timeout;
        ReadStatus status = Fill(left);
        if (status != ReadStatus::Data) return status;
    }
}

ReadStatus LineClient::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    ReadStatus status = ReadUntil("\n", line, timeout);
    if (status != ReadStatus::Data) return status;
    // The line surely ends in "\n" here. "+OK\r\n" becomes "+OK", and an empty line "\r\n" becomes
    // an empty string.
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ReadStatus::Data;
}

} // namespace peers
