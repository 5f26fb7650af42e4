// TOOLHELP over real host children: the task list with the program's task and every started task
// that still runs, the task-exit notification from the event loop with the ending task as the
// current one, and no zombie left behind.
#include "kernel/tasks.h"
#include "platform/kernel/host_child.h"

#include <toolhelp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/wait.h>
#include <vector>

namespace {

// Takes a snapshot of the task list. One entry is reused for the whole walk, so it is copied into
// the vector before TaskNext overwrites it.
std::vector<TASKENTRY> TaskList() {
    std::vector<TASKENTRY> list;
    TASKENTRY entry;
    // The caller states the entry's size before the first call. TaskFirst refuses a size it does
    // not know, as the first test shows with 36.
    entry.dwSize = 40;
    for (BOOL more = TaskFirst(&entry); more; more = TaskNext(&entry)) list.push_back(entry);
    return list;
}

// What one callback call saw. Second fills `current` with 0 and `listed` with false, so its
// records can be told from Record's.
struct Exit {
    HTASK current;
    DWORD data;
    bool listed; // the ending task was still in the task list
};
// Global because a notification callback receives no pointer of the test's own; the callbacks
// append and the tests read.
std::vector<Exit> exits;
// What Record returns to the notifier. A nonzero value ends the round before later callbacks are
// asked.
BOOL answer = 0;

BOOL CALLBACK Record(WORD id, DWORD data) {
    if (id == NFY_EXITTASK) {
        // The ending task is the current one just while the notification runs, so both it and the
        // list are read here and not later in the test.
        HTASK current = GetCurrentTask();
        bool listed = false;
        for (const TASKENTRY& entry : TaskList()) listed = listed || entry.hTask == current;
        exits.push_back({current, data, listed});
    }
    return answer;
}

// Records a call whatever the notification is; a test proves that it was skipped by finding no
// extra record.
BOOL CALLBACK Second(WORD id, DWORD data) {
    exits.push_back({0, data, false});
    return 0;
}

class ToolhelpTest : public HostChildTest {
  protected:
    void SetUp() override {
        HostChildTest::SetUp();
        // Both globals outlive a test, so records or an answer left by an earlier one are dropped
        // here.
        exits.clear();
        answer = 0;
    }
    void TearDown() override {
        // Task 0 means the calling task. The result is ignored because a test may have
        // unregistered already or may not have registered at all.
        NotifyUnRegister(0);
        HostChildTest::TearDown();
    }
    // Reads the process id that the child printed after "pid=". Output without that mark gives 0,
    // which the caller's check for a positive id turns into a failure.
    int Pid(const std::string& name) {
        std::string out = Output(name);
        auto at = out.find("pid=");
        return at == std::string::npos ? 0 : std::stoi(out.substr(at + 4));
    }
};

TEST_F(ToolhelpTest, TheTaskListHoldsTheProgramAndTheRunningTasks) {
    std::vector<TASKENTRY> alone = TaskList();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].hTask, GetCurrentTask());
    // The program's module is named by its file, as GetModuleFileName tells it.
    char file[256] = "";
    GetModuleFileName(alone[0].hInst, file, sizeof file);
    std::string stem = file;
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
    // kept.
    stem = stem.substr(stem.find_last_of("\\:") + 1);
    // A module name has at most 8 characters. A name with no dot gives npos, and then the 8 wins:
    // "first-reader" becomes "first-re".
    stem = stem.substr(0, std::min<size_t>(stem.find('.'), 8));
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(alone[0].szModule, stem);
    EXPECT_EQ(alone[0].hNext, 0);

    Reader("first-reader");
    Reader("mutt");
    UINT first = WinExec("first-reader", SW_SHOWNORMAL);
    UINT second = WinExec("mutt", SW_SHOWNORMAL);
    // WinExec answers an instance handle on success and an error code below 32 on failure.
    ASSERT_GE(first, 32u);
    ASSERT_GE(second, 32u);
    std::vector<TASKENTRY> list = TaskList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].hTask, GetCurrentTask());
    EXPECT_EQ(list[1].hInst, first);
    EXPECT_EQ(list[2].hInst, second);
    EXPECT_STREQ(list[1].szModule, "FIRST-RE");
    EXPECT_STREQ(list[2].szModule, "MUTT");
    for (const TASKENTRY& entry : list) {
        EXPECT_EQ(entry.dwSize, 40u);
        EXPECT_NE(entry.hModule, entry.hInst);
        EXPECT_GT(entry.hInst, 32);
    }
    EXPECT_EQ(list[1].hTaskParent, GetCurrentTask());

    TASKENTRY wrongSize;
    wrongSize.dwSize = 36;
    EXPECT_FALSE(TaskFirst(&wrongSize));

    Release("first-reader");
    // The child ends in its own time, so the loop is pumped until its entry is gone. The second
    // child then moves up from index 2 to 1.
    ASSERT_TRUE(PumpUntil([&] { return TaskList().size() == 2; }));
    EXPECT_EQ(TaskList()[1].hInst, second);
    Release("mutt");
    ASSERT_TRUE(PumpUntil([&] { return TaskList().size() == 1; }));
}

