// Shell_NotifyIcon headless: each icon and balloon in the journal, the requests it refuses, and
// the clicks that come back as the icon's callback message, from the desktop's tray and from the
// script.
#include "platform/user/window_fixture.h"

#include "harness/journal.h"
#include "harness/script.h"
#include "shell/notify_icon.h"
#include "support/test_support.h"

#include <shellapi.h>

#include <cstring>

namespace {

using namespace window_tests;
using testing_support::JsonField;

// Drives Shell_NotifyIcon on a real test window and checks what comes of it in three places.
// Journal lines about icons and balloons are gathered by an observer, callback messages are read
// from the window's message log after Pump, and calls to the desktop's tray are noted by a
// recording host. Tests build their requests with Data and Balloon, send them, and then simulate
// clicks through the tray layer or through script lines. The tray layer's state outlives a single
// test, so the fixture resets it on both sides, and whatever a host refers to lives in the
// fixture.
constexpr UINT kCallback = WM_USER + 20;

class NotifyIconTest : public WindowTest {
  protected:
    // The tray is emptied before the observer is set, so `journal` starts with what this test
    // causes. Only the two tray events are kept, which lets tests count lines exactly whatever
    // else is journaled.
    void SetUp() override {
        WindowTest::SetUp();
        win16::shell::ResetTray();
        win16::harness::SetJournalObserver([this](const std::string& line) {
            if (line.find("\"event\":\"trayicon\"") != std::string::npos ||
                line.find("\"event\":\"notification\"") != std::string::npos)
                journal.push_back(line);
        });
        window = Make(WS_OVERLAPPEDWINDOW);
    }
    // The observer goes first because it captures `this`, and because windows destroyed here take
    // their icons with them, which writes further lines. The tray is reset last, after the windows
    // have had their effect on it.
    void TearDown() override {
        win16::harness::SetJournalObserver({});
        WindowTest::TearDown();
        win16::shell::ResetTray();
    }

    // The struct is zeroed and at most size - 1 characters are copied, so the tip stays
    // terminated. Handle, callback and tip are filled in whatever the flags are; `flags` alone
    // says which of them the request means.
    NOTIFYICONDATA Data(UINT flags, const char* tip = "", UINT id = 7) const {
        NOTIFYICONDATA data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = id;
        data.uFlags = flags;
        data.uCallbackMessage = kCallback;
        data.hIcon = LoadIcon(0, IDI_APPLICATION);
        std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
        return data;
    }

    // Adds NIF_INFO to the flags already there, so one request can carry both an icon change and a
    // balloon. Empty strings make it a request to take the balloon away.
    static void Balloon(NOTIFYICONDATA& data, const char* title, const char* text) {
        data.uFlags |= NIF_INFO;
        std::strncpy(data.szInfoTitle, title, sizeof data.szInfoTitle - 1);
        std::strncpy(data.szInfo, text, sizeof data.szInfo - 1);
        data.dwInfoFlags = NIIF_INFO;
    }

    // The callback messages' lParams that reached the window.
    std::vector<LPARAM> Callbacks() const {
        // The wParam of a callback is the icon's id. The check inside the loop makes this helper
        // fit for tests whose clicks go to id 7, the default of Data.
        std::vector<LPARAM> out;
        for (const auto& r : Only(window, kCallback)) {
            EXPECT_EQ(r.wParam, 7u);
            out.push_back(r.lParam);
        }
        return out;
    }

    HWND window = 0;
    std::vector<std::string> journal;
    // What a test's own tray host was handed, kept until the windows have gone in TearDown.
    std::vector<std::string> calls;
    // RecordingHost reads this through a pointer, so changing it in mid-test changes the answer of
    // a host that is already installed.
    bool shows = true;
};

TEST_F(NotifyIconTest, AddModifyAndDeleteAreJournaledWithIconAndTip) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, "No mail");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    NOTIFYICONDATA tip = Data(NIF_TIP, "3 waiting");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tip));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &tip));

    ASSERT_EQ(journal.size(), 3u);
    const char* actions[] = {"add", "modify", "delete"};
    const char* tips[] = {"No mail", "3 waiting", "3 waiting"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(journal[i]);
        EXPECT_EQ(JsonField(journal[i], "action"), actions[i]);
        EXPECT_EQ(JsonField(journal[i], "tip"), tips[i]);
        EXPECT_EQ(JsonField(journal[i], "icon"), "IDI_APPLICATION");
        // The handle is a number in the journal and is compared as decimal text.
        EXPECT_EQ(JsonField(journal[i], "window"), std::to_string(window));
        EXPECT_EQ(JsonField(journal[i], "id"), "7");
    }
}

