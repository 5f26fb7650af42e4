// TaskFirst and TaskNext over KERNEL's task table: the program's own task first, then every task
// that was started and still runs, in the order they started. hNext carries the next task's
// handle, so an entry can be walked on while tasks come and go; a walk whose next task has ended
// meanwhile stops there.
#include <toolhelp.h>

#include "kernel/host_tasks.h"
#include "kernel/tasks.h"

#include <cstring>

static_assert(sizeof(TASKENTRY) == 40, "a task entry is 40 bytes, as programs set in dwSize");

namespace {

using win16::kernel::Task;

BOOL Fill(TASKENTRY* entry, size_t index) {
    std::vector<Task> tasks = win16::kernel::Tasks();
    if (index >= tasks.size()) return FALSE;
    const Task& task = tasks[index];
    std::memset(reinterpret_cast<char*>(entry) + sizeof entry->dwSize, 0,
                sizeof *entry - sizeof entry->dwSize);
    entry->hTask = task.handle;
    entry->hTaskParent =
        task.handle == win16::kernel::ProgramTask() ? 0 : win16::kernel::ProgramTask();
    entry->hInst = task.instance;
    entry->hModule = task.module;
    std::string name = win16::kernel::TaskModuleName(task.handle);
    std::strncpy(entry->szModule, name.c_str(), MAX_MODULE_NAME);
    entry->hNext = index + 1 < tasks.size() ? tasks[index + 1].handle : 0;
    return TRUE;
}

} // namespace

BOOL WINAPI TaskFirst(TASKENTRY* entry) {
    if (entry == nullptr || entry->dwSize != sizeof(TASKENTRY)) return FALSE;
    return Fill(entry, 0);
}

BOOL WINAPI TaskNext(TASKENTRY* entry) {
    if (entry == nullptr || entry->dwSize != sizeof(TASKENTRY) || entry->hNext == 0) return FALSE;
    std::vector<Task> tasks = win16::kernel::Tasks();
    for (size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].handle == entry->hNext) return Fill(entry, i);
    return FALSE;
}
