// The script runner: carries out the actions of POSTLET_SCRIPT one after another whenever the
// event loop has nothing else to do, so that each action's effects (the messages it causes, the
// painting, the dialogs it opens) have run before the next action starts. Input actions go
// through the same input queue as the host's input. "answer" presses a button of the message
// box open now; with none open it is kept for the next box to open, and the script goes on.
#pragma once

#include <cstdint>
#include <string_view>

namespace win16::harness {

// Carries out the next action if it can run now; true when it did something.
bool RunScriptStep();

// The clock time at which the runner next wants to run (the end of a "wait", the time bound of
// an "until"), or -1 when it waits for nothing by time.
int64_t ScriptWakeTime();

// True while the script has actions left, a "wait" or an "until" under way among them: a
// message box then waits for the script's answer, even without a display, instead of closing
// itself with its default button.
bool ScriptPending();

// True while anything of the script may still answer a message box: an action left, or an
// answer kept for the next box.
bool ScriptMayAnswerBoxes();

// A message box with this title and text stands open: an "until messagebox" may end by it, and
// an answer kept for the next box presses its button now.
void NoteMessageBoxOpened(std::string_view title, std::string_view text);

// Forgets what the runner holds of the script it ran: a wait under way, kept answers, the boxes
// it saw open. ClearScript calls it.
void ResetScriptRunner();

// "until" gives up after this many clock seconds: the program ends with exit code 3.
constexpr int64_t kUntilLimitSeconds = 3600;

} // namespace win16::harness
