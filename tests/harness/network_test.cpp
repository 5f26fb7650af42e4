// The program polling a real POP3 and IMAP4 server: a Dovecot on loopback started by the test,
// reached through the program's own WINSOCK.DLL with the well-known ports mapped to the server's.
// The tests look at what a user sees (the header list, the icon, the beep, the message boxes) and
// at the mailbox afterwards, which the program must leave as it found it.
#include <gtest/gtest.h>

#include "harness/charset_mail.h"
#include "harness/program.h"
#include "peers/dovecot.h"
#include "peers/scripted_peer.h"
#include "peers/test_certificates.h"
#include "peers/unanswered_listener.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using harness_program::Entries;
using harness_program::StoredPassword;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

bool DovecotInstalled() {
    if (std::filesystem::exists("/usr/sbin/dovecot")) return true;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "dovecot"))
            return true;
        start = end + 1;
    }
    return false;
}

// The program run headless, its WinSock ports mapped by `ports`.
class NetProgram : public harness_program::Program {
  public:
    explicit NetProgram(const std::string& ports) { Environment("POSTLET_WINSOCK_PORTS", ports); }
};

std::vector<std::string> Icons(const testing_support::RunResult& run) {
    std::vector<std::string> icons;
    for (const auto& line : EventsOf(run, "icon")) icons.push_back(JsonField(line, "icon"));
    return icons;
}

// The journal as one text, for failure messages.
std::string JournalText(const testing_support::RunResult& run) {
    std::string text;
    for (const auto& line : run.journal) text += line + "\n";
    return text;
}

std::vector<std::string> MessageTexts(const testing_support::RunResult& run) {
    std::vector<std::string> texts;
    for (const auto& line : EventsOf(run, "messagebox")) texts.push_back(JsonField(line, "text"));
    return texts;
}

struct Source {
    const char* name;
    int messageSource;
};
const Source Pop3 = {"POP3", 5};
const Source Imap4 = {"IMAP4", 6};

using Entry = std::pair<std::string, std::string>;

std::vector<Entry> Sorted(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
}

// One run of the program that polls, and the state it dumped after the poll.
struct Poll {
    testing_support::RunResult run;
    std::string dump;
};

// The poll ended without a message box and its list holds `want`, in any order.
void ExpectListed(const Poll& poll, const std::vector<Entry>& want) {
    ASSERT_EQ(poll.run.exitCode, 0) << poll.run.output;
    EXPECT_EQ(MessageTexts(poll.run), std::vector<std::string>{}) << JournalText(poll.run);
    EXPECT_EQ(JsonField(poll.dump, "count"), std::to_string(want.size()));
    EXPECT_EQ(Sorted(Entries(poll.dump)), Sorted(want)) << poll.dump;
}

// The poll reported no mail: none present, an empty list and no sound.
void ExpectNoMail(const Poll& poll) {
    EXPECT_EQ(JsonField(poll.dump, "MailPresent"), "false");
    EXPECT_EQ(JsonField(poll.dump, "count"), "0");
    EXPECT_TRUE(EventsOf(poll.run, "sound").empty());
}

// The five sample messages as the list shows them, in the dump's UTF-8: display names and
// decoded subjects, each character set brought into the code page.
const std::vector<Entry> FiveSamples = {
    {"Ann Example", "Meeting notes 1"},   {"bob@example.net", "Grüße aus Köln 2"},
    {"Carol Sample", "Café order no. 3"}, {"Jörg Müller", "Re: [team] Weekly report 4"},
    {"Dave Tester", "Meeting notes 5"},
};

// A message of the test's own with a "Status:" line, as a local delivery agent leaves it.
std::string StatusMessage(const std::string& sender, const std::string& status) {
    return "Received: from relay.example.net by mx.example.org; Tue, 15 Dec 2026 10:00:00 "
           "+0000\r\nFrom: " +
           sender + " <" + sender + "@example.org>\r\nSubject: Status " + status +
           "\r\nStatus: " + status + "\r\n\r\nBody.\r\n";
}

// Flags as they matter to the mailbox: "\Recent" is the server's note of which session saw a
// message first, handed out by every session that opens the mailbox, so it is left out.
std::vector<std::string> LastingFlags(std::vector<std::string> flags) {
    for (auto& flag : flags) {
        auto at = flag.find("\\Recent");
        if (at != std::string::npos) flag.erase(at, 7);
        while (!flag.empty() && flag.back() == ' ') flag.pop_back();
        while (!flag.empty() && flag.front() == ' ') flag.erase(0, 1);
    }
    return flags;
}

class Network : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DovecotInstalled())
            GTEST_SKIP() << "dovecot is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(server_.Start()) << server_.error() << "\n" << server_.Log();
    }

    std::vector<std::string> Keys(const Source& source, const std::string& password,
                                  std::vector<std::string> more = {}) const {
        std::vector<std::string> keys = {"MessageSource=" + std::to_string(source.messageSource),
                                         "MailHost=127.0.0.1", "Login=" + server_.user(),
                                         "Password=" + StoredPassword(password), "NetErrors=TRUE"};
        // A key given again replaces the default.
        for (auto& key : more) {
            auto name = key.substr(0, key.find('=') + 1);
            auto same = std::find_if(keys.begin(), keys.end(),
                                     [&](const std::string& k) { return k.starts_with(name); });
            if (same != keys.end())
                *same = std::move(key);
            else
                keys.push_back(std::move(key));
        }
        return keys;
    }

    // One run of the program that polls once, dumps its state after the poll and closes;
    // `answers` message boxes are answered as they come, before the wait.
    Poll PollOnce(const Source& source, const std::string& password,
                  std::vector<std::string> more = {}, int answers = 0,
                  const std::string& codePage = "1252") {
        NetProgram program(server_.WinsockPorts());
        program.Environment("POSTLET_CODEPAGE", codePage);
        for (const auto& [name, value] : environment_) program.Environment(name, value);
        program.Config(Keys(source, password, std::move(more)));
        Poll polled;
        std::vector<std::string> script(static_cast<size_t>(answers), "answer OK");
        for (std::string action :
             {std::string("wait 30"), program.DumpTo("polled.json"), std::string("close")})
            script.push_back(action);
        polled.run = program.Run(script);
        polled.dump = program.Dump("polled.json");
        return polled;
    }

    void FirstPollListsEveryMessageAndChangesNothing(const Source& source) {
        SCOPED_TRACE(source.name);
        auto flagsBefore = LastingFlags(server_.Flags());
        ASSERT_EQ(server_.MessageCount(), 5);
        auto polled = PollOnce(source, server_.password());
        ExpectListed(polled, FiveSamples);
        EXPECT_EQ(JsonField(polled.dump, "MailPresent"), "true");

        auto icons = Icons(polled.run);
        ASSERT_FALSE(icons.empty());
        EXPECT_EQ(icons.back(), "MAIL_ICON") << JournalText(polled.run);
        auto sounds = EventsOf(polled.run, "sound");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(JsonField(sounds[0], "file"), "beep");

        EXPECT_EQ(server_.MessageCount(), 5);
        EXPECT_EQ(LastingFlags(server_.Flags()), flagsBefore);
    }

    void EmptyMailboxGivesNoMailAndNoSound(const Source& source) {
        SCOPED_TRACE(source.name);
        auto polled = PollOnce(source, server_.password());
        ExpectListed(polled, {});
        ExpectNoMail(polled);
        for (const auto& icon : Icons(polled.run)) EXPECT_EQ(icon, "NOMAIL_ICON");
    }

    // Messages 1 and 2 flagged seen, 3 with a "Status: RO" line, 4 with "Status: O".
    void AddUnreadCase() {
        ASSERT_TRUE(server_.AddSampleMails(2));
        ASSERT_TRUE(server_.AddMessage(StatusMessage("Reader", "RO")));
        ASSERT_TRUE(server_.AddMessage(StatusMessage("Newcomer", "O")));
        ASSERT_TRUE(server_.MarkSeen(1));
        ASSERT_TRUE(server_.MarkSeen(2));
    }

    void UnreadOnlyListsWhatCountsAsUnread(const Source& source, const std::vector<Entry>& want) {
        SCOPED_TRACE(source.name);
        ExpectListed(PollOnce(source, server_.password(), {"UnreadOnly=TRUE"}), want);
    }

    peers::DovecotServer server_;
    std::map<std::string, std::string> environment_; // for every run of the program
};

