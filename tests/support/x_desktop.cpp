/*
 * Brings up a private X desktop in stages, each needing the one before: tools on PATH, server,
 * client connection, then window manager. The constructor stops at the first stage that fails and
 * leaves the reason in skip or error, so both must be empty before a test relies on the desktop.
 * After a skip there is no server, and display() must not be called. The free functions run a tool
 * as a child process, or read root window properties and pixels.
 */
#include "support/x_desktop.h"

#include <X11/Xatom.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

int RunOnDisplay(const std::string& display, std::vector<std::string> argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    // Polling with WNOHANG keeps a hung tool from blocking the test; on timeout the child is
    // killed and then reaped, so no zombie stays behind.
    if (!x::Within([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                   std::chrono::seconds(30))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    // A program that cannot be executed gives 127 from the child's _exit; one ended by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Window ManagedWindow(Display* x, const std::string& title) {
    for (unsigned long w : x::Longs(x, DefaultRootWindow(x), "_NET_CLIENT_LIST", XA_WINDOW))
        if (x::Name(x, w) == title) return w;
    return 0;
}

Window ActiveManagedWindow(Display* x) {
    auto active = x::Longs(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}

double ShareOf(Display* x, int left, int top, int width, int height, unsigned long color) {
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    long same = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if ((XGetPixel(image, px, py) & 0xFFFFFF) == color) ++same;
    XDestroyImage(image);
    // The cast comes before the division, which would otherwise truncate: 3 matches in a 4 by 3
    // area give 0.25, not 0.
    return static_cast<double>(same) / (width * height);
}

XDesktop::XDesktop(bool windowManager, const std::vector<std::string>& tools,
                   const std::string& managerConfig) {
    std::vector<std::string> needed = {"Xvfb"};
    if (windowManager) needed.push_back("openbox");
    needed.insert(needed.end(), tools.begin(), tools.end());
    for (const auto& tool : needed) {
        if (!OnPath(tool.c_str())) {
            skip = tool + " is not installed (scripts/setup.sh installs it)";
            return;
        }
    }
    server_.emplace();
    if (server_->display().empty()) {
        error = "Xvfb did not start";
        return;
    }
    x::TolerateVanishingWindows();
    x = XOpenDisplay(server_->display().c_str());
    if (x == nullptr) {
        error = "cannot connect to " + server_->display();
        return;
    }
    if (!windowManager) return;
    std::vector<std::string> manager = {"openbox", "--sm-disable"};
    if (!managerConfig.empty()) manager.insert(manager.end(), {"--config-file", managerConfig});
    manager_.emplace(server_->display(), manager);
    // A running window manager announces itself with this root property; waiting for it keeps
    // tests from opening windows that nobody manages yet.
    if (!x::Within([&] {
            return !x::Longs(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                        .empty();
        }))
        error = "openbox did not start";
}

XDesktop::~XDesktop() {
    // The manager and the connection go while the server still runs; server_ is destroyed after
    // this body.
    manager_.reset();
    if (x != nullptr) XCloseDisplay(x);
}

} // namespace testing_support
