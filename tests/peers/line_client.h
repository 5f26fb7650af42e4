// A plain TCP client on a blocking socket with read time-outs, used by the tests to talk to the
// peers directly (never through Postlet): connect, send bytes, read what arrives, read lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace peers {

enum class ReadStatus { Data, Timeout, Closed, Reset, Error };

class LineClient {
  public:
    LineClient() = default;
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    // Connects to 127.0.0.1 at `port`; false when nobody accepts.
    bool Connect(std::uint16_t port);
    bool connected() const { return fd_ >= 0; }
    void Close();
    int fd() const { return fd_; }

    // Sends all of `bytes`; false when the connection fails.
    bool Send(std::string_view bytes);

    // One receive: waits at most `timeout` for bytes and answers the bytes of that one read in
    // `out` (what was buffered by ReadLine comes first).
    ReadStatus ReadSome(std::string& out, std::chrono::milliseconds timeout);

    // One line without its "\r\n" (or "\n"); waits at most `timeout` for it to complete.
    ReadStatus ReadLine(std::string& line, std::chrono::milliseconds timeout);

    // Everything up to and including `terminator`.
    ReadStatus ReadUntil(std::string_view terminator, std::string& out,
                         std::chrono::milliseconds timeout);

  private:
    ReadStatus Fill(std::chrono::milliseconds timeout);

    int fd_ = -1;
    std::string buffered_;
};

} // namespace peers
