// The MS Mail and Win Messaging sources as users run them: the program logs on to a profile of
// MAPI.DLL in the Windows directory and polls the profile's Maildir, which the tests write. The
// Maildir is the same, byte for byte, after every run.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/mail_store.h"
#include "support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using harness_program::Entries;
using harness_program::Program;
using harness_program::StoredPassword;
using test_mail_store::Deliver;
using test_mail_store::Mail;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

constexpr int MSMail = 2;
constexpr int WinMessaging = 3;

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "/" : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class MapiSource : public ::testing::Test {
  protected:
    void SetUp() override {
        test_mail_store::MakeMaildir(Maildir());
        ASSERT_TRUE(test_mail_store::WriteMapiProfile(Windows(), "Mail", "C:\\Maildir", "secret"));
        program_.Environment("POSTLET_WINDIR", Windows().string());
        program_.Environment("TZ", "UTC");
    }
    fs::path Maildir() const { return program_.folder() / "Maildir"; }
    fs::path Windows() const { return program_.folder() / "WINDOWS"; }
    void Configure(int source, const std::string& password = "secret",
                   std::vector<std::string> more = {}) {
        std::vector<std::string> keys = {"MessageSource=" + std::to_string(source), "Login=Mail",
                                         "Password=" + StoredPassword(password),
                                         "ShowHeaders=TRUE"};
        keys.insert(keys.end(), more.begin(), more.end());
        program_.Config(keys);
    }
    // One run that polls at start, dumps the state and closes.
    std::string PollOnce() {
        run_ = program_.Run({"wait 2", program_.DumpTo("polled.json"), "close"});
        EXPECT_EQ(run_.exitCode, 0) << run_.output;
        return program_.Dump("polled.json");
    }

    Program program_;
    testing_support::RunResult run_;
};

