// Other programs' windows on an X display: found by the process that owns them (_NET_WM_PID and
// the process tree), and restored and raised through the window manager (EWMH), as a program
// started by WinExec is brought to the front. The connection to the X server is the layer's own,
// beside SDL's, opened on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace win16::backend {

class ForeignWindows {
  public:
    ForeignWindows();
    ~ForeignWindows();
    ForeignWindows(const ForeignWindows&) = delete;
    ForeignWindows& operator=(const ForeignWindows&) = delete;

    std::vector<uint64_t> OfProcesses(std::span<const int> processes);
    bool Iconic(uint64_t window);
    std::string Title(uint64_t window);
    bool Restore(uint64_t window);
    bool Raise(uint64_t window);

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    Connection* Open();
    bool BringForward(uint64_t window, bool map);
};

} // namespace win16::backend