TEST_F(NotifyIconTest, RefusesWhatItCannotDo) {
    // This same request is accepted further down, so the early refusals of modify and delete come
    // from the icon not being there, not from the data.
    NOTIFYICONDATA data = Data(NIF_ICON);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "never added";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data)) << "never added";
    NOTIFYICONDATA small = data;
    small.cbSize = 20;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &small)) << "a size of neither form";
    NOTIFYICONDATA orphan = data;
    orphan.hWnd = 0x7FF0;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &orphan)) << "no such window";
    EXPECT_FALSE(Shell_NotifyIcon(9, &data)) << "no such request";
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "added twice";
    // An icon is known by window and id together, so id 8 is no duplicate of id 7.
    NOTIFYICONDATA other = Data(NIF_ICON, "", 8);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &other)) << "another id of the same window";
    // Two lines for the two successful adds: the requests refused here leave nothing in the
    // journal.
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(NotifyIconTest, TheWindows95FormCutsTheTipAndHasNoBalloon) {
    NOTIFYICONDATA data = Data(NIF_TIP, "");
    // Fills the whole field and leaves no terminator, so the reader must stop by itself: at 63
    // characters in the old form and at 127 in the full one.
    std::memset(data.szTip, 'x', sizeof data.szTip);
    Balloon(data, "Title", "Text");
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    data.cbSize = sizeof data;
    // A new id, as a second add of id 7 would be refused as a duplicate.
    data.uID = 8;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    // One add for the old form, whose NIF_INFO is ignored, then an add and a notification for the
    // full form.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(JsonField(journal[0], "tip"), std::string(63, 'x'));
    EXPECT_EQ(JsonField(journal[1], "tip"), std::string(127, 'x')) << "never past the field";
    EXPECT_EQ(JsonField(journal[2], "event"), "notification");
    EXPECT_EQ(JsonField(journal[2], "id"), "8");
}

TEST_F(NotifyIconTest, ClicksComeBackAsTheCallbackMessage) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    using win16::shell::TrayClick;
    const struct {
        TrayClick how;
        std::vector<LPARAM> messages;
    } cases[] = {
        {TrayClick::Left, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {TrayClick::Double, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {TrayClick::Right, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {TrayClick::Middle, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
    };
    for (const auto& c : cases) {
        // Messages of the previous case would otherwise be counted again.
        Log().clear();
        ASSERT_TRUE(win16::shell::ClickTrayIcon(window, 7, c.how));
        Pump();
        EXPECT_EQ(Callbacks(), c.messages);
    }
    EXPECT_FALSE(win16::shell::ClickTrayIcon(window, 8, TrayClick::Left));

    // Without NIF_MESSAGE the icon is clicked, and nothing is sent.
    NOTIFYICONDATA silent = Data(NIF_ICON, "", 9);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &silent));
    Log().clear();
    // The result says that the icon was there to click, not that a message was sent.
    EXPECT_TRUE(win16::shell::ClickTrayIcon(window, 9, TrayClick::Left));
    Pump();
    EXPECT_TRUE(Only(window, kCallback).empty());
}

TEST_F(NotifyIconTest, ABalloonIsJournaledAndItsClickSentOnce) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON);
    Balloon(data, "Postlet: 2 waiting", "Ann: Lunch\nBob: Minutes");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    // An add with a balloon writes two lines, first the icon's and then the notification's.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(JsonField(journal[1], "event"), "notification");
    EXPECT_EQ(JsonField(journal[1], "title"), "Postlet: 2 waiting");
    EXPECT_EQ(JsonField(journal[1], "text"), "Ann: Lunch\nBob: Minutes");
    EXPECT_EQ(JsonField(journal[1], "level"), "info");

    EXPECT_TRUE(win16::shell::ClickLastBalloon());
    EXPECT_FALSE(win16::shell::ClickLastBalloon()) << "a clicked balloon has gone";
    Pump();
    EXPECT_EQ(Callbacks(), std::vector<LPARAM>{NIN_BALLOONUSERCLICK});

    // An empty text takes a balloon away; a modify without NIF_INFO leaves it be.
    NOTIFYICONDATA again = Data(NIF_ICON);
    Balloon(again, "Postlet: 3 waiting", "Cy: Hello");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &again));
    NOTIFYICONDATA tip = Data(NIF_TIP, "tip");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tip));
    EXPECT_TRUE(win16::shell::ClickBalloon(window, 7));
    // The click above took the balloon away, so it is raised again to have something to remove.
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &again));
    NOTIFYICONDATA gone = Data(0);
    Balloon(gone, "", "");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &gone));
    EXPECT_FALSE(win16::shell::ClickBalloon(window, 7));
}

