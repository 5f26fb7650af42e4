// The transport: partial sends, time-outs, the server closing the connection, and the start-up's
// version check and time-out.
#include "net_dialogue.h"

namespace {

// Plays a mail poll against a fake WinSock, delivering socket events and timer ticks by hand, so
// that a wait lasts exactly as many ticks as a test gives it. The outcome is read from the bytes
// the fake was sent, from NetPoll and NetBusy, and from the recorded messages. Connect brings a
// poll to the point where the server may speak; the start-up tests install the fake and call
// StartNetPoll themselves.
class Transport : public NetDialogue {};

TEST_F(Transport, PartialSendCompletesOnTheNextWriteEvent) {
    FakeWinSock& fake = Connect(SourcePop3);
    // The command is 10 bytes with its line end: a limit of 3 lets "USE" out and leaves 7 for
    // later write events.
    fake.sendLimit = 3;
    Feed("+OK\r\n");
    EXPECT_EQ(fake.sent, "USE");
    fake.sendWouldBlock = true;
    OnSocketEvent(FD_WRITE, 0);
    EXPECT_EQ(NetPoll.unsent, 7) << "a would-block leaves the counters";
    fake.sendWouldBlock = false;
    fake.sendLimit = 100;
    OnSocketEvent(FD_WRITE, 0);
    EXPECT_EQ(fake.sent, "USER ann\r\n");
    EXPECT_EQ(NetPoll.unsent, 0);
}

TEST_F(Transport, SilentServerTimesOutOnThe32ndTick) {
    testing_support::JournalRecorder journal;
    FakeWinSock& fake = Connect(SourcePop3);
    for (int tick = 1; tick <= 31; ++tick) ASSERT_FALSE(CheckNetTimeouts()) << tick;
    EXPECT_TRUE(CheckNetTimeouts());
    EXPECT_EQ(NetBusy, 0);
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{"QUIT"});
    EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"Time out on POP3/IMAP server"});
    EXPECT_FALSE(Grayed(CmdPollNow));
}

TEST_F(Transport, ConnectTimesOutOnThe62ndTick) {
    FakeWinSock::Install();
    Settings.MessageSource = SourcePop3;
    StartNetPoll();
    // No connect event follows, so the poll stays in the connecting stage, which is given 62 ticks
    // instead of the 32 for a silent server.
    OnAddressReady();
    for (int tick = 1; tick <= 61; ++tick) ASSERT_FALSE(CheckNetTimeouts()) << tick;
    EXPECT_TRUE(CheckNetTimeouts());
    EXPECT_EQ(NetBusy, 0);
}

// A start-up that yields to the message loop lets the poll timer tick on: one that outlasts 121
// ticks is undone when it returns, and the poll ends with the start-up's message.
TEST_F(Transport, StartupOutlastingItsTimeOutIsUndone) {
    for (int ticks : {121, 122}) {
        SCOPED_TRACE(ticks);
        testing_support::JournalRecorder journal;
        FakeWinSock& fake = FakeWinSock::Install();
        fake.ticksDuringStartup = ticks;
        Settings.MessageSource = SourcePop3;
        StartNetPoll();
        if (ticks == 121) {
            EXPECT_EQ(NetBusy, 1);
            EXPECT_EQ(NetPoll.startingUp, 0);
            EXPECT_TRUE(journal.MessageTexts().empty());
            // After 121 ticks the poll is still running; it is ended here so that its start-up has
            // a matching clean-up before the count below.
            AbortNetPoll();
        } else {
            EXPECT_EQ(NetBusy, 0);
            EXPECT_EQ(journal.MessageTexts(),
                      std::vector<std::string>{"Error or timeout initializing WinSock"});
            EXPECT_FALSE(Grayed(CmdPollNow));
        }
        EXPECT_EQ(fake.cleanups, fake.startups) << "every start-up is cleaned up";
    }
}

TEST_F(Transport, ServerCloseEndsWithoutAResult) {
    testing_support::JournalRecorder journal;
    Connect(SourcePop3);
    HeaderList.layoutChanged = 0;
    Feed("+OK\r\n");
    OnSocketEvent(FD_CLOSE, 0);
    EXPECT_EQ(NetBusy, 0);
    EXPECT_EQ(HeaderList.layoutChanged, 0);
    EXPECT_TRUE(journal.MessageTexts().empty());
    OnSocketEvent(FD_READ, 0); // a late event of the closed socket is ignored
    EXPECT_EQ(NetBusy, 0);
}

TEST_F(Transport, VersionCheckAndRememberedAddress) {
    testing_support::JournalRecorder journal;
    FakeWinSock& fake = FakeWinSock::Install();
    // WinSock keeps the major version in the low byte: 1.0 is refused here, 2.0 is accepted
    // further down.
    fake.version = 0x0001;
    Settings.MessageSource = SourcePop3;
    StartNetPoll();
    EXPECT_EQ(NetBusy, 0);
    EXPECT_EQ(journal.MessageTexts(),
              (std::vector<std::string>{"Invalid WinSock version",
                                        "Error or timeout initializing WinSock"}));
    // The start-up call itself succeeded, so refusing the version still owes it a clean-up.
    EXPECT_EQ(fake.cleanups, 1);

    fake.version = 0x0002;
    StartNetPoll();
    EXPECT_EQ(NetPoll.hostAddress, 0x0100007Fu);
    fake.inetAddress = 0; // not asked again: the address is remembered
    AbortNetPoll();
    StartNetPoll();
    EXPECT_EQ(NetPoll.lookupHandle, 0);
    EXPECT_EQ(NetPoll.hostAddress, 0x0100007Fu);
    AbortNetPoll();
    ForgetHostAddress();
    // inetAddress is still 0, so with the address forgotten the start has to begin a lookup.
    StartNetPoll();
    EXPECT_EQ(NetPoll.lookupHandle, 7) << "a name is looked up";
}

} // namespace
