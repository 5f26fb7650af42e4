// The scripted peer's thread: one connection at a time, every wait made with poll() together with
// a wake-up pipe, so Stop() ends any step at once.
#include "peers/scripted_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds for poll(); the far future means no time limit.
int MillisecondsUntil(Clock::time_point deadline) {
    // poll() takes -1 as no limit. A deadline already past must therefore give 0, which only looks
    // and returns, and not a negative number, which would wait forever.
    if (deadline == Clock::time_point::max()) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

ScriptedPeer::ScriptedPeer() = default;

ScriptedPeer::~ScriptedPeer() {
    Stop();
}

ScriptedPeer& ScriptedPeer::Send(std::string_view bytes) {
    // The bytes are copied into the step, so the caller's text need not live until the thread
    // sends it. The last member of a step means a pause, a time-out or a length, depending on its
    // kind.
    steps_.push_back({Kind::Send, {std::string(bytes)}, {}, Duration(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::SendPieces(std::vector<std::string> pieces, Duration pause) {
    steps_.push_back({Kind::Send, std::move(pieces), {}, pause});
    return *this;
}

ScriptedPeer& ScriptedPeer::ExpectLine(std::string expected, Duration timeout) {
    steps_.push_back({Kind::ExpectLine, {}, std::move(expected), timeout});
    return *this;
}

ScriptedPeer& ScriptedPeer::Silence(Duration length) {
    steps_.push_back({Kind::Silence, {}, {}, length});
    return *this;
}

ScriptedPeer& ScriptedPeer::StopReading() {
    steps_.push_back({Kind::StopReading, {}, {}, Duration(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::Reset() {
    steps_.push_back({Kind::Reset, {}, {}, Duration(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::Close() {
    steps_.push_back({Kind::Close, {}, {}, Duration(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::NextConnection() {
    steps_.push_back({Kind::NextConnection, {}, {}, Duration(0)});
    return *this;
}

std::uint16_t ScriptedPeer::Start(std::uint16_t port) {
    // A second call while the thread exists starts nothing and answers the port already in use.
    if (thread_.joinable()) return port_;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return 0;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Has to be set before listen(), as TCP settles the window scaling while a connection is being
    // made.
    if (receiveBuffer_ > 0)
        ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // With port 0 the system picks the port in bind(), and getsockname() writes it back into
    // `address`. As listen() comes before the thread starts, a client can connect as soon as
    // Start() returns, even if the thread has not reached Accept() yet.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return 0;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
    return port_;
}

void ScriptedPeer::Stop() {
    if (thread_.joinable()) {
        // The byte is never read, so the pipe stays readable and every later poll() in the thread
        // sees the stop too, whichever step it is in.
        char wake = 1;
        while (::write(wakeFds_[1], &wake, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // Only after the join, because until then the connection and the pipe are in use by the
    // thread. Each descriptor is set to -1, so a second Stop(), such as the destructor's, finds
    // nothing to close.
    CloseConnection(false);
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

bool ScriptedPeer::WaitDone(Duration timeout) {
    std::unique_lock lock(mutex_);
    // Wakes for a script that ended early too, so the caller gets false at once and does not sit
    // out the time limit.
    doneChanged_.wait_for(lock, timeout, [this] { return done_ || finished_; });
    return done_;
}

std::string ScriptedPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> ScriptedPeer::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> ScriptedPeer::Failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

int ScriptedPeer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Takes the mutex itself, so it must be called before the caller locks it; `std::mutex` can't be
// locked twice by one thread.
void ScriptedPeer::Fail(std::string what) {
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(what));
}

bool ScriptedPeer::Accept() {
    pollfd waiting[2] = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The wake-up pipe is looked at first: when a stop and a client arrive together, the stop
        // wins.
        if (waiting[0].revents != 0) return false;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connectionFd_ = fd;
        // State of the previous connection is cleared here, so half a line left by one client
        // can't be joined to the first line of the next. `received_` is kept, as it covers all
        // connections.
        clientEnded_ = false;
        pending_.clear();
        std::lock_guard lock(mutex_);
        ++connections_;
        return true;
    }
}

bool ScriptedPeer::ReadAvailable() {
    char chunk[4096];
    for (;;) {
        ssize_t got = ::recv(connectionFd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            pending_.append(chunk, static_cast<std::size_t>(got));
            // `pending_` belongs to the thread alone and needs no lock; `received_` is read by the
            // test through Received() and does.
            std::lock_guard lock(mutex_);
            received_.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // Nothing more to read for now, so the connection is still open. Every other result below
        // this line, an orderly end or an error, counts as the client having ended.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        clientEnded_ = true;
        return false;
    }
}

bool ScriptedPeer::WaitReadable(Clock::time_point deadline, bool watchConnection) {
    pollfd waiting[2] = {{wakeFds_[0], POLLIN, 0}, {connectionFd_, POLLIN, 0}};
    for (;;) {
        int ready = ::poll(waiting, watchConnection ? 2 : 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // True also when the client has closed or reset the connection, since poll() reports that
        // too; the ReadAvailable() that follows finds the end.
        if (ready <= 0 || waiting[0].revents != 0) return false;
        return true;
    }
}

bool ScriptedPeer::SleepUnlessStopped(Duration length, bool keepReading) {
    auto deadline = Clock::now() + length;
    for (;;) {
        // A connection that has ended is readable at all times, so watching it further would make
        // this loop spin. It is left out and the wait runs its full length without it.
        bool watch = keepReading && connectionFd_ >= 0 && !clientEnded_;
        pollfd waiting[2] = {{wakeFds_[0], POLLIN, 0}, {connectionFd_, POLLIN, 0}};
        int ready = ::poll(waiting, watch ? 2 : 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && waiting[0].revents != 0) return false;
        if (ready > 0 && watch && waiting[1].revents != 0) {
            ReadAvailable();
            continue;
        }
        if (Clock::now() >= deadline) return true;
    }
}

void ScriptedPeer::CloseConnection(bool reset) {
    if (connectionFd_ < 0) return;
    if (reset) {
        // Lingering switched on with a time of zero makes close() drop unsent data and send a
        // reset in place of the normal end.
        linger immediately{1, 0};
        ::setsockopt(connectionFd_, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    }
    ::close(connectionFd_);
    connectionFd_ = -1;
}

void ScriptedPeer::Run() {
    if (!Accept()) {
        // Fail() comes before the lock because it takes the same mutex.
        Fail("no client connected");
        std::lock_guard lock(mutex_);
        finished_ = true;
        doneChanged_.notify_all();
        return;
    }
    bool completed = true;
    bool stoppedReading = false;
    // The steps are read without a lock, which holds only as long as none is added after Start().
    // Each case sets `ok` to false to end the script there.
    for (const Step& step : steps_) {
        bool ok = true;
        switch (step.kind) {
        case Kind::Send:
            for (std::size_t i = 0; ok && i < step.pieces.size(); ++i) {
                std::string_view rest = step.pieces[i];
                while (ok && !rest.empty()) {
                    // Waits for room to send and for a stop together. A client that doesn't read
                    // can fill the window, and a blocking send() would then keep Stop() from
                    // ending the thread.
                    pollfd waiting[2] = {{wakeFds_[0], POLLIN, 0}, {connectionFd_, POLLOUT, 0}};
                    if (connectionFd_ < 0 || ::poll(waiting, 2, -1) < 0 ||
                        waiting[0].revents != 0) {
                        ok = false;
                        break;
                    }
                    // Part of a piece may be taken: if 3 bytes of "hello" go out, "lo" is left and
                    // the loop waits for room again. A full buffer or an interrupted call changes
                    // nothing and is simply tried again.
                    ssize_t sent = ::send(connectionFd_, rest.data(), rest.size(),
                                          MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (sent > 0)
                        rest.remove_prefix(static_cast<std::size_t>(sent));
                    else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                        Fail("the client was gone while the peer was sending");
                        ok = false;
                    }
                }
                // No pause after the last piece: three pieces have two pauses. What the client
                // sends meanwhile is read and recorded.
                if (ok && i + 1 < step.pieces.size()) ok = SleepUnlessStopped(step.time, true);
            }
            break;
        case Kind::ExpectLine: {
            auto deadline = Clock::now() + step.time;
            for (;;) {
                // Looks at what has already arrived before waiting, since one receive can bring
                // several lines. From "USER a\r\nPASS b\r\n" this step takes "USER a" and leaves
                // "PASS b\r\n" for the next one, even if the client has closed by then.
                std::size_t end = pending_.find('\n');
                if (end != std::string::npos) {
                    std::string line = pending_.substr(0, end);
                    pending_.erase(0, end + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    // An empty expectation accepts any line. A wrong line is noted as a failure
                    // but is still added to `lines_`, and the script goes on.
                    if (!step.expected.empty() && line != step.expected)
                        Fail("expected \"" + step.expected + "\", the client sent \"" + line +
                             "\"");
                    std::lock_guard lock(mutex_);
                    lines_.push_back(std::move(line));
                    break;
                }
                if (connectionFd_ < 0 || clientEnded_) {
                    Fail("the client closed before sending a line");
                    ok = false;
                    break;
                }
                if (!WaitReadable(deadline)) {
                    if (Clock::now() >= deadline) Fail("no line from the client in time");
                    ok = false;
                    break;
                }
                ReadAvailable();
            }
            break;
        }
        case Kind::Silence: ok = SleepUnlessStopped(step.time, true); break;
        case Kind::StopReading:
            stoppedReading = true;
            // Watches only the wake-up pipe, so unread data can't end the wait.
            WaitReadable(Clock::time_point::max(), false);
            // The script counts as ended early: later steps are not carried out and WaitDone()
            // can't answer true for it.
            ok = false;
            break;
        case Kind::Reset: CloseConnection(true); break;
        case Kind::Close: CloseConnection(false); break;
        case Kind::NextConnection:
            CloseConnection(false);
            // Waits without a time limit for the next client. The script ends here if the peer is
            // stopped first.
            ok = Accept();
            break;
        }
        if (!ok) {
            completed = false;
            break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Exactly one of the two flags is set, under the mutex, so WaitDone() can't miss the
        // change between its check and its wait.
        done_ = completed;
        finished_ = !completed;
        doneChanged_.notify_all();
    }
    // Whatever the client still sends is recorded until it closes or the peer stops; what has
    // arrived when the peer stops is taken too, unless the script had stopped reading.
    while (completed && connectionFd_ >= 0 && !clientEnded_ &&
           WaitReadable(Clock::time_point::max()))
        ReadAvailable();
    // After a script that ended early this is the only read, and it does not wait. The connection
    // itself stays open until Stop() closes it.
    if (!stoppedReading && connectionFd_ >= 0 && !clientEnded_) ReadAvailable();
}

} // namespace peers
