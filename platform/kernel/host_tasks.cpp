// Host processes as tasks (see host_tasks.h).
//
// A process is started with posix_spawn, which reports a program that cannot be executed as the
// call's error, so WinExec can answer Windows' error value instead of starting a task that ends
// at once. Its end is watched through a pidfd: the event loop wakes when it becomes readable, the
// process is reaped with waitpid and the task leaves the table after TOOLHELP's notification.
#include "kernel/host_tasks.h"

#include "kernel/kernel_internal.h"
#include "kernel/tasks.h"
#include "toolhelp/toolhelp_internal.h"
#include "user/eventloop.h"

#include <win16/dllservice.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace win16::kernel {
namespace {

// Instance and module handles of host tasks: odd, so that they never equal a library's (even)
// handle, and apart from the program's own.
constexpr unsigned kFirstInstance = 0x0301;
constexpr unsigned kHandleStep = 4; // the module handle is the instance handle + 2
constexpr unsigned kLastInstance = 0x1DF9;

struct HostTask {
    int pid = 0;
    int pidfd = -1;
    int waitSource = 0;
    std::string moduleName;
};

struct HostTasks {
    std::map<HTASK, HostTask> running;
    ~HostTasks() {
        // The program ends: its started programs go on; only the descriptors are given back.
        for (auto& [task, host] : running) close(host.pidfd);
    }
};

HostTasks& State() {
    static HostTasks state;
    return state;
}

bool HandleInUse(unsigned instance) {
    for (const Task& task : Tasks())
        if (task.instance == instance || task.module == instance + 2) return true;
    return false;
}

unsigned FreeInstance() {
    for (unsigned instance = kFirstInstance; instance <= kLastInstance; instance += kHandleStep)
        if (!HandleInUse(instance)) return instance;
    return 0;
}

// WinExec's error value for the reason posix_spawn gives.
HINSTANCE ErrorValue(int error) {
    switch (error) {
    case ENOENT: return 2;  // file not found (or its interpreter)
    case ENOTDIR: return 3; // path not found
    case EACCES:
    case ENOEXEC:
    case ELIBBAD:
    case EISDIR: return 11; // not a program this system can run
    case ENOMEM:
    case EAGAIN: return 8; // not enough memory
    default: return 0;     // out of system resources
    }
}

std::string ModuleNameOf(const std::filesystem::path& program) {
    std::string name = program.stem().string();
    if (name.size() > 8) name.resize(8);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

void UpdateLoop() {
    user::SetHostTasksRunning(!State().running.empty());
}

// The task's process may have ended: reap it and let the task go.
void Reap(HTASK task) {
    auto& running = State().running;
    auto it = running.find(task);
    if (it == running.end()) return;
    int status = 0;
    pid_t reaped = waitpid(it->second.pid, &status, WNOHANG);
    if (reaped == 0) return; // still running: a spurious wake
    if (reaped < 0 && errno == EINTR) return;
    service::UnregisterWaitSource(it->second.waitSource);
    close(it->second.pidfd);
    running.erase(it);
    UpdateLoop();
    toolhelp::NotifyTaskExit(task, reaped > 0 ? ExitCodeOf(status) : 0);
    RemoveTask(task);
}

// posix_spawn's attributes and file actions, given back when done.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
        // A group of its own, so that a signal to the program's group (a terminal's Ctrl+C)
        // does not reach it; default signal handling and no blocked signals, as a fresh program
        // expects.
        posix_spawnattr_setpgroup(&attr, 0);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigfillset(&defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
        // A Windows program has no console: the null device, and none of the program's
        // descriptors (its sockets, the display's connection).
        for (int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                             fd == 0 ? O_RDONLY : O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

HINSTANCE StartHostTask(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments) {
    unsigned instance = FreeInstance();
    if (instance == 0) return 0;

    std::string path = program.string();
    std::vector<char*> argv;
    argv.push_back(path.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (error != 0) return ErrorValue(error);

    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    HTASK task = pidfd >= 0
                     ? AddTask(static_cast<HINSTANCE>(instance), static_cast<HMODULE>(instance + 2))
                     : 0;
    if (task == 0) {
        // Without a way to see its end (or a handle for it) the task cannot be run as one.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (pidfd >= 0) close(pidfd);
        return 0;
    }
    AttachHostProcess(task, pid);
    HostTask host{pid, pidfd, 0, ModuleNameOf(program)};
    host.waitSource =
        service::RegisterWaitSource(pidfd, true, false, [task](bool, bool) { Reap(task); });
    State().running[task] = std::move(host);
    UpdateLoop();
    return static_cast<HINSTANCE>(instance);
}

std::string TaskModuleName(HTASK task) {
    if (task == ProgramTask()) return ModuleNameOf(ProgramFile());
    auto it = State().running.find(task);
    return it != State().running.end() ? it->second.moduleName : std::string();
}

} // namespace win16::kernel
