// The script: actions read from the file named by POSTLET_SCRIPT, one a line, carried out in
// order. Blank lines and lines beginning with "#" are ignored. The event loop takes the actions
// it carries out, "answer" among them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win16::harness {

struct ScriptAction {
    std::string verb;     // "wait", "answer", "key", ...
    std::string argument; // the rest of the line, blanks trimmed at both ends
    int line = 0;         // line number in the script file, for error messages
};

void LoadScript();                         // reads POSTLET_SCRIPT (no-op when unset)
void AddScriptLine(std::string_view text); // appends one action (tests inside the process)
void ClearScript();                     // forgets the actions left and what the runner kept of them
const ScriptAction* PeekScriptAction(); // the next action, or null when none is left
void PopScriptAction();
bool ScriptFinished();

} // namespace win16::harness
