// The Dovecot fixture against the real server: it starts and stops, and a POP3 or IMAP4 client
// sees the messages it put in, with their headers, flags and counts, as the mail clients will.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "peers/dovecot.h"

namespace {

using namespace std::chrono_literals;
using peers::DovecotServer;
using peers::ImapCommand;
using peers::LineClient;
using peers::ReadStatus;

// A failed read is reported but does not end the test: the line comes back empty, so a caller's
// `substr(0, 3)` yields an empty string and its comparison fails as well.
std::string Line(LineClient& client) {
    std::string line;
    EXPECT_EQ(client.ReadLine(line, 10s), ReadStatus::Data);
    return line;
}

// Takes exactly one line of the answer. A command with a longer answer would leave the rest
// buffered and hand it to the next call, which is why TOP on an existing message goes through
// Top() and IMAP4 commands through ImapCommand().
std::string Command(LineClient& client, const std::string& command) {
    EXPECT_TRUE(client.Send(command + "\r\n"));
    return Line(client);
}

// Logs in over POP3 and answers the STAT reply.
std::string Pop3Login(LineClient& client, const DovecotServer& server,
                      const std::string& password) {
    // The greeting has to be read before USER is sent. Otherwise it would be taken for the answer
    // to USER, and each later answer would be off by one.
    EXPECT_TRUE(client.Connect(server.pop3Port()));
    EXPECT_EQ(Line(client).substr(0, 3), "+OK");
    EXPECT_EQ(Command(client, "USER " + server.user()).substr(0, 3), "+OK");
    // What comes back is the answer to PASS, not judged here, so the same helper serves tests that
    // want "+OK" and the one that wants "-ERR".
    return Command(client, "PASS " + password);
}

// The answer to "TOP n 0": status line, header and terminating dot line.
std::string Top(LineClient& client, int message) {
    std::string answer;
    EXPECT_TRUE(client.Send("TOP " + std::to_string(message) + " 0\r\n"));
    // Only for messages that exist: an "-ERR" answer is a single line without the closing dot
    // line, so this would wait the full 10 seconds and then fail.
    EXPECT_EQ(client.ReadUntil("\r\n.\r\n", answer, 10s), ReadStatus::Data);
    return answer;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own server and
// mailbox and the order of the tests does not matter.
class DovecotTest : public ::testing::Test {
  protected:
    // Returns void because the ASSERT_ macros need it. A failed ASSERT leaves this helper only;
    // the test body that called it carries on.
    void StartWith(int messages) {
        ASSERT_TRUE(server.AddSampleMails(messages));
        ASSERT_TRUE(server.Start()) << server.error();
    }
    // Not started by the fixture, so a test can set a password or add messages first and call
    // StartWith() afterwards.
    DovecotServer server;
};

TEST_F(DovecotTest, StartsOnFreePortsAndStops) {
    StartWith(0);
    EXPECT_NE(server.pop3Port(), server.imapPort());
    // Pairs the standard port with the real one: if the server listened on 40110 and 40143, the
    // text would be "110=40110,143=40143", in that order and without blanks.
    EXPECT_EQ(server.WinsockPorts(), "110=" + std::to_string(server.pop3Port()) +
                                         ",143=" + std::to_string(server.imapPort()));
    LineClient pop3, imap;
    ASSERT_TRUE(pop3.Connect(server.pop3Port()));
    EXPECT_EQ(Line(pop3).substr(0, 3), "+OK");
    ASSERT_TRUE(imap.Connect(server.imapPort()));
    EXPECT_EQ(Line(imap).substr(0, 4), "* OK");
    pop3.Close();
    imap.Close();

    // Taken while the server runs, because the check after Stop() needs the number of the process
    // that was stopped.
    pid_t pid = server.pid();
    server.Stop();
    EXPECT_FALSE(server.running());
    // Signal 0 delivers nothing and only asks whether the process exists. A child that has ended
    // but was not waited for still counts as existing, so this also shows that Stop() collected
    // it.
    EXPECT_NE(::kill(pid, 0), 0) << "the server process is still there";
    LineClient late;
    EXPECT_FALSE(late.Connect(server.pop3Port()));
    EXPECT_FALSE(late.Connect(server.imapPort()));
}

TEST_F(DovecotTest, Pop3DialogueSeesTheMessagesAndTheirHeaders) {
    StartWith(5);
    LineClient client;
    EXPECT_EQ(Pop3Login(client, server, server.password()).substr(0, 3), "+OK");
    std::string stat = Command(client, "STAT");
    // The blank after the 5 is part of the check: without it a count of 50 would pass too. The
    // total size that follows is left open.
    EXPECT_EQ(stat.substr(0, 6), "+OK 5 ") << stat;
    for (int message = 1; message <= 5; ++message) {
        // Sample mails are numbered from 1, as POP3 numbers its messages, so message n on the
        // server must match MakeSampleMail(n).
        peers::SampleMail sample = peers::MakeSampleMail(message);
        std::string header = Top(client, message);
        EXPECT_EQ(header.substr(0, 3), "+OK");
        // The line breaks on both sides make this match a whole header line, not a piece of a
        // longer one.
        EXPECT_NE(header.find("\r\nSubject: " + sample.subject + "\r\n"), std::string::npos)
            << header;
        EXPECT_NE(header.find("\r\nFrom: " + sample.from + "\r\n"), std::string::npos);
        // The text is looked for behind a tab, as it stands on the continuation line of a folded
        // header field.
        EXPECT_NE(header.find("\t" + sample.received + "\r\n"), std::string::npos);
        EXPECT_EQ(header.find("sample message"), std::string::npos) << "TOP n 0 sent the body";
    }
    // One past the last of the five messages. Command() is enough here because an error answer has
    // no dot line.
    EXPECT_EQ(Command(client, "TOP 6 0").substr(0, 4), "-ERR");
    EXPECT_EQ(Command(client, "QUIT").substr(0, 3), "+OK");

    // Reading headers changed nothing.
    EXPECT_EQ(server.MessageCount(), 5);
    // Checked after QUIT has ended the session, so a flag written at its end would show up too.
    for (const std::string& flags : server.Flags())
        EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << flags;
}

TEST_F(DovecotTest, ImapDialogueSeesTheMessagesAndChangesNothing) {
    StartWith(3);
    // The flags are kept so that the whole list can be compared at the end, which catches any
    // changed flag and not just \Seen.
    std::vector<std::string> before = server.Flags();
    ASSERT_EQ(before.size(), 3u);

    LineClient client;
    ASSERT_TRUE(client.Connect(server.imapPort()));
    EXPECT_EQ(Line(client).substr(0, 2), "* ");
    EXPECT_EQ(
        ImapCommand(client, "A0002", "LOGIN " + server.user() + " " + server.password()).status,
        "OK");
    // EXAMINE opens the mailbox read-only, unlike SELECT, so the fetches below must leave the
    // stored flags alone.
    peers::ImapReply examined = ImapCommand(client, "A0003", "EXAMINE INBOX");
    EXPECT_EQ(examined.status, "OK");
    bool exists = false;
    // Looks through all the lines, since the server may send its untagged replies to EXAMINE in
    // any order.
    for (const std::string& line : examined.lines) exists |= line == "* 3 EXISTS";
    EXPECT_TRUE(exists);
    for (int message = 1; message <= 3; ++message) {
        // Each command needs a tag of its own to pair it with its answer: message 1 gives "A0004"
        // for the header and "A0004f" for the flags, message 3 gives "A0006" and "A0006f".
        std::string tag = "A000" + std::to_string(3 + message);
        peers::ImapReply flags =
            ImapCommand(client, tag + "f", "FETCH " + std::to_string(message) + " FLAGS");
        EXPECT_EQ(flags.status, "OK");
        peers::ImapReply header =
            ImapCommand(client, tag, "FETCH " + std::to_string(message) + " RFC822.HEADER");
        ASSERT_EQ(header.status, "OK");
        std::string subject = "Subject: " + peers::MakeSampleMail(message).subject;
        bool found = false;
        for (const std::string& line : header.lines) found |= line == subject;
        EXPECT_TRUE(found) << subject;
    }
    // Reads up to the tagged answer, because the server sends an untagged BYE line before it.
    EXPECT_TRUE(client.Send("Z9999 LOGOUT\r\n"));
    std::string bye;
    EXPECT_EQ(client.ReadUntil("Z9999 OK", bye, 10s), ReadStatus::Data);

    EXPECT_EQ(server.Flags(), before);
    EXPECT_EQ(server.MessageCount(), 3);
}

TEST_F(DovecotTest, MarkingOneMessageSeenChangesOnlyItsFlags) {
    StartWith(3);
    // Messages count from 1 but the vector from 0, so message 2 is `flags[1]` below; its
    // neighbours on both sides must stay unseen.
    ASSERT_TRUE(server.MarkSeen(2));
    std::vector<std::string> flags = server.Flags();
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0].find("\\Seen"), std::string::npos);
    EXPECT_NE(flags[1].find("\\Seen"), std::string::npos);
    EXPECT_EQ(flags[2].find("\\Seen"), std::string::npos);

