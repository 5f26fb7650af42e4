// Profile files kept parsed between calls. A program reads its settings with one call a key, often
// dozens in a row from the same file; each read a whole file and parsed it. A parsed file is now
// kept with the stamp its file had when it was read (device, inode, size, modification and change
// time), and a call stats the file once: while the stamp is unchanged the kept document is the
// file's text, since any write by this or another process changes the change time at least.
//
// That holds only for a stamp taken well after the file's last change: a file system's clock
// moves in ticks (a second on some), and a write in the same tick as the read could leave the
// stamp as it was. A file changed shortly before it was read is therefore read again at every
// call until it has settled.
#pragma once

#include "kernel/ini_document.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace win16::kernel {

// The parsed text of a profile file; an empty document when it does not exist or cannot be read.
std::shared_ptr<const IniDocument> ReadProfile(const std::filesystem::path& file);

// Forgets what is kept of a file, after it was written.
void ForgetProfile(const std::filesystem::path& file);

// How long before its read a file's last change must lie for its stamp to be trusted (a few
// seconds); tests that change files faster than that set it shorter.
void SetProfileSettleTime(std::chrono::nanoseconds time);

} // namespace win16::kernel
