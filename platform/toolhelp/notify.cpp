// NotifyRegister and NotifyUnRegister: one callback a task, called for the system's
// notifications. The only notification this system raises is a task's end (NFY_EXITTASK), which
// KERNEL raises when a started program's process has ended and been reaped, from the event loop
// and with the ending task as the current task. Callbacks run in the order they were registered;
// one that answers nonzero has handled the notification and the later ones do not see it.
#include <toolhelp.h>

#include "kernel/tasks.h"
#include "toolhelp/toolhelp_internal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace win16::toolhelp {
namespace {

struct Registration {
    HTASK task;
    LPFNNOTIFYCALLBACK callback;
    WORD flags;
};

std::vector<Registration>& Registrations() {
    static std::vector<Registration> registrations;
    return registrations;
}

HTASK TaskOrCurrent(HTASK task) {
    return task != 0 ? task : GetCurrentTask();
}

} // namespace

void NotifyTaskExit(HTASK task, int exitCode) {
    kernel::CurrentTaskScope current(task);
    // A copy: a callback may unregister itself or another.
    std::vector<Registration> registrations = Registrations();
    for (const Registration& registration : registrations) {
        bool stillThere =
            std::any_of(Registrations().begin(), Registrations().end(),
                        [&](const Registration& r) { return r.task == registration.task; });
        if (!stillThere) continue;
        if (registration.callback(NFY_EXITTASK, static_cast<DWORD>(exitCode & 0xFF))) break;
    }
    // The ended task's own registration goes with it.
    std::erase_if(Registrations(), [task](const Registration& r) { return r.task == task; });
}

} // namespace win16::toolhelp

BOOL WINAPI NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD flags) {
    task = win16::toolhelp::TaskOrCurrent(task);
    if (callback == nullptr || win16::kernel::FindTask(task) == nullptr) return FALSE;
    auto& registrations = win16::toolhelp::Registrations();
    if (std::any_of(registrations.begin(), registrations.end(),
                    [task](const auto& r) { return r.task == task; }))
        return FALSE;
    registrations.push_back({task, callback, flags});
    return TRUE;
}

BOOL WINAPI NotifyUnRegister(HTASK task) {
    task = win16::toolhelp::TaskOrCurrent(task);
    auto& registrations = win16::toolhelp::Registrations();
    auto it = std::find_if(registrations.begin(), registrations.end(),
                           [task](const auto& r) { return r.task == task; });
    if (it == registrations.end()) return FALSE;
    registrations.erase(it);
    return TRUE;
}

LPFNNOTIFYCALLBACK WINAPI MakeProcInstance(LPFNNOTIFYCALLBACK proc, HINSTANCE) {
    return proc;
}

void WINAPI FreeProcInstance(LPFNNOTIFYCALLBACK) {}
