// The task table: the program's own task is the first and stays; tasks that the system starts
// come and go with their handles, host processes and order; the table refuses a task when no
// handle is left instead of giving one out twice.
#include <gtest/gtest.h>

#include <windows.h>

#include "kernel/kernel_internal.h"
#include "kernel/tasks.h"

#include <set>
#include <vector>

namespace {

using namespace win16::kernel;

// Exercises the task table through adding, finding, attaching a host process and removing. The
// table is shared by the whole process, and the tests expect it to hold just the program's task
// when they start, so each one removes what it adds. Handles copies the handles in table order,
// which lets a single comparison check both membership and order.
std::vector<HTASK> Handles() {
    std::vector<HTASK> out;
    for (const Task& task : Tasks()) out.push_back(task.handle);
    return out;
}

TEST(Tasks, TheProgramIsTheFirstTaskAndStays) {
    HTASK program = GetCurrentTask();
    ASSERT_NE(program, 0);
    EXPECT_EQ(program, ProgramTask());
    const Task* task = FindTask(program);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->instance, ProgramInstance());
    EXPECT_EQ(task->module, ProgramModule());
    EXPECT_NE(task->module, task->instance);
    EXPECT_EQ(task->hostProcess, 0) << "it runs in this process";
    ASSERT_FALSE(Tasks().empty());
    EXPECT_EQ(Tasks().front().handle, program);
    EXPECT_FALSE(RemoveTask(program));
    EXPECT_FALSE(AttachHostProcess(program, 4242));
    // The refused attach must also leave the entry untouched.
    EXPECT_EQ(FindTask(program)->hostProcess, 0);

    // Its module names the same file as its instance.
    char byInstance[128], byModule[128];
    // The returned lengths are compared first, then the text.
    EXPECT_EQ(GetModuleFileName(task->instance, byInstance, sizeof byInstance),
              GetModuleFileName(task->module, byModule, sizeof byModule));
    EXPECT_STREQ(byInstance, byModule);
}

TEST(Tasks, StartedTasksComeAndGoWithTheirHostProcesses) {
    HTASK program = ProgramTask();
    HTASK first = AddTask(0x2101, 0x2103);
    HTASK second = AddTask(0x2201, 0x2203);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_EQ(std::set<HTASK>({program, first, second}).size(), 3u) << "each its own handle";
    EXPECT_EQ(Handles(), (std::vector<HTASK>{program, first, second}));
    EXPECT_EQ(FindTask(first)->instance, 0x2101);
    EXPECT_EQ(FindTask(first)->module, 0x2103);
    EXPECT_EQ(GetCurrentTask(), program) << "the program stays the task that runs here";

    EXPECT_TRUE(AttachHostProcess(first, 4242));
    EXPECT_EQ(TaskOfHostProcess(4242), first);
    EXPECT_EQ(TaskOfHostProcess(4343), 0);
    // The program's entry stores 0 as its host process, so a plain search for 0 would wrongly find
    // it.
    EXPECT_EQ(TaskOfHostProcess(0), 0) << "the program's 0 names no host process";
    EXPECT_FALSE(AttachHostProcess(0x7777, 4343)) << "no such task";

    EXPECT_TRUE(RemoveTask(first));
    EXPECT_FALSE(RemoveTask(first));
    EXPECT_EQ(FindTask(first), nullptr);
    // Removing the task also ends the lookup by its process id.
    EXPECT_EQ(TaskOfHostProcess(4242), 0);
    EXPECT_EQ(Handles(), (std::vector<HTASK>{program, second}));
    HTASK third = AddTask(0x2301, 0x2303);
    EXPECT_NE(third, first) << "a gone task's handle does not name the next one at once";
    EXPECT_TRUE(RemoveTask(third));
    EXPECT_TRUE(RemoveTask(second));
    EXPECT_EQ(Handles(), (std::vector<HTASK>{program}));
}

TEST(Tasks, AFullTableRefusesInsteadOfGivingAHandleTwice) {
    // Starts with the program's handle, so giving that one out again is caught as well.
    std::set<HTASK> given{ProgramTask()};
    std::vector<HTASK> added;
    for (;;) {
        HTASK task = AddTask(0x2101, 0x2103);
        if (task == 0) break;
        EXPECT_TRUE(given.insert(task).second) << "handle " << task << " given twice";
        added.push_back(task);
        // Ends the loop if AddTask never answers 0.
        ASSERT_LT(added.size(), 0x10000u) << "the table never fills";
    }
    EXPECT_GT(added.size(), 1000u);
    // A handle is free again once its task has gone.
    ASSERT_TRUE(RemoveTask(added[5]));
    // In a full table the handle just freed is the only one left, so it must come back. In the
    // test above others were still free, and the new task got a different one.
    EXPECT_EQ(AddTask(0x2101, 0x2103), added[5]);
    // The refilled added[5] is a live task again, so every removal here succeeds.
    for (HTASK task : added) EXPECT_TRUE(RemoveTask(task));
    EXPECT_EQ(Handles(), (std::vector<HTASK>{ProgramTask()}));
}

} // namespace
