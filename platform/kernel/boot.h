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
// The host services that everything in the layer stands on: the clock, the drives, the
// environment, the code page and the display. Boot starts them first; tests and fuzz targets that
// run the layer inside their own process, without the program's start-up, call this alone.
void StartHostServices();
void Shutdown(int exitCode);

} // namespace win16
