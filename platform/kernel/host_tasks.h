// The tasks that run as host processes: what WinExec starts. Each is a task of KERNEL's table
// (tasks.h) with instance and module handles of its own, and leaves it when its process ends.
// The end is seen through the event loop, which watches a descriptor of the process (no polling);
// the process is reaped there, so none is left a zombie, and TOOLHELP's task-exit notification
// runs with the ending task as the current task. A process still running when the program ends
// goes on running: it is in a process group of its own and nothing ends it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace win16::kernel {

// Starts `program` with `arguments` (argv[1] on) in a process group of its own, with the
// program's environment and no terminal (standard input and output are the null device), and
// never through a shell. Answers the new task's instance handle, or WinExec's error value (below
// 32) when it cannot start.
HINSTANCE StartHostTask(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments);

// The module name of a task, as TOOLHELP reports it: the program file's name without its
// extension, upper-cased, at most 8 characters.
std::string TaskModuleName(HTASK task);

} // namespace win16::kernel
