// Where LoadLibrary finds a library's file.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace win16::kernel {

// The host file that a LoadLibrary name designates, or nothing when there is none.
//
// A bare file name ("NOVLINK.DLL") is looked for, without regard to letter case, in the program's
// folder, then in each folder of POSTLET_PATH (host folders separated by ":"), then in the Windows
// directory and its SYSTEM subfolder; the first hit wins. Any other name is a DOS path and is
// resolved through the DOS namespace. Only regular files (or links to them) are found.
std::optional<std::filesystem::path> FindLibraryFile(std::string_view name);

} // namespace win16::kernel
