// A session bus of the test's own with a desktop on it: dbus-daemon on a socket in a temporary
// folder, configured to start no service by itself, and desktop_bus.py, a StatusNotifierWatcher
// and a notification server that log what they see. Both end with the object (and with the test
// process, should that die first).
#pragma once

#include "support/test_support.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace test_peers {

class DesktopBus {
  public:
    // `options` are desktop_bus.py's (forge-first, click-second, activate-second, no-watcher,
    // no-host).
    explicit DesktopBus(const std::vector<std::string>& options = {});
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    // The bus's address for DBUS_SESSION_BUS_ADDRESS, or empty when the bus or the desktop did
    // not start.
    const std::string& address() const { return address_; }
    // Ends the bus daemon, as a session whose bus goes away.
    void StopBus();
    // Puts a StatusNotifierWatcher on the bus (no-watcher), as a desktop's tray that starts.
    void StartWatcher();
    // A StatusNotifierHost registers with the watcher, as a panel that starts; or, when one is
    // registered, goes away again.
    void SwitchHost();
    // What the bus daemon and the desktop wrote on their standard output and error.
    std::string Output() const;
    // The desktop's log so far, one JSON object a line.
    std::vector<std::string> Records() const;
    // Its lines of one event.
    std::vector<std::string> Records(const std::string& event) const;

  private:
    testing_support::TempDir dir_;
    pid_t daemon_ = -1;
    pid_t desktop_ = -1;
    std::string address_;
};

} // namespace test_peers
