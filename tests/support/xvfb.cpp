/*
 * Starts an X server as a child process and learns its display number through a pipe. The server
 * writes the number and a newline to the descriptor named by -displayfd, and the constructor
 * blocks until that line, end of file or a deadline. On failure the display name stays empty,
 * which is how callers notice. The destructor terminates and reaps the child.
 */
#include "support/xvfb.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound is inclusive so that an empty last entry is tried too. For "/usr/bin:/bin", start
    // goes 0, 9, 14 and the loop ends past size 13.
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        std::filesystem::path candidate =
            std::filesystem::path(paths.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

XServer::XServer(const char* program, const std::vector<std::string>& arguments,
                 const std::string& host) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, so the child
        // checks for a changed parent itself.
        if (::getppid() != parent) ::_exit(127);
        ::close(ends[0]);
        int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        std::string fd = std::to_string(ends[1]);
        std::vector<std::string> words{program, "-displayfd", fd};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (host.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", host.c_str(), 1);
        ::execvp(program, argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{ends[0], POLLIN, 0};
        // Short waits let the loop recheck the deadline while the server is silent.
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        // End of file means the child is gone, for example after a failed exec; it shows only
        // because the parent closed its own write end.
        if (::read(ends[0], &c, 1) != 1) break;
        if (c == '\n') {
            display_ = ":" + number;
            break;
        }
        number += c;
    }
    ::close(ends[0]);
}

XServer::~XServer() {
    // pid_ is -1 when pipe or fork failed, and kill with -1 would signal every process it may.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

Xvfb::Xvfb(const std::string& size)
    : XServer("Xvfb", {"-screen", "0", size + "x24", "-nolisten", "tcp"}, "") {}

Xephyr::Xephyr(const std::string& host, const std::string& size)
    : XServer("Xephyr", {"-screen", size, "-resizeable", "-nolisten", "tcp"}, host) {}

} // namespace testing_support
