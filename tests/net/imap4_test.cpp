// The IMAP4 client over a fed dialogue: tags, the 80-byte window, "EXISTS", the unread filter
// with its flags commands, and the failures.
#include "net_dialogue.h"

namespace {

class ImapDialogue : public NetDialogue {
  protected:
    void LogIn(int count) {
        Connect(SourceImap4);
        Feed("* OK IMAP4rev1 ready\r\n");
        Feed("A0002 OK LOGIN completed\r\n");
        Feed("* FLAGS (\\Seen)\r\n* " + std::to_string(count) +
             " EXISTS\r\n* 0 RECENT\r\nA0003 OK [READ-ONLY] EXAMINE completed\r\n");
    }
    static std::string Fetch(int n, int tag) {
        char tagText[8];
        std::snprintf(tagText, sizeof tagText, "A%04d", tag);
        return "* " + std::to_string(n) + " FETCH (RFC822.HEADER {99}\r\n" + Header(n, n) +
               ")\r\n" + tagText + " OK FETCH completed\r\n";
    }
};

TEST_F(ImapDialogue, TagsRunFromA0002AndTheStatusIsFoundAcrossReads) {
    LogIn(5);
    for (int n = 1; n <= 5; ++n) {
        std::string answer = Fetch(n, n + 3);
        size_t cut = answer.size() - 10 + static_cast<size_t>(n); // inside the tagged line
        Feed(answer.substr(0, cut));
        Feed(answer.substr(cut));
    }
    Feed("* BYE\r\nZ9999 OK\r\n");
    const std::vector<std::string> expected = {
        "A0002 LOGIN \"ann\" \"secret word\"", "A0003 EXAMINE \"INBOX\"",
        "A0004 FETCH 1 RFC822.HEADER",         "A0005 FETCH 2 RFC822.HEADER",
        "A0006 FETCH 3 RFC822.HEADER",         "A0007 FETCH 4 RFC822.HEADER",
        "A0008 FETCH 5 RFC822.HEADER",         "Z9999 LOGOUT"};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(NetBusy, 0);
    EXPECT_EQ(HeaderList.total, 5);
    EXPECT_STREQ(HeaderList.shown[4].subject, "Message 5");
    EXPECT_EQ(MailPresent, 1);
}

TEST_F(ImapDialogue, UnreadFilterFetchesFlagsFirst) {
    Settings.UnreadOnly = 1;
    LogIn(3);
    Feed("* 1 FETCH (FLAGS ())\r\nA0004 OK\r\n");
    Feed(Fetch(1, 5));
    Feed("* 2 FETCH (FLAGS (\\Seen))\r\nA0006 OK\r\n");
    Feed("* 3 FETCH (FLAGS (\\Answered))\r\nA0007 OK\r\n");
    Feed(Fetch(3, 8));
    Feed("Z9999 OK\r\n");
    const std::vector<std::string> expected = {"A0002 LOGIN \"ann\" \"secret word\"",
                                               "A0003 EXAMINE \"INBOX\"",
                                               "A0004 FETCH 1 FLAGS",
                                               "A0005 FETCH 1 RFC822.HEADER",
                                               "A0006 FETCH 2 FLAGS",
                                               "A0007 FETCH 3 FLAGS",
                                               "A0008 FETCH 3 RFC822.HEADER",
                                               "Z9999 LOGOUT"};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(HeaderList.total, 2);
}

TEST_F(ImapDialogue, WindowOf150AndAnEmptyMailbox) {
    LogIn(150);
    EXPECT_EQ(Commands().back(), "A0004 FETCH 51 RFC822.HEADER");
    for (int n = 51; n <= 150; ++n) Feed(Fetch(n, n - 47));
    Feed("Z9999 OK\r\n");
    EXPECT_EQ(HeaderList.total, 150);
    EXPECT_EQ(HeaderList.count, 100);

    LogIn(0);
    EXPECT_EQ(Commands().back(), "Z9999 LOGOUT");
    Feed("Z9999 OK\r\n");
    EXPECT_EQ(HeaderList.total, 0);
}

TEST_F(ImapDialogue, FailuresSendTheLogout) {
    testing_support::JournalRecorder journal;
    Connect(SourceImap4);
    Feed("garbage\r\n");
    EXPECT_EQ(Commands().back(), "Z9999 LOGOUT");
    Feed("Z9999 OK\r\n");

    Connect(SourceImap4);
    Feed("* PREAUTH hello\r\n");
    Feed("A0002 NO wrong\r\n");
    Feed("Z9999 OK\r\n");

    Connect(SourceImap4);
    Feed("* OK\r\n");
    Feed("A0002 OK\r\n");
    Feed("* 3 EXISTS\r\n"); // the tagged line comes in a second read: too late
    Feed("Z9999 OK\r\n");
    EXPECT_EQ(journal.MessageTexts(),
              (std::vector<std::string>{"Bad banner from IMAP server",
                                        "Invalid IMAP login or passord", "Invalid IMAP mailbox"}));
    EXPECT_EQ(NetBusy, 0);
}

// The count in front of "EXISTS" is 16 bits wide: a larger one is the most it can hold, so the
// last 100 messages below it are asked for; one without digits is an empty mailbox.
TEST_F(ImapDialogue, ExistsCountsBeyondSixteenBitsOrWithoutDigits) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"* 3 EXISTS", "A0004 FETCH 1 RFC822.HEADER"},
        {"* 70000 EXISTS", "A0004 FETCH 32668 RFC822.HEADER"},
        {"* 99999999999 exists", "A0004 FETCH 32668 RFC822.HEADER"},
        {"* x EXISTS", "Z9999 LOGOUT"},
        {"* EXISTS", "Z9999 LOGOUT"}};
    for (const auto& [exists, next] : cases) {
        SCOPED_TRACE(exists);
        Connect(SourceImap4);
        Feed("* OK\r\n");
        Feed("A0002 OK\r\n");
        Feed(exists + "\r\nA0003 OK [READ-ONLY] done\r\n");
        EXPECT_EQ(Commands().back(), next);
        AbortNetPoll();
    }
}

