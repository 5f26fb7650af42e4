// Reading a profile file whole, and storing its new text so that the old text is never lost:
// the file keeps its name, links, mode and owner, and a change is on disk or not made at all.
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

// Stores `bytes` as the whole text of `file`, flushed to the disk, and answers false when that
// cannot be done; the old text then stays as it was.
//
// A symbolic link is followed: the file it leads to is written and the link stays. A file that
// does not exist is created owner-only (0600), since a profile may hold a password. An existing
// file keeps its mode and owner; one that its user may not write, or that has no write permission
// for anyone (the read-only attribute), is refused. It is replaced through a new file in the same
// folder and a rename, so that a reader sees the old text or the new; where that cannot keep the
// file as it was (more than one name links to it, the folder takes no new file, the owner could
// not be kept, the rename is refused) it is written in place: the old text is kept in a copy
// beside it when the folder allows, and written back when the new text does not go in whole.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace win16::kernel
