// Answers of the host's font libraries, kept on disk between runs: the face files fontconfig
// found, and the measures FreeType gave a face at a size. Loading fontconfig's configuration (some
// fifty XML files) and its font caches, and hinting every glyph of a font to learn its advances,
// cost more than the rest of a program's start-up, while the answers change only when one of the
// files they come from, a font folder or the environment that steers fontconfig changes. So each
// answer is kept in the user's cache folder together with what it depended on: the values of the
// environment variables that fontconfig reads, and the stamp (device, inode, size, modification
// and change time) of every path it was read from (configuration files and folders, font folders,
// the libraries, the face files), or the fact that a path was missing. A kept answer is used only
// while every one of them, for every answer in the file, is as it was; anything else reads as no
// kept answer, and the libraries are asked.
//
// An answer is kept only when none of the paths it depends on changed shortly before fontconfig
// read them: a file system's clock moves in ticks (a second on some), so a change within the same
// tick as the stamp was taken could leave the stamp as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::gdi {

// The file the answers are kept in: "postlet/fonts" in $XDG_CACHE_HOME, or in ~/.cache; none when
// neither is known.
std::optional<std::filesystem::path> KeptLookupsFile();

// The answer kept for a question, when the file holds one and everything it depended on is as it
// was.
std::optional<std::string> KeptAnswer(const std::filesystem::path& file, std::string_view question);

// Adds an answer to the file (with the answers it holds that are still valid), given the paths
// it depends on and the time, in nanoseconds of the real-time clock, from which the library read
// them. A question holds no tab, and neither holds a line break. False when it was not kept: a
// path changed too recently, a text cannot be written, or the file cannot be written.
bool KeepAnswer(const std::filesystem::path& file, std::string_view question,
                std::string_view answer, const std::vector<std::string>& dependsOn,
                int64_t readSinceNs);

// The answer to a question from the file named by KeptLookupsFile, read and checked once for a
// burst of lookups (a start, a dialog opened) and kept until ForgetKeptAnswers: the lookups of one
// burst need not stat every path again each. An answer kept meanwhile is added.
std::optional<std::string> KeptAnswerNow(std::string_view question);
bool KeepAnswerNow(std::string_view question, std::string_view answer,
                   const std::vector<std::string>& dependsOn, int64_t readSinceNs);
void ForgetKeptAnswers();

// The real-time clock in nanoseconds, as answers are kept against it.
int64_t RealTimeNs();

} // namespace win16::gdi
