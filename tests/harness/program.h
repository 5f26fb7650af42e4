// The program as the harness tests run it: a folder of its own as drive C: and current
// directory, a configuration file POSTLET.INI in it, mail files beside it, a script, and the
// virtual clock.
#pragma once

#include "support/test_support.h"

#include <fstream>
#include <string>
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

    testing_support::RunResult Run(const std::vector<std::string>& script) const {
        auto file = testing_support::WriteScript(dir_, script);
        return testing_support::Run(POSTLET_EXE, {},
                                    {{"POSTLET_DRIVES", "C=" + dir_.path().string()},
                                     {"POSTLET_CLOCK", "virtual"},
                                     {"POSTLET_SCRIPT", file.string()}},
                                    dir_.path());
    }

    // Runs on the real clock with a display backend ("sdl") on the X display given.
    testing_support::RunResult RunOn(const std::string& backend, const std::string& display,
                                     const std::vector<std::string>& script) const {
        auto file = testing_support::WriteScript(dir_, script);
        return testing_support::Run(POSTLET_EXE, {},
                                    {{"POSTLET_DRIVES", "C=" + dir_.path().string()},
                                     {"POSTLET_DISPLAY", backend},
                                     {"DISPLAY", display},
                                     {"SDL_AUDIODRIVER", "dummy"},
                                     {"POSTLET_SCRIPT", file.string()}},
                                    dir_.path());
    }

  private:
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    testing_support::TempDir dir_;
};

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
