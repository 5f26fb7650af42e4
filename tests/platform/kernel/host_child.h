// Small host programs of the tests' own for WinExec and TOOLHELP: shell scripts in the DOS test
// folder that write what they were given into a file and end when told to, and a loop that lets
// the event loop see a child end.
#pragma once

#include "platform/dos/dos_fixture.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

class HostChildTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        MapC();
    }

    // A script `name` that writes its arguments (one a line), its process and group ids and the
    // variable POSTLET_CHILD_MARK into `name`.out, then waits until `name`.go exists and exits
    // with `exitCode`.
    void Reader(const std::string& name, int exitCode = 0) {
        std::string out = (root() / (name + ".out")).string();
        std::string go = (root() / (name + ".go")).string();
        std::string script = "#!/bin/sh\n"
                             "{ for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                             "  printf 'pid=%s\\n' $$\n"
                             "  printf 'pgid=%s\\n' \"$(cut -d' ' -f5 /proc/$$/stat)\"\n"
                             "  printf 'mark=%s\\n' \"$POSTLET_CHILD_MARK\"\n"
                             "} > '" +
                             out + ".part' && mv '" + out + ".part' '" + out +
                             "'\n"
                             "while [ ! -e '" +
                             go +
                             "' ]; do sleep 0.02; done\n"
                             "exit " +
                             std::to_string(exitCode) + "\n";
        Write(name, script);
        std::filesystem::permissions(root() / name, std::filesystem::perms::owner_all);
    }
    void Release(const std::string& name) { Write(name + ".go", ""); }

    // What the child wrote, once it has (empty after the wait).
    std::string Output(const std::string& name, int timeoutMs = 5000) {
        auto file = root() / (name + ".out");
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the event loop until `done` holds or the time is up; answers `done`.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        MSG msg;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};