// The login, the password and the mailbox go out as quoted strings, so that what they hold
// stays one argument; a quote or a backslash in them is escaped.
TEST_F(ImapDialogue, LoginAndMailboxAreQuotedStrings) {
    struct Case {
        const char* login;
        const char* password;
        const char* mailbox;
        const char* loginLine;
        const char* examineLine;
    };
    const Case cases[] = {
        {"ann", "a b", "", R"-(A0002 LOGIN "ann" "a b")-", R"-(A0003 EXAMINE "INBOX")-"},
        {"ann", R"-(q"uo\te (x))-", "My Box", R"-(A0002 LOGIN "ann" "q\"uo\\te (x)")-",
         R"-(A0003 EXAMINE "My Box")-"},
        {R"-(dom\ann)-", "", R"-(Lists/"x")-", R"-(A0002 LOGIN "dom\\ann" "")-",
         R"-(A0003 EXAMINE "Lists/\"x\"")-"},
        {"ann", "{5}", "a*%", R"-(A0002 LOGIN "ann" "{5}")-", R"-(A0003 EXAMINE "a*%")-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loginLine);
        lstrcpy(Settings.LoginExpanded, c.login);
        lstrcpy(Settings.Password, c.password);
        lstrcpy(Settings.IMAPMailBoxExpanded, c.mailbox);
        Connect(SourceImap4);
        Feed("* OK\r\n");
        Feed("A0002 OK\r\n");
        EXPECT_EQ(Commands(), (std::vector<std::string>{c.loginLine, c.examineLine}));
        AbortNetPoll();
    }
}

// Escapes count against the command line: a mailbox name that fits bare but not quoted is
// refused as too long, never sent cut.
TEST_F(ImapDialogue, QuotedMailboxTooLongIsRefused) {
    lstrcpy(Settings.IMAPMailBoxExpanded, std::string(127, '\\').c_str());
    testing_support::JournalRecorder journal;
    Connect(SourceImap4);
    Feed("* OK\r\n");
    Feed("A0002 OK\r\n");
    EXPECT_EQ(Commands().back(), "Z9999 LOGOUT");
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Mailbox name too long for the server command"});
}

// A line break in the login, the password or the mailbox would let the rest of it reach the
// server as a command of its own: nothing but the logout is sent, whatever the network-errors
// setting, and the poll ends with no messages when the server answers.
TEST_F(ImapDialogue, LineBreakInALoginFieldSendsNothingButTheLogout) {
    struct Case {
        const char* login;
        const char* password;
        const char* mailbox;
    };
    const Case cases[] = {
        {"ann\r\nA0003 STORE 1 +FLAGS (\\Deleted)", "secret", ""},
        {"ann", "ab\r\nA0003 STORE 1 +FLAGS (\\Deleted)", ""},
        {"ann", "ab\ncd", ""},
        {"ann", "ab\rcd", ""},
        {"ann", "secret", "INBOX\r\nA0004 EXPUNGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "|" + c.password + "|" + c.mailbox);
        lstrcpy(Settings.LoginExpanded, c.login);
        lstrcpy(Settings.Password, c.password);
        lstrcpy(Settings.IMAPMailBoxExpanded, c.mailbox);
        ExpectOnlyTheClosingCommand(SourceImap4, "* OK ready\r\n", "Z9999 LOGOUT",
                                    "* BYE\r\nZ9999 OK\r\n");
    }
}

// A login and password too long for the command line, bare or once quoted, are never sent cut.
TEST_F(ImapDialogue, LoginTooLongIsNeverCut) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(140, 'l'), "secret word"},
        {std::string(70, '"'), ""},
    };
    for (const auto& [login, password] : cases) {
        SCOPED_TRACE(login);
        lstrcpy(Settings.LoginExpanded, login.c_str());
        lstrcpy(Settings.Password, password.c_str());
        testing_support::JournalRecorder journal;
        Connect(SourceImap4);
        Feed("* OK\r\n");
        EXPECT_EQ(Commands(), std::vector<std::string>{"Z9999 LOGOUT"});
        EXPECT_EQ(journal.MessageTexts(),
                  std::vector<std::string>{"Login and password too long for the server command"});
        for (const auto& line : journal.lines())
            EXPECT_EQ(line.find("secret word"), std::string::npos);
    }
}

} // namespace
