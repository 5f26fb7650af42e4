// The program run as its start-up code runs it (the layer booted from the environment, the
// program's resources registered, WinMain with the command line), with actions of the test at
// given clock times in between: window-less timers on the program's own message loop, so that a
// mail file can change between two polls of the virtual clock, or the window's pixels can be
// read while it runs.
//
// The run is a fresh process, as the program expects: this test executable started again to run
// only the disabled test ProgramRun.DISABLED_Child (program_run_child_test.cpp), which reads
// the command line and the timed actions from the file named by POSTLET_RUN_PLAN.
#pragma once

#include "support/test_support.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace program_run {

struct TimedAction {
    uint64_t at;      // clock milliseconds after start
    std::string verb; // "append" or "replace" `text` to `file`, "capture" the client area, or
                      // "rss" the process's resident size

    std::filesystem::path file;
    std::string text;
};

inline TimedAction Append(uint64_t at, std::filesystem::path file, std::string text) {
    return {at, "append", std::move(file), std::move(text)};
}
inline TimedAction Replace(uint64_t at, std::filesystem::path file, std::string text) {
    return {at, "replace", std::move(file), std::move(text)};
}
// Writes the main window's client area to `file`: its width and height, then one pixel value a
// line, row by row.
inline TimedAction Capture(uint64_t at, std::filesystem::path file) {
    return {at, "capture", std::move(file), ""};
}
// Appends the process's resident size in kilobytes (VmRSS) to `file`, one line a probe.
inline TimedAction Rss(uint64_t at, std::filesystem::path file) {
    return {at, "rss", std::move(file), ""};
}

// Runs the program in `workingDirectory` with `arguments` under POSTLET_CLOCK=virtual and the
// extra variables. The plan and the texts of the actions are written there too. A run that
// goes on longer than `timeoutSeconds` is killed.
inline testing_support::RunResult RunProgram(const std::vector<std::string>& arguments,
                                             std::map<std::string, std::string> environment,
                                             const std::filesystem::path& workingDirectory,
                                             const std::vector<TimedAction>& actions = {},
                                             int timeoutSeconds = 60) {
    auto plan = workingDirectory / "program-run.plan";
    {
        std::ofstream out(plan);
        out << "args";
        for (const auto& a : arguments) out << ' ' << a;
        out << '\n';
        for (size_t i = 0; i < actions.size(); ++i) {
            auto text = workingDirectory / ("program-run-" + std::to_string(i) + ".txt");
            std::ofstream(text, std::ios::binary) << actions[i].text;
            out << actions[i].at << ' ' << actions[i].verb << ' ' << actions[i].file.string() << ' '
                << text.string() << '\n';
        }
    }
    environment["POSTLET_CLOCK"] = "virtual";
    environment["POSTLET_RUN_PLAN"] = plan.string();
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    return testing_support::Run(
        self.string(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=ProgramRun.DISABLED_Child"},
        environment, workingDirectory, timeoutSeconds);
}

} // namespace program_run
