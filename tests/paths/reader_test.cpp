// The reader's watch, called directly with a real child: the task found by its instance is
// watched through the notification and by its module through the task list, which the tick looks
// at every fourth second; the notification tells the main window only of the reader's own end.
#include "app/program_window.h"

#include "app/polldriver.h"
#include "kernel/tasks.h"
#include "paths/reader.h"
#include "sources/netware.h"
#include "support/test_support.h"

#include <toolhelp.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ReaderWatch : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        testing_support::MapDrives("C=" + dir_.path().string(), dir_.path());
        dir_.Write("reader", "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do sleep 0.02; done\n");
        fs::permissions(dir_.path() / "reader", fs::perms::owner_all);
        std::string mail = "From: Someone <someone@example.org>\nSubject: Test\n\n";
        dir_.Write("INBOX", mail + std::string(300 - mail.size(), 'x'));
        ScanPath = path_;
    }
    void TearDown() override {
        dir_.Write("reader.go", "");
        EndedWithin([] { return win16::kernel::Tasks().size() == 1; });
        ScanPath = Settings.MailFileExpanded;
        ProgramWindow::TearDown();
        // The folder goes with the test: the process is not left in a deleted one.
        testing_support::MapDrives("", fs::temp_directory_path());
    }
    static bool EndedWithin(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        MSG msg;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    testing_support::TempDir dir_;
    char path_[16] = "C:\\INBOX";
};

TEST_F(ReaderWatch, TheTaskIsFoundByItsInstanceOrItsModule) {
    UINT instance = WinExec("C:\\reader", SW_SHOWNORMAL);
    ASSERT_GE(instance, 32u);
    HTASK task = win16::kernel::Tasks().back().handle;
    const win16::kernel::Task* record = win16::kernel::FindTask(task);
    ASSERT_NE(record, nullptr);

    ReaderTaskPolled = 1;
    EXPECT_EQ(FindReaderTask(static_cast<HINSTANCE>(instance)), task);
    EXPECT_EQ(ReaderTaskPolled, 0) << "an instance is watched through the notification";
    EXPECT_EQ(FindReaderTask(record->module), task);
    EXPECT_EQ(ReaderTaskPolled, 1) << "a module is watched through the task list";
    EXPECT_EQ(FindReaderTask(0x7777), 0);
}

TEST_F(ReaderWatch, TheTaskListIsLookedAtEveryFourthTickAndItsEndPollsAtOnce) {
    ASSERT_GE(WinExec("C:\\reader", SW_SHOWNORMAL), 32u);
    ReaderTask = win16::kernel::Tasks().back().handle;
    ReaderWatched = ReaderTaskPolled = 1;
    Settings.SuspendPoll = 1;
    Settings.PollInterval = 60;
    dir_.Write("reader.go", "");
    ASSERT_TRUE(EndedWithin([] { return win16::kernel::Tasks().size() == 1; }));

    struct Tick {
        int16_t countdown;
        WORD watched; // after the tick
        bool polled;
    };
    // 3 is no multiple of 4: the end is not seen yet; on 4 it is, and the same tick polls.
    for (Tick tick : {Tick{3, 1, false}, Tick{4, 0, true}}) {
        SCOPED_TRACE(tick.countdown);
        PollCountdown = tick.countdown;
        MailStamp = 0;
        TIMERPROC(MainWindow, WM_TIMER, PollTimer, 0);
        EXPECT_EQ(ReaderWatched, tick.watched);
        EXPECT_EQ(MailStamp, tick.polled ? 300u : 0u);
    }
}

TEST_F(ReaderWatch, TheNotificationPostsOnlyTheReadersEnd) {
    ASSERT_GE(WinExec("C:\\reader", SW_SHOWNORMAL), 32u);
    HTASK reader = win16::kernel::Tasks().back().handle;
    ReaderTask = reader;
    while (TakePosted().message != WM_NULL) {
    }
    struct Case {
        const char* name;
        WORD id;
        HTASK current;
        bool posts;
    };
    const Case cases[] = {
        {"the reader ends", NFY_EXITTASK, reader, true},
        {"another task ends", NFY_EXITTASK, win16::kernel::ProgramTask(), false},
        {"another notification", NFY_STARTTASK, reader, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win16::kernel::CurrentTaskScope current(c.current);
        EXPECT_EQ(NOTIFYPROC(c.id, 0), 0) << "the others see it too";
        MSG posted = TakePosted();
        EXPECT_EQ(posted.message == WM_USER && posted.wParam == 1 && posted.lParam == 0, c.posts);
    }
}

} // namespace
