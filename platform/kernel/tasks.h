// KERNEL's task table: every task the system runs, each with its task handle and the instance
// and module handles of its program. The program's own task is always the first; it runs in this
// process and cannot be removed. The tasks that WinExec starts run as host processes: each gets
// an entry here, with the host process id attached, and leaves the table when it ends.
#pragma once

#include <windows.h>

#include <vector>

namespace win16::kernel {

struct Task {
    HTASK handle = 0;
    HINSTANCE instance = 0;
    HMODULE module = 0;
    int hostProcess = 0; // the host process id of a task that runs as one; 0 for the program
};

// The program's own task.
HTASK ProgramTask();

// While a notification about another task runs (its end), that task is the current one, as
// Windows runs such a notification in the ending task: GetCurrentTask answers it meanwhile.
class CurrentTaskScope {
  public:
    explicit CurrentTaskScope(HTASK task);
    ~CurrentTaskScope();
    CurrentTaskScope(const CurrentTaskScope&) = delete;
    CurrentTaskScope& operator=(const CurrentTaskScope&) = delete;

  private:
    HTASK previous_;
};

// Enters a task and answers its handle, or 0 when no handle is left.
HTASK AddTask(HINSTANCE instance, HMODULE module);
// Takes a task out of the table; false for a handle that is no task and for the program's own.
bool RemoveTask(HTASK task);
// The task behind a handle, or null. The record is valid until the table next changes.
const Task* FindTask(HTASK task);
// Notes the host process that runs a task; false for a handle that is no task or the program's.
bool AttachHostProcess(HTASK task, int hostProcess);
// The task that a host process runs, or 0.
HTASK TaskOfHostProcess(int hostProcess);
// Every task, the program's first and then in the order they were entered: a copy, so that the
// caller may add and remove tasks while it goes through them.
std::vector<Task> Tasks();

} // namespace win16::kernel
