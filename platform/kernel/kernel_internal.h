// What the kernel module shares with the rest of the layer.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace win16::kernel {

// Records the host path of the running program: GetModuleFileName answers its DOS form and
// LoadLibrary searches its folder first.
void InitModules(const std::filesystem::path& programFile);

// The instance handle that the start-up code passes to WinMain.
HINSTANCE ProgramInstance();
// The program's module handle: its task's module, which GetModuleFileName knows too.
HMODULE ProgramModule();

// The program's host path as InitModules recorded it (empty before).
std::filesystem::path ProgramFile();

// The host folder that plays the Windows directory: the folder named by the environment variable
// POSTLET_WINDIR, or $HOME/.postlet/windows when it is not set. It need not exist.
std::filesystem::path WindowsDirectoryHost();

// The host file of a library that LoadLibrary loaded, or nothing for another handle.
std::optional<std::filesystem::path> LibraryFile(HINSTANCE library);

// Chooses the mode that GetWinFlags reports: standard mode instead of 386 enhanced mode.
void SetStandardMode(bool standard);
// Takes the mode from POSTLET_WINMODE: "standard" or "enhanced" (the default); another value
// is reported on standard error and keeps enhanced mode.
void InitWindowsMode();

} // namespace win16::kernel
