// Reading a profile file whole, and replacing it so that a change is either entirely on disk or
// not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win16::kernel {

enum class ReadStatus { Read, Missing, Failed };
struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
};

// The file's bytes; Missing when there is no such file, Failed when it exists but cannot be read.
FileRead ReadWholeFile(const std::filesystem::path& file);

// Writes the bytes into a new file in the same folder, owner-only (0600), flushes it to the disk
// and renames it over the file, so that a reader sees the old file or the new one and a failure
// leaves the old one as it was. A symbolic link is followed: the file it leads to is replaced and
// the link stays. Answers false when any step fails.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace win16::kernel
