// The POP3 client over a fed dialogue: the commands it sends, its reply tests, the 100-message
// window, the unread filter, split answers and the result handed to the header list.
#include "net_dialogue.h"

namespace {

class Pop3Dialogue : public NetDialogue {
  protected:
    // Greeting, USER, PASS and STAT answered positively with `count` messages.
    void LogIn(int count) {
        Connect(SourcePop3);
        Feed("+ok POP3 ready\r\n");
        Feed("+OK\r\n");
        Feed("+OK logged in\r\n");
        Feed("+OK " + std::to_string(count) + " 4711\r\n");
    }
    static std::string Top(int n, int day, const char* extra = "") {
        return "+OK\r\n" + Header(n, day, extra) + ".\r\n";
    }
};

TEST_F(Pop3Dialogue, FullPollSendsTheCommandsAndFillsTheList) {
    LogIn(2);
    Feed(Top(1, 4));
    Feed(Top(2, 5));
    Feed("+OK bye\r\n");
    const std::vector<std::string> expected = {"USER ann", "PASS secret word", "STAT",
                                               "TOP 1 0",  "TOP 2 0",          "QUIT"};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(NetBusy, 0);
    EXPECT_EQ(HeaderList.total, 2);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Message 1", "Message 2"}));
    EXPECT_STREQ(HeaderList.shown[0].from, "Sender 1");
    EXPECT_EQ(MailPresent, 1) << "the first poll after start finds new mail";
    EXPECT_EQ(Pop3Client.newestSeen.date.day, 5);
    EXPECT_EQ(FakeWinSock::Get().closes, 1);
    EXPECT_EQ(FakeWinSock::Get().cleanups, FakeWinSock::Get().startups);

    // The same mailbox again: nothing newer than what was seen.
    MailPresent = 0;
    LogIn(2);
    Feed(Top(1, 4));
    Feed(Top(2, 5));
    Feed("+OK\r\n");
    EXPECT_EQ(Pop3Client.newMail, 0);
    EXPECT_EQ(HeaderList.total, 2);
}

// The count is 16 bits wide: a larger one is the most it can hold (so the last 100 messages
// below it are asked for), a negative or missing one an empty mailbox.
TEST_F(Pop3Dialogue, StatCountsBeyondSixteenBitsOrWithoutDigits) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"+OK 3 300\r\n", "TOP 1 0"},
        {"+OK -4 0\r\n", "QUIT"},
        {"+OK 40000 9\r\n", "TOP 32668 0"},
        {"+OK 65539 9\r\n", "TOP 32668 0"},
        {"+OK 99999999999 9\r\n", "TOP 32668 0"},
        {"+OK x y\r\n", "QUIT"}};
    for (const auto& [stat, next] : cases) {
        SCOPED_TRACE(stat);
        Connect(SourcePop3);
        Feed("+OK\r\n");
        Feed("+OK\r\n");
        Feed("+OK\r\n");
        Feed(stat);
        EXPECT_EQ(Commands().back(), next);
        AbortNetPoll();
    }
}

TEST_F(Pop3Dialogue, TerminatorSplitAtEveryByte) {
    const std::string answer = Top(1, 4);
    for (size_t cut = 1; cut < answer.size(); ++cut) {
        SCOPED_TRACE(cut);
        LogIn(1);
        Feed(answer.substr(0, cut));
        EXPECT_EQ(Commands().back(), "TOP 1 0") << "not complete before the last byte";
        Feed(answer.substr(cut));
        EXPECT_EQ(Commands().back(), "QUIT");
        Feed("+OK\r\n");
        ASSERT_EQ(HeaderList.total, 1);
        EXPECT_STREQ(HeaderList.shown[0].subject, "Message 1");
    }
    // "\r\n." ends one read and "\r\n" begins the next.
    LogIn(1);
    Feed(answer.substr(0, answer.size() - 2));
    EXPECT_EQ(Commands().back(), "TOP 1 0");
    Feed("\r\n");
    EXPECT_EQ(Commands().back(), "QUIT");
}

TEST_F(Pop3Dialogue, OnlyTheLast100MessagesWithoutTheUnreadFilter) {
    LogIn(150);
    for (int n = 51; n <= 150; ++n) {
        ASSERT_EQ(Commands().back(), "TOP " + std::to_string(n) + " 0");
        Feed(Top(n, 1));
    }
    Feed("+OK\r\n");
    EXPECT_EQ(HeaderList.total, 150);
    EXPECT_EQ(HeaderList.count, 100);
    EXPECT_STREQ(HeaderList.shown[0].subject, "Message 51");
    EXPECT_STREQ(HeaderList.shown[99].subject, "Message 150");
}

