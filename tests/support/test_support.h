// Shared helpers of the tests: a temporary folder, a journal recorder, and running the program as
// a user would.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (creating folders on the way) and answers its path.
    std::filesystem::path Write(std::string_view relative, std::string_view content) const;

  private:
    std::filesystem::path path_;
};

// Records every journal line written while it lives.
class JournalRecorder {
  public:
    JournalRecorder();
    ~JournalRecorder();
    const std::vector<std::string>& lines() const { return lines_; }
    // The "text" of every messagebox event, in order.
    std::vector<std::string> MessageTexts() const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

// The value of a string field in one journal line ("" when absent), in UTF-8 as the line holds
// it; JSON escapes are undone, \uXXXX giving that character's UTF-8.
std::string JsonField(std::string_view line, std::string_view field);

// Maps drives for the layer inside the test process: sets POSTLET_DRIVES and the host's current
// directory, then sets the DOS namespace up again. An empty `drives` leaves only Z: = /.
void MapDrives(const std::string& drives, const std::filesystem::path& currentDirectory);

struct RunResult {
    int exitCode = -1;
    std::vector<std::string> journal; // one JSON object a line
    std::string output;               // standard output and error
};

// Runs an executable with arguments and extra environment variables, its journal in a temporary
// file, and waits (at most `timeoutSeconds`) for it to end.
RunResult Run(const std::string& executable, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment,
              const std::filesystem::path& workingDirectory, int timeoutSeconds = 60);

// Writes a script file (one action a line) into `dir` and answers its path.
std::filesystem::path WriteScript(const TempDir& dir, const std::vector<std::string>& actions);

// The journal lines of one event kind.
std::vector<std::string> EventsOf(const RunResult& run, std::string_view event);

} // namespace testing_support
