// The script runner: carries out the actions of POSTLET_SCRIPT one after another whenever the
// event loop has nothing else to do, so that each action's effects (the messages it causes, the
// painting, the dialogs it opens) have run before the next action starts. Input actions go
// through the same input queue as the host's input. "answer" is left for the message box it is
// meant for: while it stands first and no message box takes it, the runner waits.
#pragma once

#include <cstdint>

namespace win16::harness {

// Carries out the next action if it can run now; true when it did something.
bool RunScriptStep();

// The clock time at which the runner next wants to run (the end of a "wait", the time bound of
// an "until"), or -1 when it waits for nothing by time.
int64_t ScriptWakeTime();

// True when the script's next action is one the runner will carry out (anything but an
// "answer"): a modal loop without a display then waits for it instead of closing itself.
bool ScriptActionReady();

// "until" gives up after this many clock seconds: the program ends with exit code 3.
constexpr int64_t kUntilLimitSeconds = 3600;

} // namespace win16::harness
