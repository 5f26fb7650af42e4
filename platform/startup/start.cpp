// The start-up code linked into every program of this platform: it boots the layer, registers
// the program's resources (the table ProgramResources that the program defines), calls the
// program's WinMain with its instance, no previous instance, the command line and the show
// command, and ends the process with WinMain's answer.
#include <windows.h>

#include <win16/resource.h>

#include "kernel/boot.h"

int main(int argc, char** argv) {
    win16::StartupInfo info = win16::Boot(argc, argv);
    RegisterResources(info.instance, ProgramResources);
    int code = WinMain(info.instance, 0, info.commandLine.data(), info.showCommand);
    win16::Shutdown(code);
    return code;
}