TEST_F(Network, Pop3FirstPollListsEveryMessageAndChangesNothing) {
    ASSERT_TRUE(server_.AddSampleMails(5));
    FirstPollListsEveryMessageAndChangesNothing(Pop3);
}

TEST_F(Network, Pop3EmptyMailboxGivesNoMailAndNoSound) {
    EmptyMailboxGivesNoMailAndNoSound(Pop3);
}

// POP3 knows no flags: only a "Status:" line with an "R" marks a message read, so the messages
// flagged seen through IMAP still count.
TEST_F(Network, Pop3UnreadOnlyDropsWhatTheStatusLineMarksRead) {
    AddUnreadCase();
    UnreadOnlyListsWhatCountsAsUnread(Pop3,
                                      {FiveSamples[0], FiveSamples[1], {"Newcomer", "Status O"}});
}

// Dovecot answers the login with a tagged line of about 400 bytes (its capability list), longer
// than the 80-byte window of the last bytes received: the client must find the tag on it.
TEST_F(Network, Imap4PollsLikePop3) {
    ASSERT_TRUE(server_.AddSampleMails(5));
    FirstPollListsEveryMessageAndChangesNothing(Imap4);
}

TEST_F(Network, Imap4EmptyMailboxGivesNoMailAndNoSound) {
    EmptyMailboxGivesNoMailAndNoSound(Imap4);
}

// IMAP4 drops the messages flagged seen, and the parser drops the one whose "Status:" line says
// read.
TEST_F(Network, Imap4UnreadOnlyDropsSeenAndReadMessages) {
    AddUnreadCase();
    UnreadOnlyListsWhatCountsAsUnread(Imap4, {{"Newcomer", "Status O"}});
}

// With more than the 100 messages the list holds, both clients count them all and fetch the
// headers of the last 100 only.
// Today's mail on a real server: every character set comes into the code page the system runs
// with, through both clients and the header block parser.
TEST_F(Network, HeadersInTheirCharacterSetsListInTheCodePage) {
    for (const auto& message : charset_mail::Messages()) ASSERT_TRUE(server_.AddMessage(message));
    for (const Source& source : {Pop3, Imap4}) {
        for (const auto& list : charset_mail::Expected()) {
            SCOPED_TRACE(std::string(source.name) + " " + list.codePage);
            ExpectListed(PollOnce(source, server_.password(), {}, 0, list.codePage), list.entries);
        }
    }
}

TEST_F(Network, HundredAndFiftyMessagesListTheLastHundred) {
    ASSERT_TRUE(server_.AddSampleMails(150));
    for (const auto& source : {Pop3, Imap4}) {
        SCOPED_TRACE(source.name);
        auto polled = PollOnce(source, server_.password());
        ASSERT_EQ(polled.run.exitCode, 0) << polled.run.output;
        EXPECT_EQ(MessageTexts(polled.run), std::vector<std::string>{}) << JournalText(polled.run);
        EXPECT_EQ(JsonField(polled.dump, "total"), "150");
        EXPECT_EQ(JsonField(polled.dump, "count"), "100");
        // Every sample's subject ends in its number.
        std::vector<int> numbers;
        for (const auto& entry : Entries(polled.dump)) {
            size_t digits = entry.second.find_last_not_of("0123456789") + 1;
            numbers.push_back(std::atoi(entry.second.c_str() + digits));
        }
        std::sort(numbers.begin(), numbers.end());
        std::vector<int> last(100);
        for (int i = 0; i < 100; ++i) last[static_cast<size_t>(i)] = 51 + i;
        EXPECT_EQ(numbers, last) << polled.dump;
    }
    EXPECT_EQ(server_.MessageCount(), 150);
}

// A message that arrives while the program runs is found by "Poll now!" as new mail: the
// program runs on the real clock in a thread, and the message is put in once the first poll's
// state has been dumped.
TEST_F(Network, Pop3PollNowFindsAMessageThatArrivedMeanwhile) {
    ASSERT_TRUE(server_.AddSampleMails(1));
    NetProgram program(server_.WinsockPorts());
    program.Config(Keys(Pop3, server_.password()));
    // Each dump follows the end of a poll's connection, however long the poll takes.
    bool added = false;
    auto run = harness_program::RunChangingBetweenPolls(
        program,
        {"until socket close", program.DumpTo("first.json"), "wait 4", "syscommand 1",
         "until socket close", program.DumpTo("second.json"), "close"},
        {{"first.json", [&] { added = server_.AddSampleMails(1); }}});
    std::string first = program.Dump("first.json");
    ASSERT_TRUE(added);
    ASSERT_FALSE(first.empty()) << "the first dump never came";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{}) << JournalText(run);
    EXPECT_EQ(JsonField(first, "count"), "1");
    std::string second = program.Dump("second.json");
    EXPECT_EQ(JsonField(second, "count"), "2");
    EXPECT_EQ(Sorted(Entries(second)), Sorted({FiveSamples[0], FiveSamples[1]})) << second;
    // One beep for the first poll's message and one for the newer one, which only the command
    // four seconds after the first poll's end found.
    auto sounds = harness_program::Times(run, "sound");
    ASSERT_EQ(sounds.size(), 2u) << JournalText(run);
    long firstEnd = -1;
    for (const auto& line : EventsOf(run, "socket"))
        if (firstEnd < 0 && JsonField(line, "action") == "close")
            firstEnd = harness_program::Time(line);
    ASSERT_GE(firstEnd, 0) << JournalText(run);
    EXPECT_GE(sounds[1], firstEnd + 4000) << JournalText(run);
}

