// A network poll driven by direct calls on a stand-in main window, over the fake WinSock: the
// poll is started and connected, and each server reply a test feeds is one read event.
#pragma once

#include "app/program_window.h"

#include "fake_winsock.h"
#include "net/headerbuffer.h"
#include "net/imap4.h"
#include "net/pop3.h"
#include "net/transport.h"
#include "support/test_support.h"

#include <string>
#include <vector>

class NetDialogue : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        ResetHeaderBlock();
        lstrcpy(Settings.LoginExpanded, "ann");
        lstrcpy(Settings.Password, "secret word");
        lstrcpy(Settings.MailHostExpanded, "127.0.0.1");
        Settings.NetErrors = 1;
    }
    void TearDown() override {
        if (NetBusy) AbortNetPoll();
        ReleaseHeaderBlock();
        WinSockBound = 0;
        ProgramWindow::TearDown();
        HeaderBlock.start = nullptr;
    }

    // Starts a poll of `source` and completes its connection.
    FakeWinSock& Connect(BYTE source) {
        FakeWinSock& fake = FakeWinSock::Install();
        Settings.MessageSource = source;
        StartNetPoll();
        EXPECT_EQ(NetBusy, 1);
        OnAddressReady();
        EXPECT_EQ(NetPoll.connecting, 1);
        OnSocketEvent(FD_CONNECT, 0);
        EXPECT_EQ(NetPoll.connected, 1);
        return fake;
    }
    // One read event delivering `reply`.
    static void Feed(const std::string& reply) {
        FakeWinSock::Get().replies.push_back(reply);
        OnSocketEvent(FD_READ, 0);
    }
    static std::vector<std::string> Commands() { return FakeWinSock::Get().Commands(); }
    // A poll of `source` whose login data the client refuses once greeted with `greeting`: only
    // `closing` is sent, the refusal is shown whatever the network-errors setting, and the poll
    // ends with no messages once the server gives `answer`.
    void ExpectOnlyTheClosingCommand(BYTE source, const std::string& greeting,
                                     const std::string& closing, const std::string& answer) {
        Settings.NetErrors = 0;
        testing_support::JournalRecorder journal;
        Connect(source);
        Feed(greeting);
        EXPECT_EQ(FakeWinSock::Get().sent, closing + "\r\n");
        EXPECT_EQ(journal.MessageTexts(),
                  std::vector<std::string>{"Invalid character in login, password or mailbox"});
        EXPECT_EQ(NetBusy, 1) << "the poll ends when the server answers the closing command";
        Feed(answer);
        EXPECT_EQ(NetBusy, 0);
        EXPECT_EQ(HeaderList.total, 0);
    }
    static std::vector<std::string> Subjects() {
        std::vector<std::string> subjects;
        for (int i = 0; i < HeaderList.count; ++i) subjects.push_back(HeaderList.shown[i].subject);
        return subjects;
    }
    // A header with a first "Received:" date in June 1996 on `day`.
    static std::string Header(int n, int day, const char* extra = "") {
        return "Received: from relay; " + std::to_string(day) +
               " Jun 1996 10:22:05 +0200\r\nFrom: Sender " + std::to_string(n) +
               " <s@example.org>\r\nSubject: Message " + std::to_string(n) + "\r\n" + extra +
               "\r\n";
    }
};
