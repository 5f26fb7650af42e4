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
        "A0002 LOGIN ann secret word", "A0003 EXAMINE INBOX",
        "A0004 FETCH 1 RFC822.HEADER", "A0005 FETCH 2 RFC822.HEADER",
        "A0006 FETCH 3 RFC822.HEADER", "A0007 FETCH 4 RFC822.HEADER",
        "A0008 FETCH 5 RFC822.HEADER", "Z9999 LOGOUT"};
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
    const std::vector<std::string> expected = {
        "A0002 LOGIN ann secret word", "A0003 EXAMINE INBOX", "A0004 FETCH 1 FLAGS",
        "A0005 FETCH 1 RFC822.HEADER", "A0006 FETCH 2 FLAGS", "A0007 FETCH 3 FLAGS",
        "A0008 FETCH 3 RFC822.HEADER", "Z9999 LOGOUT"};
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

TEST_F(ImapDialogue, LoginTooLongIsNeverCut) {
    lstrcpy(Settings.LoginExpanded, std::string(140, 'l').c_str());
    testing_support::JournalRecorder journal;
    Connect(SourceImap4);
    Feed("* OK\r\n");
    EXPECT_EQ(Commands(), std::vector<std::string>{"Z9999 LOGOUT"});
    EXPECT_EQ(journal.MessageTexts(),
              std::vector<std::string>{"Login and password too long for the server command"});
    for (const auto& line : journal.lines()) EXPECT_EQ(line.find("secret word"), std::string::npos);
}

} // namespace
