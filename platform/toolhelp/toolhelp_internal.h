// What TOOLHELP offers the rest of the layer: the notifications that KERNEL raises.
#pragma once

#include <windows.h>

namespace win16::toolhelp {

// A task is ending: every registered notification callback learns it (NFY_EXITTASK with the exit
// code in the low byte of its data), with `task` as the current task while they run.
void NotifyTaskExit(HTASK task, int exitCode);

} // namespace win16::toolhelp
