// A fixture for tests that call the program's procedures directly: the fixed buffers, the
// program's resources, a stand-in main window with the program's system-menu commands, and the
// poll and mail state as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <win16/resource.h>

#include "app/allocbuffers.h"
#include "app/headerview.h"
#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "app/pollwait.h"
#include "app/programstate.h"
#include "app/winmain.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "kernel/kernel_internal.h"
#include "mail/headerlist.h"

class ProgramWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        ASSERT_EQ(AllocateBuffers(), BuffersReady);
        ProgramInstance = win16::kernel::ProgramInstance();
        RegisterResources(ProgramInstance, ProgramResources);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = ProgramInstance;
        wc.lpszClassName = "PostletTestMain";
        RegisterClass(&wc);
        MainWindow = CreateWindow("PostletTestMain", "Postlet",
                                  WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 100, 100, 300, 200,
                                  0, 0, ProgramInstance, nullptr);
        ASSERT_NE(MainWindow, 0);
        AppendCommands();
        PollWaitThunk = POLLWAITDLGPROC;

        HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        TEXTMETRIC tm{};
        GetTextMetrics(display, &tm);
        DeleteDC(display);
        LineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
        CharWidth = tm.tmAveCharWidth;
        TextWidth = static_cast<int16_t>(51 * CharWidth);
        EntryGap = static_cast<int16_t>(2 * LineHeight);

        Settings.PollInterval = 5;
        Settings.AlarmInterval = 30;
        Settings.WindowAction = ActionNone;
        Settings.SoundOption = SoundBeep;
    }

    void TearDown() override {
        if (PollWaitDialog != 0) DestroyWindow(PollWaitDialog);
        PollWaitDialog = 0;
        DestroyWindow(MainWindow);
        MainWindow = 0;
        SystemMenu = 0;
        FreeBuffers();
    }

    // The next message posted to the main window (WM_NULL when none), taken from the queue;
    // painting on the way is dispatched.
    static MSG TakePosted() {
        MSG msg{};
        while (PeekMessage(&msg, MainWindow, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_PAINT) return msg;
            DispatchMessage(&msg);
        }
        return MSG{};
    }

    static BOOL Grayed(UINT command) {
        return (GetMenuState(SystemMenu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
};
