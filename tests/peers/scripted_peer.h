// A scripted TCP peer on 127.0.0.1, run in a thread of the test process, for what no well-behaved
// mail server does: replies split into chosen pieces with pauses between them, silence, a peer
// that accepts and never reads (so the client's send window fills), a reset (a close with
// SO_LINGER 0), and a close part-way through a reply. It records everything the client sent.
//
// The script is a list of steps, built before Start() and carried out in order on the first
// connection; NextConnection() ends one connection and waits for the next, so one script can
// serve a client that connects again. After the last step the peer keeps reading, and
// recording, until the client closes or the peer is stopped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace peers {

class ScriptedPeer {
  public:
    using Duration = std::chrono::milliseconds;

    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Steps; each answers the peer so they can be chained.
    ScriptedPeer& Send(std::string_view bytes);
    // Sends `pieces` one after another, waiting `pause` after each but the last.
    ScriptedPeer& SendPieces(std::vector<std::string> pieces, Duration pause);
    // Waits (at most `timeout`) for one line from the client and records it. With `expected`
    // given, a different line is recorded as a failure.
    ScriptedPeer& ExpectLine(std::string expected = {}, Duration timeout = Duration(10000));
    // Sends nothing for `length`; what the client sends meanwhile is still recorded.
    ScriptedPeer& Silence(Duration length);
    // Never reads again on this connection and holds it open until the peer stops.
    ScriptedPeer& StopReading();
    // Closes with SO_LINGER 0, so the client sees a reset.
    ScriptedPeer& Reset();
    // Closes the connection in order (the client sees the end of the stream).
    ScriptedPeer& Close();
    ScriptedPeer& NextConnection();

    // The receive buffer of the listening socket, inherited by the accepted one; a small one
    // fills sooner when the peer stops reading. Set before Start().
    void SetReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }

    // Listens on `port` (0: a free port), starts the thread, and answers the port (0 when the
    // port cannot be bound).
    std::uint16_t Start(std::uint16_t port = 0);
    std::uint16_t port() const { return port_; }
    // Ends the script wherever it is, closes everything and joins the thread.
    void Stop();
    // Waits until every step has been carried out; false when `timeout` passes first.
    bool WaitDone(Duration timeout);

    // Everything the client sent, over all connections.
    std::string Received() const;
    // The lines taken by ExpectLine, without their line ends.
    std::vector<std::string> Lines() const;
    // What went against the script: wrong lines, a client that never came, a time-out.
    std::vector<std::string> Failures() const;
    int connections() const;

  private:
    enum class Kind { Send, ExpectLine, Silence, StopReading, Reset, Close, NextConnection };
    struct Step {
        Kind kind;
        std::vector<std::string> pieces;
        std::string expected;
        Duration time{0};
    };

    void Run();
    bool Accept();
    // Waits for the connection to become readable (when watched) or for Stop(); answers false
    // on Stop() or when `deadline` passes (time_point::max(): never).
    bool WaitReadable(std::chrono::steady_clock::time_point deadline, bool watchConnection = true);
    // Reads what is there and records it; false when the connection has ended.
    bool ReadAvailable();
    bool SleepUnlessStopped(Duration length, bool keepReading);
    void CloseConnection(bool reset);
    void Fail(std::string what);

    std::vector<Step> steps_;
    int receiveBuffer_ = 0;
    int listenFd_ = -1;
    int connectionFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::string pending_; // received bytes not yet taken by ExpectLine
    bool clientEnded_ = false;

    mutable std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;     // every step carried out
    bool finished_ = false; // the script ended early
    std::string received_;
    std::vector<std::string> lines_;
    std::vector<std::string> failures_;
    int connections_ = 0;
};

} // namespace peers
