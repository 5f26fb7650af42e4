/*
 * Runs a private D-Bus session bus and a scripted desktop peer as two child processes, and reads
 * back what they wrote. The constructor writes the bus configuration, starts the daemon, waits for
 * its socket, then starts the peer and waits for its "ready" record; the address is published only
 * after that, so an empty one means the setup did not finish. From then on the peer is steered by
 * signals, and results come back through two files in the temporary folder: the peer's log and an
 * output file to which both children append.
 */
#include "peers/desktop_bus.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_peers {
namespace {

// Starts a program that dies with the test, its output into `output`.
pid_t Start(const std::vector<std::string>& argv, const std::string& busAddress,
            const std::filesystem::path& output) {
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call. One that died earlier
    // shows as a changed parent id, and the child then leaves by itself.
    if (::getppid() != parent) ::_exit(127);
    int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (!busAddress.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void Stop(pid_t pid) {
    // An unset pid is -1, and kill(-1) would signal every process the user may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

bool WaitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

DesktopBus::DesktopBus(const std::vector<std::string>& options) {
    auto socket = dir_.path() / "bus";
    // Only what the test starts answers on this bus: no service is started on demand.
    dir_.Write("bus.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path=" +
                   socket.string() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    daemon_ =
        Start({"dbus-daemon", "--nofork", "--config-file=" + (dir_.path() / "bus.conf").string()},
              "", dir_.path() / "output.txt");
    // On this early return the address stays empty and no desktop exists, but the destructor still
    // stops the daemon.
    if (!WaitFor([&] { return std::filesystem::exists(socket); })) return;
    std::string address = "unix:path=" + socket.string();
    std::vector<std::string> argv = {"/usr/bin/python3", "-B", POSTLET_DESKTOP_PEER,
                                     (dir_.path() / "desktop.log").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    desktop_ = Start(argv, address, dir_.path() / "output.txt");
    if (WaitFor([&] { return !Records("ready").empty(); })) address_ = address;
}

DesktopBus::~DesktopBus() {
    Stop(desktop_);
    Stop(daemon_);
}

void DesktopBus::StopBus() {
    Stop(daemon_);
    // Keeps the destructor from signalling a pid that has been reaped and may belong to another
    // process by then.
    daemon_ = -1;
}

void DesktopBus::StartWatcher() {
    if (desktop_ > 0) ::kill(desktop_, SIGUSR1);
}

void DesktopBus::SwitchHost() {
    if (desktop_ > 0) ::kill(desktop_, SIGUSR2);
}

std::string DesktopBus::Output() const {
    std::ifstream in(dir_.path() / "output.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> DesktopBus::Records() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_.path() / "desktop.log");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> DesktopBus::Records(const std::string& event) const {
    std::vector<std::string> lines;
    for (const auto& line : Records())
        if (testing_support::JsonField(line, "event") == event) lines.push_back(line);
    return lines;
}

} // namespace test_peers
