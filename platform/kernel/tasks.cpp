// The task table (see tasks.h) and GetCurrentTask. Task handles are spaced as Windows spaces
// its task selectors, apart from every instance, module and window handle that the layer gives
// out; a handle is given again only after its task has left the table, and not at once.
#include "kernel/tasks.h"

#include "kernel/kernel_internal.h"

#include <algorithm>

namespace win16::kernel {
namespace {

constexpr unsigned kFirstTask = 0x1E06;
constexpr unsigned kTaskSpacing = 8;
constexpr unsigned kLastTask = 0xFFF6;
constexpr size_t kSlots = (kLastTask - kFirstTask) / kTaskSpacing + 1;

HTASK HandleOfSlot(size_t slot) {
    return static_cast<HTASK>(kFirstTask + slot * kTaskSpacing);
}

struct TaskTable {
    std::vector<Task> tasks; // the program's first, then in the order they were entered
    std::vector<bool> inUse; // by slot: the handles that name a task
    size_t nextSlot = 1;     // where the search for a free handle starts
};

TaskTable& State() {
    static TaskTable table = [] {
        TaskTable made;
        made.tasks.push_back(Task{HandleOfSlot(0), ProgramInstance(), ProgramModule(), 0});
        made.inUse.assign(kSlots, false);
        made.inUse[0] = true;
        return made;
    }();
    return table;
}

HTASK currentOverride = 0; // the task a notification runs for, 0 for the program's own

std::vector<Task>::iterator Find(HTASK handle) {
    auto& tasks = State().tasks;
    return std::find_if(tasks.begin(), tasks.end(),
                        [handle](const Task& task) { return task.handle == handle; });
}

} // namespace

HTASK ProgramTask() {
    return State().tasks.front().handle;
}

CurrentTaskScope::CurrentTaskScope(HTASK task) : previous_(currentOverride) {
    currentOverride = task;
}

CurrentTaskScope::~CurrentTaskScope() {
    currentOverride = previous_;
}

HTASK AddTask(HINSTANCE instance, HMODULE module) {
    auto& state = State();
    // Handles go round, so that a task's handle does not name the next task at once.
    for (size_t tried = 1; tried < kSlots; ++tried) {
        size_t slot = state.nextSlot;
        state.nextSlot = slot + 1 < kSlots ? slot + 1 : 1;
        if (state.inUse[slot]) continue;
        state.inUse[slot] = true;
        state.tasks.push_back(Task{HandleOfSlot(slot), instance, module, 0});
        return HandleOfSlot(slot);
    }
    return 0;
}

bool RemoveTask(HTASK task) {
    if (task == 0 || task == ProgramTask()) return false;
    auto it = Find(task);
    if (it == State().tasks.end()) return false;
    State().inUse[(task - kFirstTask) / kTaskSpacing] = false;
    State().tasks.erase(it);
    return true;
}

const Task* FindTask(HTASK task) {
    auto it = Find(task);
    return it != State().tasks.end() ? &*it : nullptr;
}

bool AttachHostProcess(HTASK task, int hostProcess) {
    if (task == ProgramTask() || hostProcess <= 0) return false;
    auto it = Find(task);
    if (it == State().tasks.end()) return false;
    it->hostProcess = hostProcess;
    return true;
}

HTASK TaskOfHostProcess(int hostProcess) {
    if (hostProcess <= 0) return 0;
    for (const Task& task : State().tasks)
        if (task.hostProcess == hostProcess) return task.handle;
    return 0;
}

std::vector<Task> Tasks() {
    return State().tasks;
}

} // namespace win16::kernel

HTASK WINAPI GetCurrentTask(void) {
    if (win16::kernel::currentOverride != 0) return win16::kernel::currentOverride;
    return win16::kernel::ProgramTask();
}
