// The program's start state: after the program has run through polls, mail, a deferred request
// and scrolling, one reset gives back what a fresh start sees, and leaves what the program holds.
#include "app/program_window.h"

#include "app/harnessdump.h"
#include "app/polldriver.h"
#include "app/programstate.h"
#include "common/buffers.h"
#include "common/geometry.h"
#include "net/headerbuffer.h"
#include "net/pop3.h"
#include "net/transport.h"
#include "sound/wavbase.h"
#include "sources/netware.h"

#include <string>

namespace {

class ProgramState : public ProgramWindow {
  protected:
    // The dump without its "window" part: the window is held, and the run has moved it.
    static std::string StateDump() {
        std::string dump = HarnessDump();
        size_t from = dump.find("\"window\":");
        size_t to = dump.find("\"headers\":");
        if (from != std::string::npos && to != std::string::npos) dump.erase(from, to - from);
        return dump;
    }
};

TEST_F(ProgramState, AResetAfterARunGivesTheStartStateBack) {
    ResetProgramState();
    const std::string start = StateDump();

    // A run: settings read, a network poll under way with a deferred Setup (carried out once the
    // poll ends) and a deferred reader start, mail found and cleared, the list scrolled, the
    // WAVBase filled and the window placed.
    Settings.PollInterval = 7;
    Settings.ShowHeaders = 1;
    lstrcpy(Settings.MailFileExpanded, "C:\\MAIL\\BOX");
    lstrcpy(ConfigFile, "C:\\POSTLET.INI");
    SetupChanged = 1;
    NetBusy = 1;
    EXPECT_TRUE(DeferRequest(RequestSetup));
    EnablePollNow(FALSE);
    NetPoll.socket = 5;
    NetPoll.hostAddress = 0x0100007F;
    Pop3Client.current = 3;
    NetBusy = 0;
    HeaderEntry* entry = NewEntry(0, 1, 1);
    char from[] = "From: Ann <ann@example.org>";
    SetFrom(entry, from, TRUE);
    FinishMessagePoll(0, TRUE, &NetBusy);
    ASSERT_EQ(DisplayState, MailShown);
    EXPECT_TRUE(ClosePollWait());
    EXPECT_EQ(TakePosted().message, WM_SYSCOMMAND);
    DeferredRequest = RequestReader;
    SetDisplayState(MailCleared);
    ScrollLine = 2;
    ScrollLineMax = 4;
    ASSERT_TRUE(AddWAVBaseEntry("ann", "ANN.WAV"));
    HeaderRect = RECT{1, 2, 3, 4};
    Placing = 1;
    Minimized = 1;
    EndMessagePoll = nullptr;
    ASSERT_NE(StateDump(), start);

    const HWND window = MainWindow;
    const HMENU menu = SystemMenu;
    const LPSTR socketBuffer = SocketBuffer;
    ResetProgramState();
    // The dump reads the Clear/Show and Poll now commands back from the menu itself.
    EXPECT_EQ(StateDump(), start);
    EXPECT_EQ(DeferredRequest, RequestNone);
    EXPECT_EQ(ConfigFile[0], 0);
    EXPECT_EQ(SetupChanged, 0);
    EXPECT_EQ(NetPoll.socket, INVALID_SOCKET);
    EXPECT_EQ(NetPoll.hostAddress, 0u);
    EXPECT_EQ(Pop3Client.current, 0);
    EXPECT_EQ(HeaderBlock.length, 0u);
    EXPECT_EQ(WAVBase.entryCount, 0);
    EXPECT_EQ(ScanPath, Settings.MailFileExpanded);
    EXPECT_EQ(HeaderRect.right, 0);
    EXPECT_EQ(Placing, 0);
    EXPECT_EQ(Minimized, 0);
    EXPECT_EQ(Placement.length, 22u);
    EXPECT_EQ(EndMessagePoll, FinishMessagePoll);

    // What the program holds is its owners' to free.
    EXPECT_EQ(MainWindow, window);
    EXPECT_EQ(SystemMenu, menu);
    EXPECT_EQ(SocketBuffer, socketBuffer);
}

} // namespace
