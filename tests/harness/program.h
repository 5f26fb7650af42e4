// The program as the harness tests run it: a folder of its own as drive C: and current
// directory, a configuration file POSTLET.INI in it, mail files beside it, a script, and the
// virtual clock, with any environment variables and executable a test sets.
#pragma once

#include "support/test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace harness_program {

class Program {
  public:
    // Writes POSTLET.INI with the "Postlet" section made of `keys`, one "Key=Value" an entry; an
    // entry "[Name]" begins the next section.
    void Config(const std::vector<std::string>& keys) {
        std::string text = "[Postlet]\r\n";
        for (const auto& key : keys) text += key + "\r\n";
        dir_.Write("POSTLET.INI", text);
    }
    void File(const std::string& name, const std::string& content) { dir_.Write(name, content); }

    // The script action that writes the program's state to `name` in the folder.
    std::string DumpTo(const std::string& name) const { return "dump " + Path(name); }
    // The first line of a dump written there.
    std::string Dump(const std::string& name) const {
        std::ifstream in(Path(name));
        std::string text;
        std::getline(in, text);
        return text;
    }
    // Waits, while the program runs on the real clock, until the dump `name` has been written
    // whole; false when it has not come within 30 seconds.
    bool WaitForDump(const std::string& name) const {
        for (int i = 0; i < 600; ++i) {
            std::string dump = Dump(name);
            if (!dump.empty() && dump.back() == '}') return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // An environment variable for every run, beside the harness's own.
    void Environment(const std::string& name, const std::string& value) {
        environment_[name] = value;
    }
    // Runs the executable at `path` (a copy of the program) instead of the one built.
    void UseExecutable(const std::string& path) { executable_ = path; }
    // Runs a copy of the program from a folder of its own that holds the platform library but no
    // WINSOCK.DLL, so the program cannot find one.
    bool WithoutWinsockLibrary() {
        namespace fs = std::filesystem;
        const fs::path original = POSTLET_EXE;
        const fs::path bin = folder() / "bin";
        std::error_code error;
        fs::create_directories(bin, error);
        fs::copy_file(original, bin / "postlet", error);
        if (error) return false;
        fs::create_symlink(original.parent_path() / "libwin16.so", bin / "libwin16.so", error);
        if (error) return false;
        UseExecutable((bin / "postlet").string());
        return true;
    }
    const std::filesystem::path& folder() const { return dir_.path(); }
    // Runs the program through a shell in the folder that starts it in the background, waits
    // until the journal holds a line of `event` and then runs `commands` (shell commands on the
    // program's $pid) from outside, as another process would, and waits for the program's end.
    bool UseShell(const std::string& commands, const std::string& event = "window") {
        const std::string shell = "#!/bin/sh\n"
                                  "'" POSTLET_EXE "' & pid=$!\n"
                                  "n=0\n"
                                  "until grep -q '\"event\":\"" +
                                  event +
                                  "\"' \"$POSTLET_JOURNAL\" 2>/dev/null; do\n"
                                  "  n=$((n+1)); [ $n -gt 600 ] && { kill -KILL $pid; exit 90; }\n"
                                  "  sleep 0.05\n"
                                  "done\n" +
                                  commands + "\nwait $pid\n";
        const auto file = dir_.Write("around.sh", shell);
        std::error_code error;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all, error);
        if (error) return false;
        UseExecutable(file.string());
        return true;
    }

    testing_support::RunResult Run(const std::vector<std::string>& script) const {
        return Launch(script, {{"POSTLET_CLOCK", "virtual"}});
    }

    // Runs on the real clock, for a test that acts on the world while the program runs.
    testing_support::RunResult RunOnRealClock(const std::vector<std::string>& script) const {
        return Launch(script, {});
    }

    // Runs on the real clock with a display backend ("sdl") on the X display given.
    testing_support::RunResult RunOn(const std::string& backend, const std::string& display,
                                     const std::vector<std::string>& script) const {
        return Launch(
            script,
            {{"POSTLET_DISPLAY", backend}, {"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}});
    }

  private:
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    testing_support::RunResult Launch(const std::vector<std::string>& script,
                                      std::map<std::string, std::string> environment) const {
        auto file = testing_support::WriteScript(dir_, script);
        environment.insert(environment_.begin(), environment_.end());
        environment["POSTLET_DRIVES"] = "C=" + dir_.path().string();
        environment["POSTLET_SCRIPT"] = file.string();
        return testing_support::Run(executable_, {}, environment, dir_.path());
    }

    testing_support::TempDir dir_;
    std::map<std::string, std::string> environment_;
    std::string executable_ = POSTLET_EXE;
};

// The password as the configuration file stores it: n XOR 0x5C as two hexadecimal digits, then
// each character XOR ((i + 0x5C) mod 256) as two digits, the low digit first.
inline std::string StoredPassword(const std::string& plain) {
    const char digits[] = "0123456789ABCDEF";
    const int k = 0x5C;
    std::string stored;
    int count = static_cast<int>(plain.size()) ^ k;
    stored += digits[(count >> 4) & 15];
    stored += digits[count & 15];
    for (size_t i = 0; i < plain.size(); ++i) {
        int value = static_cast<unsigned char>(plain[i]) ^ ((static_cast<int>(i) + k) & 0xFF);
        stored += digits[value & 15];
        stored += digits[(value >> 4) & 15];
    }
    return stored;
}

// Runs `script` on the real clock in a thread of its own and makes each change as soon as the
// program has written the whole dump named beside it (waiting for it 30 seconds at most), so that
// a test can change the world between two polls of one run. The script leaves the change its
// time: a few seconds between a dump and the next poll.
inline testing_support::RunResult
RunChangingBetweenPolls(const Program& program, const std::vector<std::string>& script,
                        const std::vector<std::pair<std::string, std::function<void()>>>& changes) {
    testing_support::RunResult run;
    std::thread runner([&] { run = program.RunOnRealClock(script); });
    for (const auto& [dump, change] : changes) {
        program.WaitForDump(dump);
        change();
    }
    runner.join();
    return run;
}

// A mailbox of "From " lines holding `count` messages, numbered from 1.
inline std::string Mailbox(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "From sender" + std::to_string(i) + "@example.org Mon Dec 14 09:00:00 2026\n";
        text += "From: Sender " + std::to_string(i) + " <sender" + std::to_string(i) +
                "@example.org>\n";
        text += "Subject: Message " + std::to_string(i) + "\n\nThe body of the message.\n\n";
    }
    return text;
}

// The sender and subject of every entry of a dump's header list, in order.
inline std::vector<std::pair<std::string, std::string>> Entries(const std::string& dump) {
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = dump.find("\"entries\":[");
    while (at != std::string::npos) {
        at = dump.find("\"from\":", at);
        if (at == std::string::npos) break;
        std::string rest = dump.substr(at);
        entries.emplace_back(testing_support::JsonField(rest, "from"),
                             testing_support::JsonField(rest, "subject"));
        at += 7;
    }
    return entries;
}

inline long Time(const std::string& line) {
    return std::stol(testing_support::JsonField(line, "t"));
}

// The times of the journal's events of one kind.
inline std::vector<long> Times(const testing_support::RunResult& run, const char* event) {
    std::vector<long> times;
    for (const auto& line : testing_support::EventsOf(run, event)) times.push_back(Time(line));
    return times;
}

} // namespace harness_program