TEST_F(ToolhelpTest, TheEndOfAStartedTaskIsNotifiedAsTheEndingTaskAndReaped) {
    ASSERT_TRUE(NotifyRegister(0, Record, NF_NORMAL));
    EXPECT_FALSE(NotifyRegister(0, Record, NF_NORMAL)) << "one callback a task";
    EXPECT_FALSE(NotifyRegister(0x7777, Record, NF_NORMAL)) << "no such task";
    Reader("reader", 263); // the exit code's low byte is 7
    UINT instance = WinExec("reader", SW_SHOWNORMAL);
    ASSERT_GE(instance, 32u);
    // A started task is listed after the program, so with one child the last entry is the new one.
    HTASK task = TaskList().back().hTask;
    int pid = Pid("reader");
    ASSERT_GT(pid, 0);

    // The result is dropped on purpose: running out of time is the expected outcome while the
    // child is held.
    PumpUntil([] { return !exits.empty(); }, 300);
    EXPECT_TRUE(exits.empty()) << "the task still runs";
    Release("reader");
    ASSERT_TRUE(PumpUntil([] { return !exits.empty(); }));
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].current, task);
    EXPECT_EQ(exits[0].data, 7u);
    EXPECT_TRUE(exits[0].listed) << "the task is listed while its end is notified";
    // Once the callback has returned, the program is the current task again.
    EXPECT_EQ(GetCurrentTask(), TaskList().front().hTask);
    EXPECT_EQ(TaskList().size(), 1u);
    // Cleared so that the ECHILD below comes from this waitpid. A zombie would give its pid and a
    // running child 0; -1 with ECHILD means the child was already collected.
    errno = 0;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "reaped already, no zombie";
    EXPECT_EQ(errno, ECHILD);

    EXPECT_TRUE(NotifyUnRegister(0));
    EXPECT_FALSE(NotifyUnRegister(0));
    Reader("again");
    ASSERT_GE(WinExec("again", SW_SHOWNORMAL), 32u);
    Release("again");
    ASSERT_TRUE(PumpUntil([] { return TaskList().size() == 1; }));
    EXPECT_EQ(exits.size(), 1u) << "nothing is called once unregistered";
}

TEST_F(ToolhelpTest, ACallbackThatHandlesTheNotificationEndsItsRound) {
    // Callbacks of other tasks are not made here; the program's own comes first, and one that
    // answers nonzero keeps the notification from the ones after it.
    ASSERT_TRUE(NotifyRegister(0, Record, NF_NORMAL));
    Reader("reader");
    ASSERT_GE(WinExec("reader", SW_SHOWNORMAL), 32u);
    HTASK child = TaskList().back().hTask;
    ASSERT_TRUE(NotifyRegister(child, Second, NF_NORMAL));
    // Set before the child is released, so Record already answers nonzero when the notification
    // comes.
    answer = 1;
    Release("reader");
    ASSERT_TRUE(PumpUntil([] { return TaskList().size() == 1; }));
    // A second record here would mean that the child's own callback was called too.
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].current, child);
    EXPECT_FALSE(NotifyUnRegister(child)) << "an ended task's registration goes with it";
}

} // namespace
