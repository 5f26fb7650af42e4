// A desktop of the test's own for the display tests that drive the program as a user would:
// an X server (Xvfb), the openbox window manager on it when asked, and the test's connection to
// them; tools such as xdotool run on it to their end; and what the tests ask of the screen
// beyond x_client.h: the window manager's windows by title and the share of a colour in an area.
#pragma once

#include "support/x_client.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Runs a program on the display to its end (at most 30 s); answers its exit status, or -1.
int RunOnDisplay(const std::string& display, std::vector<std::string> argv);

// The managed window of that title (in the window manager's client list), or 0.
Window ManagedWindow(Display* x, const std::string& title);
// The window manager's active window, or 0.
Window ActiveManagedWindow(Display* x);

// The share of the pixels in the rectangle that are exactly `color` (0xRRGGBB).
double ShareOf(Display* x, int left, int top, int width, int height, unsigned long color);

// Xvfb, openbox when asked (with its configuration file `managerConfig`, or its own), and a
// connection to them. `skip` says why the test cannot run (a tool is not installed); `error` why
// the desktop did not come up.
class XDesktop {
  public:
    explicit XDesktop(bool windowManager, const std::vector<std::string>& tools = {},
                      const std::string& managerConfig = {});
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    std::string skip;
    std::string error;
    Display* x = nullptr;
    const std::string& display() const { return server_->display(); }

  private:
    std::optional<Xvfb> server_;
    std::optional<x::DisplayProgram> manager_;
};

} // namespace testing_support
