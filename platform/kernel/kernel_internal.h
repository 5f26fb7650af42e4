// What the kernel module shares with the rest of the layer.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace win16::kernel {

// Records the host path of the running program: GetModuleFileName answers its DOS form and
// LoadLibrary searches its folder first.
void InitModules(const std::filesystem::path& programFile);

// The instance handle that the start-up code passes to WinMain.
HINSTANCE ProgramInstance();

} // namespace win16::kernel