TEST_F(MapiSource, BothSourcesListSendersAndSubjectsWithPlaceholdersAndChangeNothing) {
    Deliver(Maildir(), 1796637600, Mail("Alice Example <alice@example.org>", "Lunch?"));
    Deliver(Maildir(), 1796637660, Mail("bob@example.org", ""), "S");
    Deliver(Maildir(), 1796637720, Mail("", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?="), "F");
    auto before = Snapshot(Maildir());
    for (int source : {MSMail, WinMessaging}) {
        SCOPED_TRACE(source);
        Configure(source);
        std::string dump = PollOnce();
        EXPECT_EQ(JsonField(dump, "count"), "3") << dump;
        EXPECT_EQ(JsonField(dump, "MailPresent"), "true");
        EXPECT_EQ(Entries(dump), (std::vector<std::pair<std::string, std::string>>{
                                     {"Alice Example", "Lunch?"},
                                     {"bob@example.org", "<no subject>"},
                                     {"<no from>", "Grüße"},
                                 }));
        EXPECT_TRUE(EventsOf(run_, "messagebox").empty()) << run_.output;
        EXPECT_EQ(Snapshot(Maildir()), before);
    }
}

TEST_F(MapiSource, UnreadOnlyCountsTheMessagesNotSeen) {
    Deliver(Maildir(), 1700000100, Mail("A <a@x>", "read"), "S");
    Deliver(Maildir(), 1700000200, Mail("B <b@x>", "unread in cur"), "F");
    Deliver(Maildir(), 1700000300, Mail("C <c@x>", "read and replied"), "RS");
    Deliver(Maildir(), 1700000400, Mail("D <d@x>", "new"));
    Configure(MSMail, "secret", {"UnreadOnly=TRUE"});
    std::string dump = PollOnce();
    EXPECT_EQ(JsonField(dump, "count"), "2");
    EXPECT_EQ(Entries(dump), (std::vector<std::pair<std::string, std::string>>{
                                 {"B", "unread in cur"}, {"D", "new"}}));
}

TEST_F(MapiSource, AHundredAndFiftyMessagesAreCountedAndTheLastHundredKept) {
    for (int i = 0; i < 150; ++i)
        Deliver(Maildir(), 1700000000 + i, Mail("S <s@x>", test_mail_store::NumberedSubject(i)));
    Configure(MSMail);
    std::string dump = PollOnce();
    EXPECT_EQ(JsonField(dump, "total"), "150");
    EXPECT_EQ(JsonField(dump, "count"), "100");
    auto entries = Entries(dump);
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.front().second, "n50");
    EXPECT_EQ(entries.back().second, "n149");
}

// The first poll after start notes the dates as newer than any seen, and tells of the mail with
// its sound; a second poll of the same messages tells nothing.
TEST_F(MapiSource, OnlyAPollWithANewerDateOrMoreMessagesTellsOfMail) {
    Deliver(Maildir(), 1700000100, Mail("A <a@x>", "1"));
    Deliver(Maildir(), 1700000200, Mail("B <b@x>", "2"));
    Configure(MSMail);
    run_ =
        program_.Run({"wait 2", "syscommand 1", "wait 2", program_.DumpTo("second.json"), "close"});
    ASSERT_EQ(run_.exitCode, 0) << run_.output;
    EXPECT_EQ(EventsOf(run_, "sound").size(), 1u);
    EXPECT_EQ(JsonField(program_.Dump("second.json"), "count"), "2");
}

// Within one run, a poll that finds as many messages as the one before tells of mail only when a
// message's date received is newer than any seen: one replaced by an older message is quiet, one
// replaced by a newer message sounds.
TEST_F(MapiSource, TheSameCountTellsOfMailOnlyWithANewerDate) {
    const long day = 86400;
    std::string first = Deliver(Maildir(), 1796637600, Mail("A <a@x>", "first"));
    Deliver(Maildir(), 1796637600 + day, Mail("B <b@x>", "second"));
    Configure(MSMail, "secret", {"PollInterval=60"});
    std::string older;
    run_ = harness_program::RunChangingBetweenPolls(
        program_,
        {"wait 2", program_.DumpTo("1.json"), "wait 3", "syscommand 1", "wait 2",
         program_.DumpTo("2.json"), "wait 3", "syscommand 1", "wait 2", program_.DumpTo("3.json"),
         "close"},
        {{"1.json",
          [&] {
              fs::remove(Maildir() / "new" / first);
              older = Deliver(Maildir(), 1796637600 - day, Mail("C <c@x>", "older"));
          }},
         {"2.json", [&] {
              fs::remove(Maildir() / "new" / older);
              Deliver(Maildir(), 1796637600 + 2 * day, Mail("D <d@x>", "newer"));
          }}});
    ASSERT_EQ(run_.exitCode, 0) << run_.output;
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(Entries(program_.Dump("2.json")),
              (std::vector<Entry>{{"C", "older"}, {"B", "second"}}));
    EXPECT_EQ(Entries(program_.Dump("3.json")),
              (std::vector<Entry>{{"B", "second"}, {"D", "newer"}}));
    // The start-up poll's sound and the newer message's; none for the older one.
    EXPECT_EQ(EventsOf(run_, "sound").size(), 2u) << run_.output;
}

// A login changed in Setup while a session is open ends that session and logs on to the new
// profile, whose Maildir the next poll lists.
TEST_F(MapiSource, ALoginChangedInSetupLogsOnAgainWithIt) {
    Deliver(Maildir(), 1700000100, Mail("A <a@x>", "of Mail"));
    const fs::path other = program_.folder() / "Other";
    test_mail_store::MakeMaildir(other);
    Deliver(other, 1700000200, Mail("X <x@x>", "of Other"));
    ASSERT_TRUE(test_mail_store::AddMapiProfile(Windows(), "Other", "C:\\Other", "hidden"));
    Configure(MSMail, "secret", {"PollInterval=60"});
    run_ =
        program_.Run({"wait 2", program_.DumpTo("before.json"), "syscommand 2", "control 147 click",
                      "control 101 settext Other", "control 102 settext hidden", "control 1 click",
                      "control 1 click", "syscommand 1", "wait 2", program_.DumpTo("after.json"),
                      "answer NO", "close"});
    ASSERT_EQ(run_.exitCode, 0) << run_.output;
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(Entries(program_.Dump("before.json")), (std::vector<Entry>{{"A", "of Mail"}}));
    EXPECT_EQ(Entries(program_.Dump("after.json")), (std::vector<Entry>{{"X", "of Other"}}));
    // No logon failed and no logon dialog opened: only the question whether to save at the end.
    auto boxes = EventsOf(run_, "messagebox");
    ASSERT_EQ(boxes.size(), 1u) << run_.output;
    EXPECT_NE(JsonField(boxes[0], "text").find("Save setup?"), std::string::npos);
}

// A wrong password brings MAPI.DLL's logon dialog with the profile filled in: Cancel is a failed
// logon, a wrong password again asks again, the right one logs on and the poll runs.
TEST_F(MapiSource, AWrongPasswordIsAskedForInTheLogonDialog) {
    Deliver(Maildir(), 1700000100, Mail("A <a@x>", "1"));
    struct Row {
        const char* name;
        std::vector<std::string> answers; // in the dialog, in turn
        const char* message;              // the one box, or none
        const char* count;
    } rows[] = {
        {"cancel", {"control 2 click"}, "MAPI Logon failed", "0"},
        {"escape", {"key ESCAPE"}, "MAPI Logon failed", "0"},
        {"right password", {"control 102 settext secret", "control 1 click"}, nullptr, "1"},
        {"wrong, then right",
         {"control 102 settext nope", "control 1 click", "control 102 settext secret",
          "control 1 click"},
         nullptr,
         "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Configure(MSMail, "wrong");
        std::vector<std::string> script = {program_.DumpTo("logon.json")};
        script.insert(script.end(), row.answers.begin(), row.answers.end());
        script.insert(script.end(), {"wait 2", program_.DumpTo("polled.json"), "close"});
        run_ = program_.Run(script);
        ASSERT_EQ(run_.exitCode, 0) << run_.output;
        std::string logon = program_.Dump("logon.json");
        EXPECT_NE(logon.find("\"caption\":\"Mail Sign In\""), std::string::npos) << logon;
        EXPECT_NE(logon.find("\"text\":\"Mail\""), std::string::npos) << logon;
        auto boxes = EventsOf(run_, "messagebox");
        ASSERT_EQ(boxes.size(), row.message != nullptr ? 1u : 0u);
        if (row.message != nullptr) {
            EXPECT_EQ(JsonField(boxes[0], "text"), row.message);
        }
        EXPECT_EQ(JsonField(program_.Dump("polled.json"), "count"), row.count);
    }
}

TEST_F(MapiSource, AMissingLibraryIsReported) {
    // The copy's folder holds no library at all.
    ASSERT_TRUE(program_.WithoutWinsockLibrary());
    Deliver(Maildir(), 1700000100, Mail("A <a@x>", "1"));
    Configure(WinMessaging);
    std::string dump = PollOnce();
    auto boxes = EventsOf(run_, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(JsonField(boxes[0], "text"), "Unable to load MAPI.DLL");
    EXPECT_EQ(JsonField(dump, "count"), "0");
}

// Win Messaging polls with the main window hidden and shows it again where it was; the spooler's
// window is hidden once the logon has made it, for both sources.
TEST_F(MapiSource, WinMessagingHidesTheWindowDuringThePollAndTheSpoolerStaysHidden) {
    Deliver(Maildir(), 1700000100, Mail("A <a@x>", "1"));
    for (int source : {MSMail, WinMessaging}) {
        SCOPED_TRACE(source);
        Configure(source);
        PollOnce();
        // Each top-level window's states and places in order, by handle; the main window is
        // the first.
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> states;
        for (const auto& line : EventsOf(run_, "window"))
            states[JsonField(line, "window")].emplace_back(JsonField(line, "show"),
                                                           JsonField(line, "rect"));
        std::string main = JsonField(EventsOf(run_, "window").front(), "window");
        ASSERT_EQ(states.size(), 2u) << testing::PrintToString(states);
        auto spooler = states.begin()->first == main ? std::next(states.begin()) : states.begin();
        EXPECT_EQ(spooler->second.back().first, "hidden");
        // Between its creation and its end the main window is hidden only by the poll.
        const auto& shown = states[main];
        ASSERT_GE(shown.size(), 3u);
        std::vector<std::string> between;
        for (size_t i = 1; i + 1 < shown.size(); ++i) between.push_back(shown[i].first);
        auto hidden = std::find(between.begin(), between.end(), "hidden");
        EXPECT_EQ(hidden != between.end(), source == WinMessaging) << testing::PrintToString(shown);
        if (hidden != between.end()) {
            size_t at = static_cast<size_t>(hidden - between.begin()) + 1;
            ASSERT_LT(at + 1, shown.size());
            EXPECT_EQ(shown[at + 1].first, "normal");
            EXPECT_EQ(shown[at + 1].second, shown[at - 1].second); // back in its place
        }
    }
}

} // namespace