TEST_F(NotifyIconTest, AWindowThatGoesTakesItsIconsWithIt) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON, "tip");
    Balloon(data, "Title", "Text");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    DestroyWindow(window);
    // The add, its notification, and the delete that the window's end caused without any
    // NIM_DELETE.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(JsonField(journal[2], "action"), "delete");
    EXPECT_FALSE(win16::shell::ClickLastTrayIcon(win16::shell::TrayClick::Left));
    EXPECT_FALSE(win16::shell::ClickLastBalloon());
}

// A desktop's tray that notes what the layer hands it, and shows the icons while `shows` says.
class RecordingHost : public win16::shell::TrayHost {
  public:
    // Both arguments are kept by reference, so they must outlive the host, which stays installed
    // after the test body ends. Without `shows` every icon is accepted.
    explicit RecordingHost(std::vector<std::string>& calls, const bool* shows = nullptr)
        : calls_(calls), shows_(shows) {}
    bool Add(const win16::shell::TrayIcon& icon) override {
        // Noted before the answer is given, so a refused add is in the list too.
        Note("add", icon);
        return shows_ == nullptr || *shows_;
    }
    void Modify(const win16::shell::TrayIcon& icon) override { Note("modify", icon); }
    void Remove(const win16::shell::TrayIcon& icon) override { Note("remove", icon); }
    void ShowBalloon(const win16::shell::TrayIcon& icon, const std::string& title,
                     const std::string&, DWORD) override {
        Note("balloon " + title, icon);
    }
    void HideBalloon(const win16::shell::TrayIcon& icon) override { Note("unballoon", icon); }

  private:
    void Note(const std::string& what, const win16::shell::TrayIcon& icon) {
        calls_.push_back(what + " " + std::to_string(icon.id));
    }
    std::vector<std::string>& calls_;
    const bool* shows_;
};

TEST_F(NotifyIconTest, AHiddenIconStaysOutOfTheTrayAndShowsItsBalloons) {
    win16::shell::SetTrayHost(std::make_unique<RecordingHost>(calls));
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_STATE);
    data.dwState = data.dwStateMask = NIS_HIDDEN;
    Balloon(data, "News", "Text");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_EQ(JsonField(journal[0], "hidden"), "true");
    EXPECT_FALSE(win16::shell::ClickLastTrayIcon(win16::shell::TrayClick::Left))
        << "nobody can click what the tray does not show";
    EXPECT_TRUE(win16::shell::ClickLastBalloon());

    NOTIFYICONDATA shown = Data(NIF_STATE);
    // dwState stays 0 while the mask names NIS_HIDDEN, which clears the bit and shows the icon.
    shown.dwStateMask = NIS_HIDDEN;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &shown));
    NOTIFYICONDATA tip = Data(NIF_TIP, "tip");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tip));
    NOTIFYICONDATA keep = Data(NIF_STATE);
    keep.dwState = NIS_HIDDEN; // outside the mask: no change
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &keep));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    // The hidden add hands over only its balloon. Unhiding gives "add 7", and the tip and the
    // masked-out state give one "modify 7" each. Hiding again gives "remove 7" and a new balloon,
    // and the delete only has that balloon left to withdraw.
    EXPECT_EQ(calls, (std::vector<std::string>{"balloon News 7", "add 7", "modify 7", "modify 7",
                                               "remove 7", "balloon News 7", "unballoon 7"}));
}