// Polling the same mailbox again finds nothing newer than before: no second beep.
TEST_F(Network, Pop3SecondPollOfTheSameMailboxIsNoNewMail) {
    ASSERT_TRUE(server_.AddSampleMails(3));
    NetProgram program(server_.WinsockPorts());
    program.Config(Keys(Pop3, server_.password()));
    auto run =
        program.Run({"wait 2", "syscommand 1", "wait 5", program.DumpTo("second.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{}) << JournalText(run);
    EXPECT_EQ(JsonField(program.Dump("second.json"), "count"), "3");
    // One beep, for the first poll (which may take more than a tick on a loaded machine), none
    // for the second that the command starts at two seconds.
    auto sounds = harness_program::Times(run, "sound");
    ASSERT_EQ(sounds.size(), 1u) << JournalText(run);
    EXPECT_LT(sounds[0], 2000) << JournalText(run);
    // Both polls reached the server (its log is written by a process of its own, a moment later).
    EXPECT_EQ(server_.AwaitLogLines({"pop3-login: Info: Login: user=<postlet>"}, 2), 2)
        << server_.Log();
}

// The mail host by name: a name is looked up off the main thread and then polled like an
// address; a name that does not resolve, and an address of four zeros (taken as a name, which
// then resolves to an address nobody can connect to), end the poll with their message, or
// silently while network errors are to be kept quiet. "Poll now!" is offered again either way.
TEST_F(Network, MailHostByNameIsLookedUp) {
    struct Case {
        const char* host;
        bool netErrors;
        bool listed;         // the poll lists the mailbox
        const char* message; // what it shows otherwise; "" for nothing
    };
    const Case cases[] = {
        {"localhost", true, true, ""},
        {"no-such-host.invalid", true, false, "Error getting host IP address"},
        {"no-such-host.invalid", false, false, ""},
        {"0.0.0.0", true, false, "Error connecting to POP3/IMAP server"},
    };
    ASSERT_TRUE(server_.AddSampleMails(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.netErrors ? "" : ", NetErrors off"));
        std::vector<std::string> more = {"MailHost=" + std::string(c.host)};
        if (!c.netErrors) more.push_back("NetErrors=FALSE");
        std::vector<std::string> shown;
        if (*c.message != '\0') shown.push_back(c.message);
        // The box is answered at once, so the state afterwards is the poll's own.
        auto polled = PollOnce(Pop3, server_.password(), more, static_cast<int>(shown.size()));
        ASSERT_EQ(polled.run.exitCode, 0) << polled.run.output;
        EXPECT_EQ(MessageTexts(polled.run), shown) << JournalText(polled.run);
        EXPECT_EQ(JsonField(polled.dump, "count"), c.listed ? "2" : "0");
        EXPECT_EQ(JsonField(polled.dump, "PollNowEnabled"), "true");
        auto sockets = EventsOf(polled.run, "socket");
        if (c.listed) {
            ASSERT_FALSE(sockets.empty()) << JournalText(polled.run);
            EXPECT_EQ(JsonField(sockets[0], "address"), "127.0.0.1");
        }
    }
}

// A password with a blank, quotes, a backslash and parentheses logs in over both protocols, and
// a mailbox whose name holds a blank is opened over IMAP4; the mailboxes stay as they were.
class NetworkPrintablePassword : public Network {
  protected:
    void SetUp() override {
        server_.SetPassword(R"-(Pl ("se\cret") 7)-");
        Network::SetUp();
    }
};

TEST_F(NetworkPrintablePassword, LogsInOverBothProtocolsAndOpensAMailboxWithABlank) {
    ASSERT_TRUE(server_.AddSampleMails(2));
    ASSERT_TRUE(server_.AddMessage(StatusMessage("Boxed", "O"), "My Box"));
    auto inboxFlags = LastingFlags(server_.Flags());
    auto boxFlags = LastingFlags(server_.Flags("My Box"));
    for (const auto& source : {Pop3, Imap4}) {
        SCOPED_TRACE(source.name);
        ExpectListed(PollOnce(source, server_.password()), {FiveSamples[0], FiveSamples[1]});
    }
    ExpectListed(PollOnce(Imap4, server_.password(), {"IMAPMailBox=My Box"}),
                 {{"Boxed", "Status O"}});
    EXPECT_EQ(server_.MessageCount(), 2);
    EXPECT_EQ(server_.MessageCount("My Box"), 1);
    EXPECT_EQ(LastingFlags(server_.Flags()), inboxFlags);
    EXPECT_EQ(LastingFlags(server_.Flags("My Box")), boxFlags);
}

// The right password followed by a line break and a command that would delete or flag mail: the
// poll ends as a refused login does, and every message stays as it was.
TEST_F(Network, PasswordWithALineBreakChangesNothingInTheMailbox) {
    ASSERT_TRUE(server_.AddSampleMails(2));
    auto flags = LastingFlags(server_.Flags());
    const std::pair<Source, std::string> cases[] = {
        {Pop3, server_.password() + "\r\nDELE 1"},
        {Imap4, server_.password() + "\r\nA0003 STORE 1 +FLAGS (\\Deleted)"},
    };
    for (const auto& [source, password] : cases) {
        SCOPED_TRACE(source.name);
        auto polled = PollOnce(source, password, {}, 1);
        ASSERT_EQ(polled.run.exitCode, 0) << polled.run.output;
        EXPECT_EQ(MessageTexts(polled.run),
                  std::vector<std::string>{"Invalid character in login, password or mailbox"})
            << JournalText(polled.run);
        ExpectNoMail(polled);
    }
    EXPECT_EQ(server_.MessageCount(), 2);
    EXPECT_EQ(LastingFlags(server_.Flags()), flags);
    // The fixture itself logs in over IMAP4 only.
    EXPECT_EQ(server_.Log().find("pop3-login: Info: Login:"), std::string::npos) << server_.Log();
}

// Each source has a server of its own: Dovecot makes every further failed login from the same
// address wait longer, and the second source's answer would come after the script had closed.
struct WrongPasswordCase {
    Source source;
    const char* message;
};

void PrintTo(const WrongPasswordCase& c, std::ostream* out) {
    *out << c.source.name;
}

class NetworkWrongPassword : public Network,
                             public ::testing::WithParamInterface<WrongPasswordCase> {};

TEST_P(NetworkWrongPassword, ShowsTheClientsMessageAndKeepsThePasswordOutOfTheJournal) {
    const auto& c = GetParam();
    ASSERT_TRUE(server_.AddSampleMails(2));
    const std::string wrong = "Wrong-pass-42";
    auto polled = PollOnce(c.source, wrong);
    ASSERT_EQ(polled.run.exitCode, 0) << polled.run.output;
    EXPECT_EQ(MessageTexts(polled.run), std::vector<std::string>{c.message})
        << JournalText(polled.run);
    EXPECT_EQ(JsonField(polled.dump, "MailPresent"), "false");
    EXPECT_TRUE(EventsOf(polled.run, "sound").empty());
    for (const auto& line : polled.run.journal) {
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
        EXPECT_EQ(line.find(StoredPassword(wrong)), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NetworkWrongPassword,
    ::testing::Values(WrongPasswordCase{Pop3, "Invalid POP3 password or mailbox locked"},
                      WrongPasswordCase{Imap4, "Invalid IMAP login or passord"}),
    [](const auto& info) { return std::string(info.param.source.name); });

// A server that behaves as no well-behaved one does, from a script.
std::string ScriptedPorts(std::uint16_t port) {
    std::string p = std::to_string(port);
    return "110=" + p + ",143=" + p;
}

std::vector<std::string> Bytes(const std::string& text) {
    std::vector<std::string> pieces;
    for (char c : text) pieces.emplace_back(1, c);
    return pieces;
}

std::vector<std::string> ScriptedKeys(const Source& source) {
    return {"MessageSource=" + std::to_string(source.messageSource), "MailHost=127.0.0.1",
            "Login=postlet", "Password=" + StoredPassword("Pl-secret-7"), "NetErrors=TRUE"};
}

std::string ScriptedHeader(int i) {
    return "From: Sender " + std::to_string(i) + " <s" + std::to_string(i) +
           "@example.org>\r\nSubject: Split " + std::to_string(i) + "\r\n";
}

// One poll of the program against the scripted peer, with `environment` set for the program and
// `answers` message boxes answered as they come.
Poll PollScripted(peers::ScriptedPeer& peer, std::vector<std::string> keys,
                  const std::map<std::string, std::string>& environment = {}, int answers = 0) {
    Poll poll;
    auto port = peer.Start();
    EXPECT_NE(port, 0);
    if (port == 0) return poll;
    NetProgram program(ScriptedPorts(port));
    for (const auto& [name, value] : environment) program.Environment(name, value);
    program.Config(keys);
    std::vector<std::string> script(static_cast<size_t>(answers), "answer OK");
    for (std::string action :
         {std::string("wait 30"), program.DumpTo("polled.json"), std::string("close")})
        script.push_back(action);
    poll.run = program.Run(script);
    EXPECT_TRUE(peer.WaitDone(std::chrono::milliseconds(5000))) << peer.Received();
    peer.Stop();
    EXPECT_EQ(peer.Failures(), std::vector<std::string>{}) << peer.Received();
    poll.dump = program.Dump("polled.json");
    return poll;
}

// Every byte of each header answer arrives in a read of its own, with a pause after it.
TEST(NetworkScripted, HeaderAnswersSplitAtEveryByteStillGiveTheList) {
    const auto pause = std::chrono::milliseconds(2);
    for (const auto& source : {Pop3, Imap4}) {
        SCOPED_TRACE(source.name);
        peers::ScriptedPeer peer;
        if (source.messageSource == Pop3.messageSource) {
            peer.Send("+OK ready\r\n")
                .ExpectLine("USER postlet")
                .Send("+OK\r\n")
                .ExpectLine("PASS Pl-secret-7")
                .Send("+OK\r\n")
                .ExpectLine("STAT")
                .Send("+OK 2 400\r\n");
            for (int i = 1; i <= 2; ++i)
                peer.ExpectLine("TOP " + std::to_string(i) + " 0")
                    .SendPieces(Bytes("+OK\r\n" + ScriptedHeader(i) + "\r\n.\r\n"), pause);
            peer.ExpectLine("QUIT").Send("+OK bye\r\n").Close();
        } else {
            peer.Send("* OK ready\r\n")
                .ExpectLine(R"-(A0002 LOGIN "postlet" "Pl-secret-7")-")
                .Send("A0002 OK Logged in\r\n")
                .ExpectLine(R"-(A0003 EXAMINE "INBOX")-")
                .Send("* 2 EXISTS\r\n* 0 RECENT\r\nA0003 OK [READ-ONLY] Done\r\n");
            for (int i = 1; i <= 2; ++i) {
                std::string header = ScriptedHeader(i) + "\r\n";
                std::string tag = "A000" + std::to_string(3 + i);
                // The tagged line comes in two pieces, split inside the status word: the
                // client acts on the status as soon as it is whole, so a byte-wise rest would
                // reach a client that has already moved on.
                auto pieces = Bytes("* " + std::to_string(i) + " FETCH (RFC822.HEADER {" +
                                    std::to_string(header.size()) + "}\r\n" + header + ")\r\n");
                pieces.push_back(tag + " O");
                pieces.push_back("K Fetch completed\r\n");
                peer.ExpectLine(tag + " FETCH " + std::to_string(i) + " RFC822.HEADER")
                    .SendPieces(pieces, pause);
            }
            peer.ExpectLine("Z9999 LOGOUT").Send("* BYE\r\nZ9999 OK Logout completed\r\n").Close();
        }
        auto poll = PollScripted(peer, ScriptedKeys(source));
        ExpectListed(poll, std::vector<Entry>{{"Sender 1", "Split 1"}, {"Sender 2", "Split 2"}});
    }
}

// With only unread mail counting, the client asks each message's flags first and fetches the
// header only of a message not flagged seen.
TEST(NetworkScripted, Imap4UnreadOnlyFetchesHeadersOfUnseenMessagesOnly) {
    auto fetched = [](int i, const std::string& tag) {
        std::string header = ScriptedHeader(i) + "\r\n";
        return "* " + std::to_string(i) + " FETCH (RFC822.HEADER {" +
               std::to_string(header.size()) + "}\r\n" + header + ")\r\n" + tag +
               " OK Fetch completed\r\n";
    };
    peers::ScriptedPeer peer;
    peer.Send("* OK ready\r\n")
        .ExpectLine(R"-(A0002 LOGIN "postlet" "Pl-secret-7")-")
        .Send("A0002 OK Logged in\r\n")
        .ExpectLine(R"-(A0003 EXAMINE "INBOX")-")
        .Send("* 3 EXISTS\r\nA0003 OK [READ-ONLY] Done\r\n")
        .ExpectLine("A0004 FETCH 1 FLAGS")
        .Send("* 1 FETCH (FLAGS ())\r\nA0004 OK Fetch completed\r\n")
        .ExpectLine("A0005 FETCH 1 RFC822.HEADER")
        .Send(fetched(1, "A0005"))
        .ExpectLine("A0006 FETCH 2 FLAGS")
        .Send("* 2 FETCH (FLAGS (\\Seen))\r\nA0006 OK Fetch completed\r\n")
        .ExpectLine("A0007 FETCH 3 FLAGS")
        .Send("* 3 FETCH (FLAGS (\\Recent))\r\nA0007 OK Fetch completed\r\n")
        .ExpectLine("A0008 FETCH 3 RFC822.HEADER")
        .Send(fetched(3, "A0008"))
        .ExpectLine("Z9999 LOGOUT")
        .Send("* BYE\r\nZ9999 OK Logout completed\r\n")
        .Close();
    auto keys = ScriptedKeys(Imap4);
    keys.push_back("UnreadOnly=TRUE");
    auto poll = PollScripted(peer, keys);
    ExpectListed(poll, std::vector<Entry>{{"Sender 1", "Split 1"}, {"Sender 3", "Split 3"}});
}

// Runs one poll that ends by a time-out: the box is answered as it opens, and the state is dumped
// `after` seconds later. The one box shows `text`, not before `notBefore` milliseconds; the one
// connection was opened and closed; no mail is present and "Poll now!" is offered again.
void ExpectTimedOut(NetProgram& program, const std::string& text, long notBefore, int after) {
    auto run =
        program.Run({"until messagebox " + text, "answer OK", "wait " + std::to_string(after),
                     program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u) << JournalText(run);
    EXPECT_EQ(JsonField(boxes[0], "text"), text);
    EXPECT_GE(harness_program::Time(boxes[0]), notBefore);
    auto sockets = EventsOf(run, "socket");
    ASSERT_EQ(sockets.size(), 2u) << JournalText(run);
    EXPECT_EQ(JsonField(sockets[0], "action"), "connect");
    EXPECT_EQ(JsonField(sockets[1], "action"), "close");
    std::string dump = program.Dump("polled.json");
    EXPECT_EQ(JsonField(dump, "MailPresent"), "false");
    EXPECT_EQ(JsonField(dump, "PollNowEnabled"), "true");
}

// The server accepts the connection and then falls silent: it never greets, or it greets and
// never reads again, so the client's first command lies unread. Either way the poll ends by the
// time-out and the mail state stays as it was; the peer that still reads sees the closing
// command come all the same.
TEST(NetworkScripted, SilentServerEndsByTheTimeOut) {
    struct Case {
        Source source;
        const char* greeting; // nullptr: none, and the peer keeps reading
        const char* received; // what the peer has read of the client
    };
    const Case cases[] = {
        {Pop3, nullptr, "QUIT\r\n"},
        {Imap4, nullptr, "Z9999 LOGOUT\r\n"},
        {Pop3, "+OK ready\r\n", ""},
        {Imap4, "* OK ready\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source.name) + (c.greeting ? ", greeting" : ", no greeting"));
        peers::ScriptedPeer peer;
        if (c.greeting == nullptr)
            peer.Silence(std::chrono::milliseconds(30000));
        else
            peer.Send(c.greeting).StopReading();
        auto port = peer.Start();
        ASSERT_NE(port, 0);
        NetProgram program(ScriptedPorts(port));
        program.Config(ScriptedKeys(c.source));
        // Not before the 32nd one-second tick without activity, and dumped before the next poll,
        // due a minute after the first began.
        ExpectTimedOut(program, "Time out on POP3/IMAP server", 32000, 20);
        peer.Stop();
        EXPECT_EQ(peer.Received(), c.received);
    }
}

// A connect that the server never answers (its queue of connections is full, so the request is
// dropped) ends by the connect time-out, not before the 62nd tick, and the poll can be started
// again; so too when the tick count wraps to 0 while the connect waits, 49.7 days after start.
TEST(NetworkScripted, ConnectNeverAnsweredEndsByTheTimeOut) {
    for (long start : {0L, (1L << 32) - 30000}) {
        SCOPED_TRACE(start);
        peers::UnansweredListener listener;
        ASSERT_NE(listener.port(), 0);
        NetProgram program(ScriptedPorts(listener.port()));
        program.Environment("POSTLET_CLOCK_START", std::to_string(start));
        auto keys = ScriptedKeys(Pop3);
        keys.push_back("PollInterval=120"); // no second poll before the dump
        program.Config(keys);
        ExpectTimedOut(program, "Time out connecting to POP3/IMAP server", start + 62000, 5);
    }
}

// A malformed "EXISTS" answer with no digits in front of the word counts as an empty mailbox:
// the client logs out at once and the poll reports no mail, without a message.
TEST(NetworkScripted, Imap4ExistsAnswerWithoutACountIsAnEmptyMailbox) {
    peers::ScriptedPeer peer;
    peer.Send("* OK ready\r\n")
        .ExpectLine(R"-(A0002 LOGIN "postlet" "Pl-secret-7")-")
        .Send("A0002 OK Logged in\r\n")
        .ExpectLine(R"-(A0003 EXAMINE "INBOX")-")
        .Send("* FLAGS (\\Seen)\r\n* many EXISTS\r\nA0003 OK [READ-ONLY] Done\r\n")
        .ExpectLine("Z9999 LOGOUT")
        .Send("* BYE\r\nZ9999 OK Logout completed\r\n")
        .Close();
    auto poll = PollScripted(peer, ScriptedKeys(Imap4));
    ASSERT_EQ(poll.run.exitCode, 0) << poll.run.output;
    EXPECT_EQ(MessageTexts(poll.run), std::vector<std::string>{}) << JournalText(poll.run);
    EXPECT_EQ(peer.Lines().back(), "Z9999 LOGOUT");
    ExpectNoMail(poll);
}

// The login dialogue of the POP3 client up to "STAT", answered with `stat`.
peers::ScriptedPeer& Pop3LoggedIn(peers::ScriptedPeer& peer, const std::string& stat) {
    return peer.Send("+OK ready\r\n")
        .ExpectLine("USER postlet")
        .Send("+OK\r\n")
        .ExpectLine("PASS Pl-secret-7")
        .Send("+OK\r\n")
        .ExpectLine("STAT")
        .Send(stat);
}

// A POP3 server that holds its answer to the first "TOP" back for `silence`, then sends the
// header and takes the closing command; any other line from the client is a failure.
void SlowToAnswerTop(peers::ScriptedPeer& peer, const std::string& stat,
                     std::chrono::milliseconds silence) {
    Pop3LoggedIn(peer, stat)
        .ExpectLine("TOP 1 0")
        .Silence(silence)
        .Send("+OK\r\n" + ScriptedHeader(1) + "\r\n.\r\n")
        .ExpectLine("QUIT")
        .Send("+OK bye\r\n")
        .Close();
}

// A header whose sender and subject come after `filler` bytes of other lines, or before them.
std::string PaddedHeader(const std::string& sender, const std::string& subject, size_t filler,
                         bool namesFirst) {
    std::string names = "From: " + sender + " <x@example.org>\r\nSubject: " + subject + "\r\n";
    std::string padding;
    for (int n = 0; padding.size() < filler; ++n)
        padding += "X-Filler-" + std::to_string(n) + ": " + std::string(60, 'f') + "\r\n";
    return namesFirst ? names + padding : padding + names;
}

// A header of about 10 000 bytes arrives in several reads: the block grows twice and still holds
// the sender and subject at its end, and the next message is collected as usual.
TEST(NetworkScripted, Pop3HeaderOfTenThousandBytesStillGivesSenderAndSubject) {
    std::string big = PaddedHeader("Long Sender", "Long header", 10000, false);
    ASSERT_GT(big.size(), 8192u);
    peers::ScriptedPeer peer;
    Pop3LoggedIn(peer, "+OK 2 12000\r\n")
        .ExpectLine("TOP 1 0")
        .Send("+OK\r\n" + big + "\r\n.\r\n")
        .ExpectLine("TOP 2 0")
        .Send("+OK\r\n" + ScriptedHeader(2) + "\r\n.\r\n")
        .ExpectLine("QUIT")
        .Send("+OK bye\r\n")
        .Close();
    auto poll = PollScripted(peer, ScriptedKeys(Pop3));
    ExpectListed(poll, std::vector<Entry>{{"Long Sender", "Long header"}, {"Sender 2", "Split 2"}});
}

// The block stops growing at 64 KB: a longer header keeps its first 64 KB and the rest of it is
// dropped, so names at its start are found and names beyond the cut are not. The answer's end is
// still recognised, and the next message is collected as usual.
TEST(NetworkScripted, Pop3HeaderBeyondSixtyFourKilobytesKeepsOnlyItsStart) {
    peers::ScriptedPeer peer;
    Pop3LoggedIn(peer, "+OK 3 150000\r\n")
        .ExpectLine("TOP 1 0")
        .Send("+OK\r\n" + PaddedHeader("Early Sender", "Early names", 70000, true) + "\r\n.\r\n")
        .ExpectLine("TOP 2 0")
        .Send("+OK\r\n" + PaddedHeader("Late Sender", "Late names", 70000, false) + "\r\n.\r\n")
        .ExpectLine("TOP 3 0")
        .Send("+OK\r\n" + ScriptedHeader(3) + "\r\n.\r\n")
        .ExpectLine("QUIT")
        .Send("+OK bye\r\n")
        .Close();
    auto poll = PollScripted(peer, ScriptedKeys(Pop3));
    ExpectListed(
        poll,
        {{"Early Sender", "Early names"}, {"<no from>", "<no subject>"}, {"Sender 3", "Split 3"}});
}

// "+OK x y" is a positive answer whose count has no digits: the mailbox is taken as empty, the
// client quits at once, and the poll reports no mail without a message.
TEST(NetworkScripted, Pop3StatAnswerWithoutACountIsAnEmptyMailbox) {
    peers::ScriptedPeer peer;
    Pop3LoggedIn(peer, "+OK x y\r\n").ExpectLine("QUIT").Send("+OK bye\r\n").Close();
    auto poll = PollScripted(peer, ScriptedKeys(Pop3));
    ASSERT_EQ(poll.run.exitCode, 0) << poll.run.output;
    EXPECT_EQ(MessageTexts(poll.run), std::vector<std::string>{}) << JournalText(poll.run);
    EXPECT_EQ(peer.Lines(),
              (std::vector<std::string>{"USER postlet", "PASS Pl-secret-7", "STAT", "QUIT"}));
    ExpectNoMail(poll);
}

// A close that comes while the server is slow to answer waits behind the PollWait dialog; at the
// next read the client quits at once instead of asking for the next header, and the program ends
// once the poll has.
TEST(NetworkScripted, CloseDuringAPollQuitsAtTheNextRead) {
    peers::ScriptedPeer peer;
    SlowToAnswerTop(peer, "+OK 2 400\r\n", std::chrono::milliseconds(4000));
    auto port = peer.Start();
    ASSERT_NE(port, 0);
    NetProgram program(ScriptedPorts(port));
    program.Config(ScriptedKeys(Pop3));
    // While a connection is open, each second of the virtual clock takes a fifth of a real one:
    // the close comes well after the login and well before the server answers "TOP".
    auto run =
        program.Run({"until socket connect", "wait 2", "close", program.DumpTo("waiting.json")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(peer.WaitDone(std::chrono::milliseconds(5000))) << peer.Received();
    peer.Stop();
    EXPECT_EQ(peer.Failures(), std::vector<std::string>{}) << peer.Received();
    EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"USER postlet", "PASS Pl-secret-7", "STAT",
                                                      "TOP 1 0", "QUIT"}));
    std::string dump = program.Dump("waiting.json");
    EXPECT_EQ(JsonField(dump, "PollWaitOpen"), "true");
    EXPECT_EQ(JsonField(dump, "DeferredRequest"), "4");
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{}) << JournalText(run);
    EXPECT_TRUE(EventsOf(run, "sound").empty()) << "the poll reported no messages";
    auto sockets = EventsOf(run, "socket");
    auto exits = EventsOf(run, "exit");
    ASSERT_EQ(sockets.size(), 2u);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_LE(harness_program::Time(sockets[1]), harness_program::Time(exits[0]));
}

// Setup and About asked for while the server is slow to answer wait behind the PollWait dialog
// and open by themselves on the first tick after the poll has ended.
TEST(NetworkScripted, SetupAndAboutDuringAPollOpenAfterIt) {
    struct Case {
        int command;
        const char* caption;
        const char* deferred;
    };
    for (const Case& c : {Case{2, "Postlet Setup", "2"}, Case{3, "About Postlet ", "1"}}) {
        SCOPED_TRACE(c.caption);
        peers::ScriptedPeer peer;
        SlowToAnswerTop(peer, "+OK 1 200\r\n", std::chrono::milliseconds(2000));
        auto port = peer.Start();
        ASSERT_NE(port, 0);
        NetProgram program(ScriptedPorts(port));
        program.Config(ScriptedKeys(Pop3));
        auto run = program.Run({"until socket connect", "wait 2",
                                "syscommand " + std::to_string(c.command),
                                program.DumpTo("waiting.json"), "until socket close", "wait 2",
                                program.DumpTo("open.json"), "control 2 click", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(peer.WaitDone(std::chrono::milliseconds(5000))) << peer.Received();
        peer.Stop();
        std::string waiting = program.Dump("waiting.json");
        EXPECT_EQ(JsonField(waiting, "PollWaitOpen"), "true");
        EXPECT_EQ(JsonField(waiting, "DeferredRequest"), c.deferred);
        EXPECT_EQ(JsonField(waiting, "DialogOpen"), "false");
        std::string open = program.Dump("open.json");
        EXPECT_EQ(JsonField(open, "PollWaitOpen"), "false");
        EXPECT_EQ(JsonField(open, "DialogOpen"), "true");
        EXPECT_EQ(JsonField(open, "caption"), c.caption);
        EXPECT_EQ(JsonField(open, "count"), "1");
    }
}

// The server closes the connection in order part-way through the dialogue: the poll ends with no
// result and no message, wherever the close comes.
TEST(NetworkScripted, Pop3CloseInTheMiddleOfTheDialogueEndsThePollSilently) {
    struct Case {
        const char* name;
        std::function<void(peers::ScriptedPeer&)> script;
    };
    std::vector<Case> cases = {
        {"after PASS",
         [](peers::ScriptedPeer& peer) {
             peer.Send("+OK ready\r\n")
                 .ExpectLine("USER postlet")
                 .Send("+OK\r\n")
                 .ExpectLine("PASS Pl-secret-7")
                 .Close();
         }},
        {"inside a TOP answer",
         [](peers::ScriptedPeer& peer) {
             Pop3LoggedIn(peer, "+OK 2 400\r\n")
                 .ExpectLine("TOP 1 0")
                 .Send("+OK\r\n" + ScriptedHeader(1))
                 .Close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::ScriptedPeer peer;
        c.script(peer);
        auto poll = PollScripted(peer, ScriptedKeys(Pop3));
        ASSERT_EQ(poll.run.exitCode, 0) << poll.run.output;
        EXPECT_EQ(MessageTexts(poll.run), std::vector<std::string>{}) << JournalText(poll.run);
        ExpectNoMail(poll);
    }
}

// A reset part-way through a "TOP" answer ends the poll with no result. The reset arrives as a
// close event with an error, whose handling first sends the closing command: that send fails on
// the reset connection, so two errors are shown, the write's first. Neither is shown while
// network errors are to be kept quiet.
TEST(NetworkScripted, Pop3ResetInsideATopAnswerEndsThePoll) {
    for (bool netErrors : {true, false}) {
        SCOPED_TRACE(netErrors ? "NetErrors on" : "NetErrors off");
        peers::ScriptedPeer peer;
        Pop3LoggedIn(peer, "+OK 2 400\r\n")
            .ExpectLine("TOP 1 0")
            .Send("+OK\r\n" + ScriptedHeader(1))
            .Silence(std::chrono::milliseconds(300))
            .Reset();
        auto keys = ScriptedKeys(Pop3);
        if (!netErrors) keys.back() = "NetErrors=FALSE";
        auto poll = PollScripted(peer, keys);
        ASSERT_EQ(poll.run.exitCode, 0) << poll.run.output;
        auto texts = MessageTexts(poll.run);
        if (netErrors)
            EXPECT_EQ(texts, (std::vector<std::string>{"Socket write error", "WinSock error"}))
                << JournalText(poll.run);
        else
            EXPECT_EQ(texts, std::vector<std::string>{}) << JournalText(poll.run);
        ExpectNoMail(poll);
    }
}

// A stored password or a login from an environment variable that holds a line break would hand
// the rest of it to the server as commands of their own, deleting or flagging mail: the client
// sends nothing of either after the greeting but its closing command, and says why.
TEST(NetworkScripted, LineBreakInTheLoginOrPasswordReachesTheServerAsNothing) {
    struct Case {
        const char* name;
        Source source;
        const char* login;    // the login's value in the environment; null: "postlet" stored
        const char* password; // plain text, stored in the program's form
        const char* greeting;
        const char* closing;
    };
    const Case cases[] = {
        {"POP3 password", Pop3, nullptr, "Pl-secret-7\r\nDELE 1", "+OK ready\r\n", "QUIT"},
        {"POP3 login", Pop3, "postlet\r\nDELE 1", "Pl-secret-7", "+OK ready\r\n", "QUIT"},
        {"IMAP4 password", Imap4, nullptr, "Pl-secret-7\r\nA0003 STORE 1 +FLAGS (\\Deleted)",
         "* OK ready\r\n", "Z9999 LOGOUT"},
        {"IMAP4 login", Imap4, "postlet\nA0003 STORE 1 +FLAGS (\\Deleted)", "Pl-secret-7",
         "* OK ready\r\n", "Z9999 LOGOUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::ScriptedPeer peer;
        peer.Send(c.greeting).ExpectLine(c.closing).Send("+OK\r\n* BYE\r\nZ9999 OK\r\n").Close();
        auto keys = ScriptedKeys(c.source);
        keys[3] = "Password=" + StoredPassword(c.password);
        std::map<std::string, std::string> environment;
        if (c.login != nullptr) {
            keys[2] = "Login=$MAIL_LOGIN$";
            environment["MAIL_LOGIN"] = c.login;
        }
        auto poll = PollScripted(peer, keys, environment, 1);
        ASSERT_EQ(poll.run.exitCode, 0) << poll.run.output;
        EXPECT_EQ(peer.Received(), std::string(c.closing) + "\r\n");
        EXPECT_EQ(MessageTexts(poll.run),
                  std::vector<std::string>{"Invalid character in login, password or mailbox"})
            << JournalText(poll.run);
        ExpectNoMail(poll);
        EXPECT_EQ(JsonField(poll.dump, "PollNowEnabled"), "true");
    }
}

// Without a WINSOCK.DLL to load, each poll says so and gives up; the library is not taken as
// bound, so the next poll tries again and says so again.
TEST(NetworkLibrary, MissingWinsockLibraryIsReportedAtEveryPoll) {
    NetProgram program("");
    ASSERT_TRUE(program.WithoutWinsockLibrary());
    program.Config(ScriptedKeys(Pop3));
    auto run = program.Run({"answer OK", "answer OK", "wait 2", "syscommand 1", "answer OK",
                            "answer OK", "wait 2", program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> once = {"Unable to load WINSOCK.DLL",
                                           "Error or timeout initializing WinSock"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(MessageTexts(run), twice) << JournalText(run);
    std::string dump = program.Dump("polled.json");
    EXPECT_EQ(JsonField(dump, "PollNowEnabled"), "true");
    EXPECT_EQ(JsonField(dump, "MailPresent"), "false");
}

// A Dovecot that takes logins over TLS only (loopback aside), with a certificate of `kind` from the
// tests' own authority, which is the one trust store the program is given.
class NetworkTls : public Network {
  protected:
    void SetUp() override {
        if (!DovecotInstalled())
            GTEST_SKIP() << "dovecot is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(certificates_.Make(certificateDir_.path())) << certificates_.error();
        server_.UseTls(certificates_.Certificate(kind_), certificates_.Key(kind_));
        environment_["SSL_CERT_FILE"] = certificates_.Authority().string();
        environment_["SSL_CERT_DIR"] = certificateDir_.path().string();
        Network::SetUp();
    }

    // The logins Dovecot has taken over a TLS session, as far as its log has them yet.
    int TlsLogins() const { return server_.LogLines({"Login: user=<", ", TLS, "}); }

    peers::CertificateKind kind_ = peers::CertificateKind::Good;
    testing_support::TempDir certificateDir_;
    peers::TestCertificates certificates_;
};

// Over TLS from the first byte and over STARTTLS, with the host given by address and by name,
// both clients list what they list in the clear, and every secured poll is a TLS login.
TEST_F(NetworkTls, ListsTheSameMessagesAsPlain) {
    ASSERT_TRUE(server_.AddSampleMails(5));
    struct Case {
        const char* security;
        const char* host;
        int tlsLogins;
    };
    const Case cases[] = {{"0", "127.0.0.1", 0},
                          {"1", "127.0.0.1", 1},
                          {"2", "127.0.0.1", 1},
                          {"1", "localhost", 1},
                          {"2", "localhost", 1}};
    for (const auto& source : {Pop3, Imap4}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(source.name) + " Security=" + c.security + " " + c.host);
            int logins = server_.LogLines({"Login: user=<"});
            int before = TlsLogins();
            ExpectListed(PollOnce(source, server_.password(),
                                  {std::string("Security=") + c.security,
                                   std::string("MailHost=") + c.host}),
                         FiveSamples);
            // The poll's one login, secured or not, is in the log before it is looked at.
            EXPECT_EQ(server_.AwaitLogLines({"Login: user=<"}, logins + 1), logins + 1)
                << server_.Log();
            EXPECT_EQ(TlsLogins() - before, c.tlsLogins) << server_.Log();
        }
    }
    EXPECT_EQ(server_.MessageCount(), 5);
}

// A header of 30 000 bytes comes in TLS records larger than the socket buffer, so each read
// leaves decrypted bytes behind that no socket event announces; the list is whole all the same.
TEST_F(NetworkTls, HeaderLongerThanTheSocketBufferComesThroughWhole) {
    ASSERT_TRUE(server_.AddSampleMails(1));
    std::string big = PaddedHeader("Long Sender", "Long header", 30000, false);
    ASSERT_TRUE(server_.AddMessage("Received: from relay; Tue, 15 Dec 2026 10:00:00 +0000\r\n" +
                                   big + "\r\nBody.\r\n"));
    ASSERT_TRUE(server_.AddSampleMails(1));
    for (const auto& source : {Pop3, Imap4}) {
        for (const char* security : {"1", "2"}) {
            SCOPED_TRACE(std::string(source.name) + " Security=" + security);
            ExpectListed(
                PollOnce(source, server_.password(), {std::string("Security=") + security}),
                {FiveSamples[0], {"Long Sender", "Long header"}, FiveSamples[1]});
        }
    }
}

// The program keeps its TLS client context from one poll to the next, and still a trust store
// changed in between counts at the next poll: the server's authority taken out of SSL_CERT_FILE
// makes that poll fail as untrusted before any login, put back makes the one after list the mail.
TEST_F(NetworkTls, AnAuthorityRemovedOrAddedBetweenPollsCountsAtTheNextPoll) {
    ASSERT_TRUE(server_.AddSampleMails(5));
    testing_support::TempDir otherDir;
    peers::TestCertificates other;
    ASSERT_TRUE(other.Make(otherDir.path())) << other.error();
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string ours = read(certificates_.Authority());
    const std::string others = read(other.Authority());
    const auto store = certificateDir_.path() / "store.pem";
    auto rewrite = [&](const std::string& text) {
        std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
    };
    rewrite(ours);
    NetProgram program(server_.WinsockPorts());
    for (const auto& [name, value] : environment_) program.Environment(name, value);
    program.Environment("SSL_CERT_FILE", store.string());
    program.Config(Keys(Pop3, server_.password(), {"Security=2", "PollInterval=60"}));
    auto run = harness_program::RunChangingBetweenPolls(
        program,
        {"until socket close", program.DumpTo("trusted.json"), "wait 1", "syscommand 1",
         "until messagebox Certificate", "answer OK", "wait 1", program.DumpTo("removed.json"),
         "wait 1", "syscommand 1", "until socket close", program.DumpTo("added.json"), "close"},
        {{"trusted.json", [&] { rewrite(others); }},
         {"removed.json", [&] { rewrite(others + ours); }}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{"Certificate not trusted"})
        << JournalText(run);
    EXPECT_EQ(Sorted(Entries(program.Dump("trusted.json"))), Sorted(FiveSamples));
    EXPECT_EQ(Sorted(Entries(program.Dump("added.json"))), Sorted(FiveSamples));
    // Two TLS logins, and the refused poll reached the server only as the client's alert.
    EXPECT_EQ(server_.AwaitLogLines({"Login: user=<", ", TLS, "}, 2), 2) << server_.Log();
    EXPECT_EQ(server_.AwaitLogLines({"SSL_accept() failed", "alert"}, 1), 1) << server_.Log();
}

// SSL/TLS chosen in the Login dialog restarts the network source as a changed login does: the
// list is emptied at once, and the next poll is a TLS login that lists the mailbox again.
TEST_F(NetworkTls, SecurityChosenInTheLoginDialogServesTheNextPoll) {
    ASSERT_TRUE(server_.AddSampleMails(5));
    NetProgram program(server_.WinsockPorts());
    for (const auto& [name, value] : environment_) program.Environment(name, value);
    program.Config(Keys(Pop3, server_.password()));
    auto run = program.Run({"wait 5", program.DumpTo("plain.json"), "syscommand 2",
                            "control 147 click", "control 110 select 2", "control 1 click",
                            "control 1 click", program.DumpTo("applied.json"), "wait 70",
                            program.DumpTo("secured.json"), "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The question at the end is the only box: no poll failed.
    EXPECT_EQ(MessageTexts(run), std::vector<std::string>{"Setup has changed.\n\nSave setup?    "})
        << JournalText(run);
    EXPECT_EQ(Sorted(Entries(program.Dump("plain.json"))), Sorted(FiveSamples));
    std::string applied = program.Dump("applied.json");
    EXPECT_EQ(JsonField(applied, "Security"), "2");
    EXPECT_EQ(JsonField(applied, "count"), "0");
    EXPECT_EQ(Sorted(Entries(program.Dump("secured.json"))), Sorted(FiveSamples));
    // The poll at start logged in in the clear (loopback counts as secured to Dovecot), every
    // poll after the change over TLS.
    EXPECT_GE(server_.AwaitLogLines({"Login: user=<", ", TLS, "}, 1), 1) << server_.Log();
    EXPECT_EQ(server_.LogLines({"Login: user=<", ", secured, "}), 1) << server_.Log();
}

struct RefusedCertificateCase {
    peers::CertificateKind kind;
    const char* name;
    const char* message;
};

void PrintTo(const RefusedCertificateCase& c, std::ostream* out) {
    *out << c.name;
}

class NetworkRefusedCertificate : public NetworkTls,
                                  public ::testing::WithParamInterface<RefusedCertificateCase> {
  protected:
    void SetUp() override {
        kind_ = GetParam().kind;
        NetworkTls::SetUp();
    }
};

// A certificate that fails its checks ends the poll with its own message, over both clients and
// both ways of securing, before the server has seen any login.
TEST_P(NetworkRefusedCertificate, EndsThePollBeforeAnyLogin) {
    ASSERT_TRUE(server_.AddSampleMails(2));
    for (const auto& source : {Pop3, Imap4}) {
        for (const char* security : {"1", "2"}) {
            SCOPED_TRACE(std::string(source.name) + " Security=" + security);
            auto polled =
                PollOnce(source, server_.password(), {std::string("Security=") + security}, 1);
            ASSERT_EQ(polled.run.exitCode, 0) << polled.run.output;
            EXPECT_EQ(MessageTexts(polled.run), std::vector<std::string>{GetParam().message})
                << JournalText(polled.run);
            ExpectNoMail(polled);
            EXPECT_EQ(JsonField(polled.dump, "PollNowEnabled"), "true");
        }
    }
    // Each refusal reached the server as the client's alert in the handshake; once the log has
    // all four, it has whatever else those sessions did.
    EXPECT_EQ(server_.AwaitLogLines({"SSL_accept() failed", "alert"}, 4), 4) << server_.Log();
    std::string log = server_.Log();
    EXPECT_EQ(log.find("Login:"), std::string::npos) << log;
    EXPECT_EQ(log.find("auth failed"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, NetworkRefusedCertificate,
    ::testing::Values(RefusedCertificateCase{peers::CertificateKind::Untrusted, "Untrusted",
                                             "Certificate not trusted"},
                      RefusedCertificateCase{peers::CertificateKind::WrongHost, "WrongHost",
                                             "Certificate does not match host"},
                      RefusedCertificateCase{peers::CertificateKind::Expired, "Expired",
                                             "Certificate expired"}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that does not offer STARTTLS: the poll ends with the message, the closing command is
// all that follows, and neither the login nor the password is ever sent. IMAP4 takes the
// capabilities from the greeting, or asks for them when the greeting has none.
TEST(NetworkScripted, ServerWithoutStartTlsNeverSeesTheLogin) {
    struct Case {
        const char* name;
        Source source;
        std::function<void(peers::ScriptedPeer&)> script;
    };
    const Case cases[] = {
        {"POP3 refusing STLS", Pop3,
         [](peers::ScriptedPeer& peer) {
             peer.Send("+OK ready\r\n")
                 .ExpectLine("STLS")
                 .Send("-ERR unknown command\r\n")
                 .ExpectLine("QUIT");
         }},
        {"IMAP4 greeting without it", Imap4,
         [](peers::ScriptedPeer& peer) {
             peer.Send("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n")
                 .ExpectLine("Z9999 LOGOUT");
         }},
        {"IMAP4 capabilities without it", Imap4,
         [](peers::ScriptedPeer& peer) {
             peer.Send("* OK ready\r\n")
                 .ExpectLine("A0002 CAPABILITY")
                 .Send("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nA0002 OK done\r\n")
                 .ExpectLine("Z9999 LOGOUT");
         }},
        {"IMAP4 refusing STARTTLS", Imap4,
         [](peers::ScriptedPeer& peer) {
             peer.Send("* OK [CAPABILITY IMAP4rev1 STARTTLS] ready\r\n")
                 .ExpectLine("A0002 STARTTLS")
                 .Send("A0002 NO not now\r\n")
                 .ExpectLine("Z9999 LOGOUT");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::ScriptedPeer peer;
        c.script(peer);
        auto keys = ScriptedKeys(c.source);
        keys.push_back("Security=1");
        auto polled = PollScripted(peer, keys, {}, 1);
        ASSERT_EQ(polled.run.exitCode, 0) << polled.run.output;
        EXPECT_EQ(MessageTexts(polled.run),
                  std::vector<std::string>{"Server does not offer STARTTLS"})
            << JournalText(polled.run);
        EXPECT_EQ(polled.run.output.find("Pl-secret-7"), std::string::npos);
        EXPECT_EQ(peer.Received().find("postlet"), std::string::npos) << peer.Received();
        EXPECT_EQ(peer.Received().find("Pl-secret-7"), std::string::npos) << peer.Received();
        EXPECT_EQ(JsonField(polled.dump, "PollNowEnabled"), "true");
    }
}

// A handshake that never finishes ends by the time-outs as a silent server does: a server that
// accepts a connection secured from its first byte and never answers the client's hello (the
// port given with the host), and one that agrees to STLS and then falls silent. The client's
// hello is all the server gets; no command in the clear follows it.
TEST(NetworkScripted, HandshakeThatNeverFinishesEndsByTheTimeOut) {
    struct Case {
        const char* name;
        const char* security;
        const char* timeOut;
        long notBefore;
    };
    const Case cases[] = {
        {"TLS from the first byte", "2", "Time out connecting to POP3/IMAP server", 62000},
        {"STARTTLS", "1", "Time out on POP3/IMAP server", 32000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::ScriptedPeer peer;
        if (std::string(c.security) == "1")
            peer.Send("+OK ready\r\n").ExpectLine("STLS").Send("+OK begin TLS\r\n");
        peer.Silence(std::chrono::milliseconds(90000));
        auto port = peer.Start();
        ASSERT_NE(port, 0);
        NetProgram program(ScriptedPorts(port));
        auto keys = ScriptedKeys(Pop3);
        keys.push_back(std::string("Security=") + c.security);
        keys[1] = "MailHost=127.0.0.1:" + std::to_string(port);
        keys.push_back("PollInterval=120");
        program.Config(keys);
        ExpectTimedOut(program, c.timeOut, c.notBefore, 5);
        peer.Stop();
        std::string received = peer.Received();
        // A TLS record of the handshake begins with 22 and version 3.x.
        std::string hello = std::string(c.security) == "1" ? received.substr(6) : received;
        ASSERT_GE(hello.size(), 3u) << received;
        EXPECT_EQ(hello[0], '\x16');
        EXPECT_EQ(hello[1], '\x03');
        EXPECT_EQ(received.find("USER"), std::string::npos);
        EXPECT_EQ(received.find("QUIT"), std::string::npos);
    }
}

// A port given with the host is the one connected to; one that names no port ends the poll with
// its message before any connection. A refused connection is one message, and the connect
// time-out, still ticking while that box is open, adds no second one.
TEST(NetworkScripted, PortAfterTheHostIsConnectedToOrRefused) {
    struct Case {
        std::string host;
        const char* message;
        size_t sockets;
    };
    const Case cases[] = {
        {"127.0.0.1:", "Invalid port in mail host", 0},
        {"127.0.0.1:0", "Invalid port in mail host", 0},
        {"127.0.0.1:65536", "Invalid port in mail host", 0},
        {"127.0.0.1:11O", "Invalid port in mail host", 0},
        {"127.0.0.1:1", "WinSock error", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        NetProgram program("");
        auto keys = ScriptedKeys(Pop3);
        keys[1] = "MailHost=" + c.host;
        keys.push_back("PollInterval=120");
        program.Config(keys);
        // The box stays open past the connect time-out before it is answered.
        auto run = program.Run({"until messagebox", "wait 70", "answer OK", "wait 5",
                                program.DumpTo("polled.json"), "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(MessageTexts(run), std::vector<std::string>{c.message}) << JournalText(run);
        auto sockets = EventsOf(run, "socket");
        ASSERT_EQ(sockets.size(), c.sockets) << JournalText(run);
        // Nothing listens on port 1 of the loopback, so the connect is refused.
        if (c.sockets > 0) {
            EXPECT_EQ(JsonField(sockets[0], "port"), "1");
        }
        EXPECT_EQ(JsonField(program.Dump("polled.json"), "PollNowEnabled"), "true");
    }
}

} // namespace
