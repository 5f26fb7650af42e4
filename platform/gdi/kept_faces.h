// The face files fontconfig found, kept on disk between runs. Loading fontconfig's configuration
// (some fifty XML files) and its font caches costs more than the rest of a program's start-up,
// while its answer changes only when one of those files, a font folder or the environment that
// steers it changes. So each answer is kept in the user's cache folder together with what it
// depended on: the values of the environment variables that fontconfig reads, and the stamp
// (device, inode, size, modification and change time) of every configuration file and folder,
// every font folder, the library itself and the face files found, or the fact that a path was
// missing. A kept answer is used only while every one of them is as it was; anything else reads
// as no kept answer, and fontconfig is asked.
//
// An answer is kept only when none of the paths it depends on changed shortly before fontconfig
// read them: a file system's clock moves in ticks (a second on some), so a change within the same
// tick as the stamp was taken could leave the stamp as it was.
#pragma once

#include "gdi/face_lookup.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace win16::gdi {

// The file the answers are kept in: "postlet/faces" in $XDG_CACHE_HOME, or in ~/.cache; none when
// neither is known.
std::optional<std::filesystem::path> KeptFacesFile();

// The answer kept for the face, when the file holds one and everything it depended on is as it was.
std::optional<FaceFile> KeptFaceFile(const std::filesystem::path& file, const std::string& family,
                                     bool bold, bool italic);

// Adds an answer to the file (with the answers it holds that are still valid), given the paths
// the answer depends on and the time, in nanoseconds of the real-time clock, from which fontconfig
// read them. False when it was not kept: a path changed too recently, a name cannot be written,
// or the file cannot be written.
bool KeepFaceFile(const std::filesystem::path& file, const std::string& family, bool bold,
                  bool italic, const FaceFile& found, const std::vector<std::string>& dependsOn,
                  int64_t readSinceNs);

} // namespace win16::gdi
