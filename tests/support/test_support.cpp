/*
 * Gives tests scratch folders, drive mappings and the journal, both for code called in the test's
 * own process and for programs run as children. In the process, a recorder collects lines through
 * the journal observer; a child is told to write its journal to a file, which is read back once it
 * has ended. JsonField takes single values out of lines from either way. The observer, the drive
 * mapping and the current directory belong to the whole process, so its tests share them.
 */
#include "support/test_support.h"

#include "dos/dos_namespace.h"
#include "harness/journal.h"
#include "kernel/codepage.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so the string must be writable and is read back
    // as the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "postlet-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code keeps remove_all from throwing on a failed removal, since an exception
    // leaving a destructor ends the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view content) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
}

JournalRecorder::JournalRecorder() {
    win16::harness::SetJournalObserver([this](const std::string& line) { lines_.push_back(line); });
}

JournalRecorder::~JournalRecorder() {
    // The callback holds this object's address, so it must go before lines_ does. No earlier
    // observer is put back, so recorders must not be nested.
    win16::harness::SetJournalObserver({});
}

std::vector<std::string> JournalRecorder::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : lines_)
        if (JsonField(line, "event") == "messagebox") texts.push_back(JsonField(line, "text"));
    return texts;
}

std::string JsonField(std::string_view line, std::string_view field) {
    // The quotes and colon keep a value of the same spelling from matching: in
    // {"event":"window","window":7} a search for window passes over the first one.
    std::string key = std::string("\"").append(field).append("\":");
    auto at = line.find(key);
    if (at == std::string_view::npos) return {};
    at += key.size();
    // A value without quotes runs to the next comma or closing brace, so the 7 above comes back as
    // "7".
    if (at >= line.size() || line[at] != '"') {
        auto end = line.find_first_of(",}", at);
        return std::string(line.substr(at, end - at));
    }
    std::string out;
    for (size_t i = at + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') break;
        if (c != '\\' || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        char e = line[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
            if (i + 4 < line.size()) {
                win16::kernel::AppendUtf8(
                    out, static_cast<char32_t>(
                             std::stoi(std::string(line.substr(i + 1, 4)), nullptr, 16)));
                i += 4;
            }
            break;
        default: out += e;
        }
    }
    return out;
}

void MapDrives(const std::string& drives, const std::filesystem::path& currentDirectory) {
    if (drives.empty())
        unsetenv("POSTLET_DRIVES");
    else
        setenv("POSTLET_DRIVES", drives.c_str(), 1);
    // The folder stays current after the call, so a fixture that maps its own TempDir has to move
    // away before that is removed.
    std::filesystem::current_path(currentDirectory);
    win16::dos::InitDrives();
    win16::dos::InitEnvironment();
}

RunResult Run(const std::string& executable, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment,
              const std::filesystem::path& workingDirectory, int timeoutSeconds) {
    TempDir scratch;
    auto journal = scratch.path() / "journal.jsonl";
    auto output = scratch.path() / "output.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        // A failed chdir reaches the caller as exitCode 126, a failed execv as 127.
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        setenv("POSTLET_JOURNAL", journal.c_str(), 1);
        setenv("POSTLET_DISPLAY", "headless", 1);
        // Set last, so that a caller's value wins over the two above.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        // _exit skips the exit handlers and the stream buffers copied from the test process.
        _exit(127);
    }
    RunResult result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        // Asked without blocking, about every 10 ms, so that the deadline is noticed while the
        // child still runs.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.output = "(killed after timeout)\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal, as after the timeout, keeps the exitCode of -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(journal);
    std::string line;
    while (std::getline(in, line)) result.journal.push_back(line);
    std::ifstream out(output);
    std::stringstream all;
    all << out.rdbuf();
    // Appended, so that the timeout note stays in front of what the child wrote.
    result.output += all.str();
    return result;
}

std::filesystem::path WriteScript(const TempDir& dir, const std::vector<std::string>& actions) {
    std::string text;
    for (const auto& action : actions) text += action + "\n";
    // The name is fixed, so a second script in the same folder replaces the first.
    return dir.Write("script.txt", text);
}

std::vector<std::string> EventsOf(const RunResult& run, std::string_view event) {
    std::vector<std::string> found;
    for (const auto& line : run.journal)
        if (JsonField(line, "event") == event) found.push_back(line);
    return found;
}

} // namespace testing_support
