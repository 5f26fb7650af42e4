// What the window tests share: the headless backend and the virtual clock, a window class whose
// procedure records every message it gets, a way to compare message orders (a mismatch prints
// both lists by name), and a clean-up that leaves no window, timer, message or script behind.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "backend/backend.h"
#include "backend/headless/headless_backend.h"
#include "harness/clock.h"
#include "harness/script.h"
#include "user/window_internal.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace window_tests {

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Recorded>& Log() {
    static std::vector<Recorded> log;
    return log;
}

// A test may answer a message itself instead of DefWindowProc.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>& Override() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> answer;
    return answer;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (Override() && Override()(hwnd, message, wParam, lParam, result)) return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr HINSTANCE kInstance = 0x2F00;
constexpr const char* kClass = "RecordingWindow";
constexpr const char* kDoubleClickClass = "RecordingDblClk";

inline std::string MessageName(UINT m) {
    static const std::pair<UINT, const char*> names[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUERYOPEN, "WM_QUERYOPEN"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_PAINTICON, "WM_PAINTICON"},
        {WM_ICONERASEBKGND, "WM_ICONERASEBKGND"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    };
    for (const auto& [value, name] : names)
        if (value == m) return name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", m);
    return hex;
}

inline std::string Names(const std::vector<UINT>& messages) {
    std::string out;
    for (UINT m : messages) out += (out.empty() ? "" : ", ") + MessageName(m);
    return "{" + out + "}";
}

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
    static std::vector<UINT> MessagesOf(HWND hwnd) {
        std::vector<UINT> out;
        for (const auto& r : Log())
            if (r.hwnd == hwnd && r.message != WM_GETTEXT && r.message != WM_GETTEXTLENGTH)
                out.push_back(r.message);
        return out;
    }

    static std::vector<Recorded> Only(HWND hwnd, UINT message) {
        std::vector<Recorded> out;
        for (const auto& r : Log())
            if (r.hwnd == hwnd && r.message == message) out.push_back(r);
        return out;
    }
};

#define EXPECT_MESSAGES(actual, ...)                                                               \
    do {                                                                                           \
        std::vector<UINT> expected_ = {__VA_ARGS__};                                               \
        std::vector<UINT> actual_ = (actual);                                                      \
        EXPECT_EQ(actual_, expected_) << "  actual:   " << window_tests::Names(actual_)            \
                                      << "\n  expected: " << window_tests::Names(expected_);       \
    } while (0)

} // namespace window_tests
