// Boot: sets the layer up for a program and shuts it down again; called by the start-up code.
#pragma once

#include <windows.h>

#include <string>

namespace win16 {

struct StartupInfo {
    HINSTANCE instance = 0;
    std::string commandLine; // what WinMain receives
    int showCommand = 1;     // SW_SHOWNORMAL
};

StartupInfo Boot(int argc, char** argv);
void Shutdown(int exitCode);

} // namespace win16
