/*
 * Turns script text into a queue of actions that the runner reads at the front and pops.
 * LoadScript passes each line of the file through AddScriptLine, so loaded and directly added
 * lines share one queue and one line count.
 */
#include "harness/script.h"

#include "harness/script_runner.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>

namespace win16::harness {
namespace {

struct ScriptState {
    std::deque<ScriptAction> actions;
    int lines = 0;
};

ScriptState& State() {
    static ScriptState state;
    return state;
}

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace

void AddScriptLine(std::string_view text) {
    auto& state = State();
    // Counted before blank and comment lines are dropped, so reports match the file: an action
    // after two comments gets 3.
    ++state.lines;
    auto line = Trim(text);
    if (line.empty() || line.front() == '#') return;
    auto split = line.find_first_of(" \t");
    ScriptAction action;
    action.verb = std::string(line.substr(0, split));
    if (split != std::string_view::npos) action.argument = std::string(Trim(line.substr(split)));
    action.line = state.lines;
    state.actions.push_back(std::move(action));
}

void LoadScript() {
    const char* name = std::getenv("POSTLET_SCRIPT");
    if (name == nullptr || *name == '\0') return;
    std::ifstream in(name);
    if (!in) {
        std::fprintf(stderr, "postlet: cannot read script %s\n", name);
        return;
    }
    std::string line;
    while (std::getline(in, line)) AddScriptLine(line);
}

// The runner must be reset too: a wait left under way would later pop the first action of the next
// script as its own.
void ClearScript() {
    State().actions.clear();
    State().lines = 0;
    ResetScriptRunner();
}

// The pointer refers into the queue and dies with PopScriptAction or ClearScript; copy the action
// first if it is needed afterwards.
const ScriptAction* PeekScriptAction() {
    auto& actions = State().actions;
    return actions.empty() ? nullptr : &actions.front();
}

void PopScriptAction() {
    auto& actions = State().actions;
    if (!actions.empty()) actions.pop_front();
}

bool ScriptFinished() {
    return State().actions.empty();
}

} // namespace win16::harness