    LineClient client;
    ASSERT_TRUE(client.Connect(server.imapPort()));
    // Only takes the greeting out of the way, so that the next line read belongs to LOGIN.
    Line(client);
    ImapCommand(client, "a", "LOGIN " + server.user() + " " + server.password());
    ImapCommand(client, "b", "EXAMINE INBOX");
    // Asks the running server as well, to show that the mark is visible to a client and not just
    // to the fixture's own reading of the flags.
    peers::ImapReply reply = ImapCommand(client, "c", "FETCH 2 FLAGS");
    ASSERT_EQ(reply.status, "OK");
    EXPECT_NE(reply.lines.front().find("\\Seen"), std::string::npos) << reply.lines.front();
}

TEST_F(DovecotTest, AnEmptyMailbox) {
    StartWith(0);
    EXPECT_EQ(server.MessageCount(), 0);
    EXPECT_TRUE(server.Flags().empty());
    LineClient client;
    EXPECT_EQ(Pop3Login(client, server, server.password()).substr(0, 3), "+OK");
    // With no messages the total size is known to be 0 as well, so here the whole line can be
    // compared.
    EXPECT_EQ(Command(client, "STAT"), "+OK 0 0");
    EXPECT_EQ(Command(client, "TOP 1 0").substr(0, 4), "-ERR");
}

