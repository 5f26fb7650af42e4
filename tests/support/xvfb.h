// X servers of the test's own, for the tests of the SDL display: Xvfb, or Xephyr in a window on
// another server, picks a free display number and reports it once it accepts connections; the
// server ends with the object (and with the test process, should that die first).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// Whether an executable of that name is on PATH.
bool OnPath(const char* program);

class XServer {
  public:
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

  protected:
    // Starts `program` with `arguments` (after its -displayfd) on the X display `host` (none: "").
    XServer(const char* program, const std::vector<std::string>& arguments,
            const std::string& host);

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A screen in memory of `size` ("WxH").
class Xvfb : public XServer {
  public:
    explicit Xvfb(const std::string& size = "1024x768");
};

// A screen of `size` shown in a window on the display `host`; a change of that window's size is
// a change of the screen's size, as RandR reports it when a monitor changes its mode.
class Xephyr : public XServer {
  public:
    Xephyr(const std::string& host, const std::string& size);
};

} // namespace testing_support
