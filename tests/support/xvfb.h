// An X server of the test's own, for the tests of the SDL display: Xvfb picks a free display
// number and reports it once it accepts connections; the server ends with the object (and with
// the test process, should that die first).
#pragma once

#include <string>
#include <sys/types.h>

namespace testing_support {

// Whether an executable of that name is on PATH.
bool OnPath(const char* program);

class Xvfb {
  public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testing_support
