// What the tests of USER's visible parts share, on top of the window tests' fixture: queued
// clicks, drags and key strokes (the real input path), and a watchdog. The frame, menus and
// dialogs run modal loops that wait in GetMessage; should one of them wait for input that the
// test never queued, the watchdog's timer (far ahead on the virtual clock) breaks every loop
// and the test fails instead of hanging.
#pragma once

#include "window_fixture.h"

#include "user/dialog_internal.h"

#include <initializer_list>

namespace ui_tests {

using namespace window_tests;
using win16::user::QueueKey;
using win16::user::QueueMouseButton;
using win16::user::QueueMouseMove;

inline bool& WatchdogFired() {
    static bool fired = false;
    return fired;
}

inline void CALLBACK WatchdogProc(HWND, UINT, UINT, DWORD) {
    WatchdogFired() = true;
    ReleaseCapture();
    for (HWND h : win16::user::TopLevelWindows())
        if (win16::user::DialogOf(h) != nullptr) EndDialog(h, -2);
    QueueKey(VK_ESCAPE, true, false, false);
    QueueKey(VK_ESCAPE, false, false, false);
}

class UiTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        WatchdogFired() = false;
        watchdog_ = SetTimer(0, 0, 60000, WatchdogProc);
    }
    void TearDown() override {
        KillTimer(0, watchdog_);
        EXPECT_FALSE(WatchdogFired()) << "a modal loop waited for input that never came";
        WindowTest::TearDown();
    }

    static void Click(int x, int y, int button = 1) {
        QueueMouseMove(x, y);
        QueueMouseButton(button, true, x, y);
        QueueMouseButton(button, false, x, y);
    }
    static void DoubleClick(int x, int y) {
        Click(x, y);
        QueueMouseButton(1, true, x, y);
        QueueMouseButton(1, false, x, y);
    }
    static void Drag(int x, int y, int toX, int toY) {
        QueueMouseMove(x, y);
        QueueMouseButton(1, true, x, y);
        QueueMouseMove((x + toX) / 2, (y + toY) / 2);
        QueueMouseMove(toX, toY);
        QueueMouseButton(1, false, toX, toY);
    }
    static void Keys(std::initializer_list<int> keys, bool alt = false) {
        for (int vk : keys) {
            QueueKey(vk, true, alt, false);
            QueueKey(vk, false, alt, false);
        }
    }
    static void Keys(const std::vector<int>& keys) {
        for (int vk : keys) {
            QueueKey(vk, true, false, false);
            QueueKey(vk, false, false, false);
        }
    }
    static void AltKey(int vk) {
        QueueKey(VK_MENU, true, false, false);
        QueueKey(vk, true, true, false);
        QueueKey(vk, false, true, false);
        QueueKey(VK_MENU, false, false, false);
    }

    // The messages of one kind that a window got, with their wParam.
    static std::vector<WPARAM> Params(HWND hwnd, UINT message) {
        std::vector<WPARAM> out;
        for (const auto& r : Only(hwnd, message)) out.push_back(r.wParam);
        return out;
    }

    // Takes what is queued and hands it through the dialog's keyboard interface first.
    static void PumpDialog(HWND dialog) {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
            if (IsWindow(dialog) && IsDialogMessage(dialog, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    UINT watchdog_ = 0;
};

} // namespace ui_tests
