// What the journal tells a reader without a screen: the header list as the window shows it, each
// time it changes, and the title only when it changes.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

TEST(JournalView, TheShownHeaderListIsJournaledAtEachChange) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(2));
    program.Config({"MailFile=C:\\INBOX", "ShowHeaders=TRUE", "PollInterval=5"});
    // Polls and repaints of the same list in between write nothing; Clear shows the picture,
    // Show the list again.
    auto run =
        program.Run({"wait 30", "syscommand 4", "wait 10", "syscommand 5", "wait 10", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<std::pair<std::string, std::string>> both = {{"Sender 1", "Message 1"},
                                                                   {"Sender 2", "Message 2"}};
    struct Expected {
        long count;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const std::vector<Expected> expected = {{2, both}, {0, {}}, {2, both}};
    auto headers = EventsOf(run, "headers");
    ASSERT_EQ(headers.size(), expected.size()) << run.output;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(headers[i]);
        EXPECT_EQ(std::stol(JsonField(headers[i], "count")), expected[i].count);
        // The event's entries read as the dump's do.
        EXPECT_EQ(harness_program::Entries(headers[i]), expected[i].entries);
    }
}

TEST(JournalView, ATitleIsJournaledOnlyWhenItChanges) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(2));
    program.Config({"MailFile=C:\\INBOX", "PollInterval=5", "WindowCaption=%n waiting"});
    // Every poll sets the title again; Clear and Show change it.
    auto run =
        program.Run({"wait 30", "syscommand 4", "wait 10", "syscommand 5", "wait 10", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto titles = EventsOf(run, "title");
    ASSERT_FALSE(titles.empty());
    std::map<std::string, std::string> last; // by window
    for (const auto& line : titles) {
        const std::string window = JsonField(line, "window");
        const std::string text = JsonField(line, "text");
        auto found = last.find(window);
        EXPECT_TRUE(found == last.end() || found->second != text) << "repeated: " << line;
        last[window] = text;
    }
}

} // namespace