TEST_F(DovecotTest, OneHundredFiftyMessagesInOrder) {
    StartWith(150);
    EXPECT_EQ(server.MessageCount(), 150);
    LineClient client;
    EXPECT_EQ(Pop3Login(client, server, server.password()).substr(0, 3), "+OK");
    EXPECT_EQ(Command(client, "STAT").substr(0, 8), "+OK 150 ");
    // Looks at both ends and at two places between. A server that numbered the messages in another
    // order would return the wrong subject for a position, for example that of sample 99 for
    // message 100.
    for (int message : {1, 51, 100, 150}) {
        std::string header = Top(client, message);
        EXPECT_NE(header.find("Subject: " + peers::MakeSampleMail(message).subject + "\r\n"),
                  std::string::npos)
            << message;
    }
}

TEST_F(DovecotTest, MessagesAddedWhileRunningAreSeenByTheNextSession) {
    StartWith(2);
    // Must come before the login: a POP3 session works on the messages found when it opened, so
    // one added later would not be numbered in it.
    ASSERT_TRUE(server.AddMessage("From: late@example.org\r\nSubject: Late arrival\r\n\r\nHi\r\n"));
    EXPECT_EQ(server.MessageCount(), 3);
    LineClient client;
    EXPECT_EQ(Pop3Login(client, server, server.password()).substr(0, 3), "+OK");
    EXPECT_NE(Top(client, 3).find("Subject: Late arrival\r\n"), std::string::npos);
}

// A password with a blank, quotes, a backslash and parentheses is the user's over POP3 (the rest
// of the line) and IMAP4 (a quoted string), and a folder beside the inbox keeps its own messages.
TEST_F(DovecotTest, APasswordOfAnyPrintableTextAndAFolderBesideTheInbox) {
    // The raw string runs from `-(` to `)-`, so the password is `a b"c\d (e)`, with its own
    // closing parenthesis kept and the backslash taken as it is.
    const std::string password = R"-(a b"c\d (e))-";
    server.SetPassword(password);
    // Put into the folder before the server starts and before the inbox gets its one message. The
    // counts of 1 and 1 below show that neither store counts the other's mail.
    ASSERT_TRUE(server.AddMessage("From: a@example.org\r\nSubject: Boxed\r\n\r\nHi\r\n", "My Box"));
    StartWith(1);
    LineClient pop3;
    EXPECT_EQ(Pop3Login(pop3, server, password).substr(0, 3), "+OK");
    EXPECT_EQ(server.MessageCount(), 1);
    EXPECT_EQ(server.MessageCount("My Box"), 1);
    EXPECT_EQ(server.Flags("My Box").size(), 1u);
}

TEST_F(DovecotTest, AWrongPasswordIsRefused) {
    StartWith(1);
    LineClient pop3;
    // Pop3Login() still expects "+OK" for the greeting and for USER, so the refusal has to come at
    // PASS.
    EXPECT_EQ(Pop3Login(pop3, server, "not-the-password").substr(0, 4), "-ERR");

    LineClient imap;
    ASSERT_TRUE(imap.Connect(server.imapPort()));
    Line(imap);
    // NO means the server understood the command and refused it; BAD would mean that the command
    // itself was malformed.
    EXPECT_EQ(ImapCommand(imap, "A0002", "LOGIN " + server.user() + " wrong").status, "NO");
}

} // namespace
