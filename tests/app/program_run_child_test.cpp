// The child side of program_run.h: started alone in a fresh process, it runs the program as the
// start-up code does, with the plan's timed actions set as window-less timers before WinMain
// starts, and ends the process with the program's exit code. It is disabled, so that ordinary
// test runs leave it out.
#include <gtest/gtest.h>

#include <windows.h>

#include <win16/resource.h>

#include "app/winmain.h"
#include "harness/clock.h"
#include "kernel/boot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Action {
    uint64_t at = 0; // absolute clock milliseconds
    std::string verb, file, textFile;
};

std::map<UINT, Action>& Pending() {
    static std::map<UINT, Action> pending;
    return pending;
}

void CaptureClient(const std::string& file) {
    RECT r;
    GetClientRect(MainWindow, &r);
    HDC dc = GetDC(MainWindow);
    std::ofstream out(file);
    out << r.right << ' ' << r.bottom << '\n';
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) out << GetPixel(dc, x, y) << '\n';
    ReleaseDC(MainWindow, dc);
}

void CALLBACK Fire(HWND window, UINT message, UINT id, DWORD time);

// A timer's period is 32 bits; an action further away than that is reached in steps.
void Arm(const Action& action) {
    uint64_t now = win16::harness::ClockNow();
    uint64_t left = action.at > now ? action.at - now : 0;
    Pending()[SetTimer(0, 0, static_cast<UINT>(std::min<uint64_t>(left, 0x7FFFFFFF)), Fire)] =
        action;
}

void NoteResidentSize(const std::string& file) {
    std::ifstream status("/proc/self/status");
    std::ofstream out(file, std::ios::app);
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) out << std::stol(line.substr(6)) << '\n';
}

void CALLBACK Fire(HWND window, UINT message, UINT id, DWORD time) {
    KillTimer(0, id);
    auto found = Pending().find(id);
    if (found == Pending().end()) return;
    Action action = found->second;
    Pending().erase(found);
    if (win16::harness::ClockNow() < action.at) {
        Arm(action);
        return;
    }
    if (action.verb == "capture") {
        CaptureClient(action.file);
        return;
    }
    if (action.verb == "rss") {
        NoteResidentSize(action.file);
        return;
    }
    std::ifstream in(action.textFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto mode = std::ios::binary | (action.verb == "append" ? std::ios::app : std::ios::trunc);
    std::ofstream(action.file, mode) << text.str();
}

TEST(ProgramRun, DISABLED_Child) {
    const char* planFile = std::getenv("POSTLET_RUN_PLAN");
    ASSERT_NE(planFile, nullptr);
    std::ifstream plan(planFile);
    std::string line;
    std::getline(plan, line);
    std::istringstream argsLine(line);
    std::vector<std::string> words;
    for (std::string word; argsLine >> word;) words.push_back(word);
    words[0] = "postlet";
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    win16::StartupInfo info = win16::Boot(static_cast<int>(words.size()), argv.data());
    RegisterResources(info.instance, ProgramResources);
    while (std::getline(plan, line)) {
        std::istringstream in(line);
        uint64_t at = 0;
        Action action;
        in >> at >> action.verb >> action.file >> action.textFile;
        action.at = win16::harness::ClockNow() + at;
        Arm(action);
    }
    int code = WinMain(info.instance, 0, info.commandLine.data(), info.showCommand);
    win16::Shutdown(code);
    std::fflush(nullptr);
    _exit(code);
}

} // namespace