TEST_F(Pop3Dialogue, UnreadFilterDropsReadMessages) {
    Settings.UnreadOnly = 1;
    LogIn(3);
    EXPECT_EQ(Commands().back(), "TOP 1 0");
    Feed(Top(1, 1, "Status: O\r\n"));
    Feed(Top(2, 2, "Status: RO\r\n"));
    Feed(Top(3, 3));
    Feed("+OK\r\n");
    EXPECT_EQ(Pop3Client.skipped, 1);
    EXPECT_EQ(HeaderList.total, 2);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Message 1", "Message 3"}));

    // Every message read: the newest date is taken over without new mail.
    Pop3Client.newestSeen = {};
    LogIn(1);
    Feed(Top(1, 9, "Status: RO\r\n"));
    Feed("+OK\r\n");
    EXPECT_EQ(Pop3Client.newMail, 0);
    EXPECT_EQ(Pop3Client.newestSeen.date.day, 9);
    EXPECT_EQ(HeaderList.total, 0);
}

TEST_F(Pop3Dialogue, NegativeRepliesFailWithTheirMessage) {
    struct Case {
        int failAt; // the reply that is negative: 0 greeting, 1 USER, 2 PASS, 3 STAT, 4 TOP
        const char* message;
    };
    const Case cases[] = {
        {0, "No authorization from POP3 server"},
        {1, "Invalid POP3 mailbox"},
        {2, "Invalid POP3 password or mailbox locked"},
        {3, "Error in POP3 STAT"},
        {4, "POP3 server doesn't implement TOP\nor error getting mail headers"},
    };
    const char* positive[] = {"+OK hi\r\n", "+OK\r\n", "+OK\r\n", "+OK 3 300\r\n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Settings.NetErrors = 0; // these are shown whatever the setting says
        testing_support::JournalRecorder journal;
        Connect(SourcePop3);
        for (int i = 0; i < c.failAt; ++i) Feed(positive[i]);
        Feed("-ERR no\r\n");
        EXPECT_EQ(Commands().back(), "QUIT");
        EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(NetBusy, 1) << "the poll ends when the server answers QUIT";
        Feed("+OK\r\n");
        EXPECT_EQ(NetBusy, 0);
        // After the greeting the figures gathered so far are reported: none before "STAT",
        // and the count "STAT" gave after a "TOP" failure.
        if (c.failAt > 0) {
            EXPECT_EQ(HeaderList.total, c.failAt == 4 ? 3 : 0);
        }
    }
}

TEST_F(Pop3Dialogue, EmptyMailboxAndClosingDuringThePoll) {
    LogIn(0);
    EXPECT_EQ(Commands().back(), "QUIT");
    Feed("+OK\r\n");
    EXPECT_EQ(HeaderList.total, 0);

    LogIn(5);
    DeferredRequest = RequestClose;
    Feed(Top(1, 1));
    EXPECT_EQ(Commands().back(), "QUIT");
    Feed("+OK\r\n");
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(NetBusy, 0);
}

// A line break in the login or the password would let the rest of it reach the server as a
// command of its own: nothing but "QUIT" is sent, whatever the network-errors setting, and the
// poll ends with no messages when the server answers.
TEST_F(Pop3Dialogue, LineBreakInTheLoginOrPasswordSendsNothingButQuit) {
    const std::pair<const char*, const char*> cases[] = {
        {"ann\r\nDELE 1", "secret"},
        {"ann", "ab\r\nDELE 1"},
        {"ann", "ab\nDELE 1"},
        {"ann\rDELE 1", "secret"},
    };
    for (const auto& [login, password] : cases) {
        SCOPED_TRACE(std::string(login) + "|" + password);
        lstrcpy(Settings.LoginExpanded, login);
        lstrcpy(Settings.Password, password);
        ExpectOnlyTheClosingCommand(SourcePop3, "+OK ready\r\n", "QUIT", "+OK\r\n");
    }
}

// Blanks and quotes are the password's own: POP3 takes the rest of the line as it stands.
TEST_F(Pop3Dialogue, PasswordWithBlanksAndQuotesIsSentAsItStands) {
    lstrcpy(Settings.Password, R"-(a b"c\d (e))-");
    LogIn(0);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"USER ann", R"-(PASS a b"c\d (e))-", "STAT", "QUIT"}));
}

TEST_F(Pop3Dialogue, LoginTooLongEndsThePollWithoutCuttingIt) {
    std::string login(200, 'l');
    lstrcpy(Settings.LoginExpanded, login.c_str());
    testing_support::JournalRecorder journal;
    Connect(SourcePop3);
    Feed("+OK\r\n");
    EXPECT_EQ(Commands(), std::vector<std::string>{"QUIT"});
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Login too long for the server command"});
    EXPECT_EQ(NetBusy, 0);
    for (const auto& line : journal.lines()) EXPECT_EQ(line.find("secret word"), std::string::npos);
}

} // namespace