// A desktop where no tray takes the icon: NIM_ADD fails and keeps nothing, while a hidden icon
// for balloons is still taken. A tray that comes, and one that goes with the icon, are told to
// every top-level window as "TaskbarCreated"; the lost icon is gone from the layer too.
TEST_F(NotifyIconTest, NoTrayRefusesTheIconAndEveryChangeOfTrayIsAnnounced) {
    shows = false;
    win16::shell::SetTrayHost(std::make_unique<RecordingHost>(calls, &shows));
    HWND other = Make(WS_OVERLAPPEDWINDOW);
    // Registering the same text gives the same message number throughout the system, so this is
    // the number that the announcement carries.
    UINT created = RegisterWindowMessage("TaskbarCreated");
    // The log is not cleared in this test, so the counts add up: 1 after the tray appears, 2 after
    // the icon is lost.
    auto announced = [&](HWND w) { return Only(w, created).size(); };

    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, "tip");
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(JsonField(journal[0], "action"), "refused");
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "a refused icon is not kept";
    EXPECT_FALSE(win16::shell::ClickLastTrayIcon(win16::shell::TrayClick::Left));
    NOTIFYICONDATA hidden = Data(NIF_MESSAGE | NIF_STATE, "", 8);
    hidden.dwState = hidden.dwStateMask = NIS_HIDDEN;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &hidden));
    NOTIFYICONDATA unhide = Data(NIF_STATE, "", 8);
    unhide.dwStateMask = NIS_HIDDEN;
    // Unhiding asks the host, which refuses; the icon is kept and stays hidden.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &unhide)) << "nothing shows it";
    EXPECT_EQ(JsonField(journal.back(), "hidden"), "true");

    win16::shell::TrayAppeared();
    Pump();
    EXPECT_EQ(announced(window), 1u);
    EXPECT_EQ(announced(other), 1u);
    shows = true;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    Balloon(data, "News", "Text");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));

    // Causes no announcement: the count below would otherwise be 3.
    win16::shell::TrayIconLost(window, 8); // hidden: no tray had it
    win16::shell::TrayIconLost(window, 7);
    Pump();
    EXPECT_EQ(JsonField(journal.back(), "action"), "lost");
    EXPECT_EQ(announced(window), 2u);
    EXPECT_EQ(announced(other), 2u);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "the lost icon is gone";
    EXPECT_FALSE(win16::shell::ClickLastBalloon());
    // `data` has carried NIF_INFO since Balloon was called on it, so this add brings the balloon
    // back as well.
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data)) << "and can be added again";
    // The first "add 7" and "add 8" are the refused attempts. The loss withdraws the balloon but
    // gives no "remove 7", as the tray no longer has the icon.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"add 7", "add 8", "add 7", "modify 7", "balloon News 7",
                                        "unballoon 7", "add 7", "balloon News 7"}));
}

// Runs the loop until the script has no action left.
void RunScript() {
    HWND guard = CreateWindow(kClass, "guard", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr);
    // The timer keeps messages coming, so GetMessage returns and the loop's conditions are looked
    // at again even when nothing else happens.
    SetTimer(guard, 1, 100, nullptr);
    MSG m;
    // The clock limit ends the loop if the script never finishes.
    while (!win16::harness::ScriptFinished() && win16::harness::ClockNow() < 10000 &&
           GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    DestroyWindow(guard);
}

TEST_F(NotifyIconTest, TheScriptClicksTheLastIconAndTheLastBalloon) {
    // An older icon with another id: a click that went to it would arrive with wParam 5 and fail
    // the check in Callbacks.
    NOTIFYICONDATA first = Data(NIF_MESSAGE, "", 5);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &first));
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON);
    Balloon(data, "Title", "Text");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    for (const char* line : {"trayicon dblclick", "trayicon rclick", "notification click",
                             "notification click", "trayicon wave", "wait 1"})
        win16::harness::AddScriptLine(line);
    testing::internal::CaptureStderr();
    RunScript();
    std::string errors = testing::internal::GetCapturedStderr();
    Pump();
    EXPECT_EQ(Callbacks(),
              (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                   WM_RBUTTONDOWN, WM_RBUTTONUP, NIN_BALLOONUSERCLICK}));
    EXPECT_NE(errors.find("line 4: notification click: no notification is shown"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("line 5: trayicon wave: expected click"), std::string::npos) << errors;
}

} // namespace
