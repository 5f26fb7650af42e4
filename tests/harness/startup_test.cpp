// The program as a user starts it: the command line names the configuration file, and a name
// that cannot be one ends the program with its message before anything else happens.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>

using testing_support::JsonField;

using testing_support::TempDir;

namespace {

std::vector<std::string> Events(const testing_support::RunResult& run, const std::string& kind) {
    std::vector<std::string> found;
    for (const auto& line : run.journal)
        if (JsonField(line, "event") == kind) found.push_back(line);
    return found;
}

struct BadName {
    const char* argument;
    const char* message; // the message box text
};

TEST(Startup, BadConfigurationNamesEndTheProgramWithTheirMessage) {
    TempDir dir;
    const BadName cases[] = {
        {"a*b", "Wildcard not allowed in configuration filename:\n\nA*B"},
        {"mail?.ini extra", "Wildcard not allowed in configuration filename:\n\nMAIL?.INI"},
        {"verylongname", "Invalid configuration filename:\n\n\"VERYLONGNAME\""},
        {"mail.cfg", "Invalid configuration filename:\n\n\"MAIL.CFG\""},
        {"/no/such/dir/x.ini",
         "Invalid drive or directory for configuration file:\n\n\"Z:\\NO\\SUCH\\DIR\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> args;
        std::string a = c.argument;
        for (size_t start = 0; start <= a.size();) {
            size_t end = a.find(' ', start);
            if (end == std::string::npos) end = a.size();
            args.push_back(a.substr(start, end - start));
            start = end + 1;
        }
        // C: is the temporary folder and the current drive, so that the names are predictable.
        auto run = testing_support::Run(
            POSTLET_EXE, args, {{"POSTLET_DRIVES", "C=" + dir.path().string()}}, dir.path());
        std::string expected = c.message;
        auto boxes = Events(run, "messagebox");
        ASSERT_EQ(boxes.size(), 1u) << run.output;
        EXPECT_EQ(JsonField(boxes[0], "text"), expected);
        EXPECT_EQ(JsonField(boxes[0], "title"), "Postlet");
        EXPECT_EQ(JsonField(boxes[0], "icon"), "exclamation");
        EXPECT_EQ(JsonField(boxes[0], "buttons"), "OK");
        EXPECT_EQ(run.exitCode, 0);
        auto exits = Events(run, "exit");
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(JsonField(exits[0], "code"), "0");
    }
}

} // namespace
