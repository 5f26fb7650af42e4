// What the window tests share: the headless backend and the virtual clock, a window class whose
// procedure records every message it gets and how it came (message_sequence.h compares such
// records with an expected order), and a clean-up that leaves no window, timer, message, hook or
// script behind.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "backend/backend.h"
#include "backend/headless/headless_backend.h"
#include "harness/clock.h"
#include "harness/script.h"
#include "user/window_internal.h"

#include "message_sequence.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace window_tests {

inline std::vector<Recorded>& Log() {
    static std::vector<Recorded> log;
    return log;
}

// A test may answer a message itself instead of DefWindowProc.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>& Override() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> answer;
    return answer;
}

// How the next recorded message came: the message the queue handed out last, until a window
// procedure gets it, and whether the innermost recorded message is in its DefWindowProc.
struct Arrival {
    bool taken = false;
    MSG message{};
    bool inDefWindowProc = false;
    HHOOK hook = 0;
};
inline Arrival& Arrivals() {
    static Arrival arrival;
    return arrival;
}

inline LRESULT CALLBACK NoteTakenMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (const MSG* msg = LPARAM_POINTER(MSG, lParam)) {
        Arrivals().taken = true;
        Arrivals().message = *msg;
    }
    return CallNextHookEx(Arrivals().hook, code, wParam, lParam);
}

// The way the message now arriving at a recording procedure came (see message_sequence.h).
inline unsigned HowArrived(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Arrival& a = Arrivals();
    unsigned how = sent;
    if (a.taken && a.message.hwnd == hwnd && a.message.message == message &&
        a.message.wParam == wParam && a.message.lParam == lParam) {
        a.taken = false;
        how = posted;
    }
    if (a.inDefWindowProc) how |= defwinproc;
    return how;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam, HowArrived(hwnd, message, wParam, lParam)});
    Arrival& a = Arrivals();
    bool outer = a.inDefWindowProc;
    a.inDefWindowProc = false;
    LRESULT result = 0;
    if (Override() && Override()(hwnd, message, wParam, lParam, result)) {
        a.inDefWindowProc = outer;
        return result;
    }
    a.inDefWindowProc = true;
    result = DefWindowProc(hwnd, message, wParam, lParam);
    a.inDefWindowProc = outer;
    return result;
}

constexpr HINSTANCE kInstance = 0x2F00;
constexpr const char* kClass = "RecordingWindow";
constexpr const char* kDoubleClickClass = "RecordingDblClk";

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::backend::SetCurrent(win16::backend::CreateHeadlessBackend());
        win16::harness::SetVirtualClock(true);
        win16::harness::ClearScript();
        ASSERT_TRUE(RecordingClass(kClass, 0, 0, GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(RecordingClass(kDoubleClickClass, CS_DBLCLKS, 0, GetStockObject(WHITE_BRUSH)));
        Log().clear();
        Override() = nullptr;
        // A test whose TearDown never came left its hook: NoteTakenMessage hands on to the one
        // hook it knows, so two of them would call each other without end.
        if (Arrivals().hook != 0) UnhookWindowsHookEx(Arrivals().hook);
        Arrivals() = Arrival{};
        Arrivals().hook =
            SetWindowsHookEx(WH_GETMESSAGE, NoteTakenMessage, kInstance, GetCurrentTask());
        ASSERT_NE(Arrivals().hook, 0);
    }

    // A class whose windows RecordingProc records, registered by the first test that asks for it
    // and kept for the rest of the run.
    static bool RecordingClass(LPCSTR name, UINT style, HICON icon = 0, HBRUSH background = 0) {
        WNDCLASS wc{};
        if (GetClassInfo(kInstance, name, &wc)) return true;
        wc.style = style;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = kInstance;
        wc.hIcon = icon;
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        return RegisterClass(&wc) != 0;
    }

    void TearDown() override {
        Override() = nullptr;
        std::vector<HWND> tops = win16::user::TopLevelWindows();
        for (HWND h : tops) DestroyWindow(h);
        Release();
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        }
        win16::harness::ClearScript();
        win16::harness::SetVirtualClock(false);
        UnhookWindowsHookEx(Arrivals().hook);
        Arrivals() = Arrival{};
        Log().clear();
    }

    // Lets go of every key and button a test may have left down.
    static void Release() {
        for (int vk : {VK_MENU, VK_SHIFT, VK_CONTROL})
            if (GetKeyState(vk) < 0) win16::user::QueueKey(vk, false, false, false);
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        }
    }

    static HWND Make(DWORD style, int x = 100, int y = 100, int cx = 300, int cy = 200,
                     const char* className = kClass, HWND parent = 0, const char* title = "Test") {
        return CreateWindow(className, title, style, x, y, cx, cy, parent, 0, kInstance, nullptr);
    }

    // Takes and dispatches what the queue holds now, without waiting.
    static void Pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    // The messages one window got since the log was last cleared; the text questions that
    // drawing a caption may ask are left out, as Windows leaves them optional.
    static std::vector<Recorded> SequenceOf(HWND hwnd) {
        std::vector<Recorded> out;
        for (const auto& r : Log())
            if (r.hwnd == hwnd && r.message != WM_GETTEXT && r.message != WM_GETTEXTLENGTH)
                out.push_back(r);
        return out;
    }

    // The messages of the kinds `only` that one window got.
    static std::vector<Recorded> SequenceOf(HWND hwnd, std::initializer_list<UINT> only) {
        std::vector<Recorded> out;
        for (const auto& r : SequenceOf(hwnd))
            if (std::find(only.begin(), only.end(), r.message) != only.end()) out.push_back(r);
        return out;
    }

    static std::vector<Recorded> Only(HWND hwnd, UINT message) {
        std::vector<Recorded> out;
        for (const auto& r : Log())
            if (r.hwnd == hwnd && r.message == message) out.push_back(r);
        return out;
    }
};

} // namespace window_tests
