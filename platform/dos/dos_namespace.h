// The DOS namespace over the host file system, as the rest of the layer uses it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win16::dos {

// Sets up the drives from POSTLET_DRIVES (Z: is / unless overridden) and makes the drive that
// holds the host's current directory current, with that directory as its current directory.
void InitDrives();

// The DOS form of a host path ("Z:\HOME\USER\MAIL"), made absolute first, through the drive whose
// folder is the longest prefix of it. Empty when no drive reaches it.
std::string HostToDos(const std::filesystem::path& host);

// The host path that a DOS path names, resolved against the current drive and directory, each
// name looked up without regard to case (or through its short alias). With Existing, every name
// must exist; with Creatable, the last name may be missing and keeps the case it was given.
enum class Lookup { Existing, Creatable };
std::optional<std::filesystem::path> DosToHost(std::string_view dosPath, Lookup mode);

// The environment as the program sees it, built once at start-up from the host's.
void InitEnvironment();

} // namespace win16::dos
