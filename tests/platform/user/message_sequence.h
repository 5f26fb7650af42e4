// Message orders written down as data and compared with what a window procedure saw.
//
// Each message a recording procedure gets is recorded with how it came: sent (SendMessage, or a
// call from inside USER) or posted (taken from the queue by GetMessage or PeekMessage, which a
// get-message hook notes, and then dispatched), and whether it came while DefWindowProc of a
// recorded message ran. An expectation is a list of records
//
//     {WM_NCCREATE, sent}, {WM_SIZE, sent | defwinproc | wparam, SIZE_RESTORED},
//     {WM_PAINT, posted}, {WM_GETMINMAXINFO, sent | optional},
//
// in which each entry says sent or posted, defwinproc where it comes from DefWindowProc,
// optional where it may be missing, and wparam or lparam where the parameter matters. Every
// message recorded must be expected, in order; a mismatch prints both lists.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace window_tests {

enum SequenceFlag : unsigned {
    sent = 0x01,
    posted = 0x02,
    defwinproc = 0x04,
    optional = 0x08,
    wparam = 0x10,
    lparam = 0x20,
};

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned how = sent; // sent or posted, with defwinproc
};

struct ExpectedMessage {
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    HWND hwnd = 0; // checked when given, for an order across windows
};

inline std::string MessageName(UINT m) {
    static const std::pair<UINT, const char*> names[] = {
        {WM_NULL, "WM_NULL"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETREDRAW, "WM_SETREDRAW"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUERYENDSESSION, "WM_QUERYENDSESSION"},
        {WM_QUIT, "WM_QUIT"},
        {WM_QUERYOPEN, "WM_QUERYOPEN"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
        {WM_ENDSESSION, "WM_ENDSESSION"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_CTLCOLOR, "WM_CTLCOLOR"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_PAINTICON, "WM_PAINTICON"},
        {WM_ICONERASEBKGND, "WM_ICONERASEBKGND"},
        {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
        {WM_DRAWITEM, "WM_DRAWITEM"},
        {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_DELETEITEM, "WM_DELETEITEM"},
        {WM_VKEYTOITEM, "WM_VKEYTOITEM"},
        {WM_CHARTOITEM, "WM_CHARTOITEM"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_GETFONT, "WM_GETFONT"},
        {WM_QUERYDRAGICON, "WM_QUERYDRAGICON"},
        {WM_COMPAREITEM, "WM_COMPAREITEM"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_GETDLGCODE, "WM_GETDLGCODE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_NCRBUTTONDOWN, "WM_NCRBUTTONDOWN"},
        {WM_NCRBUTTONUP, "WM_NCRBUTTONUP"},
        {WM_NCRBUTTONDBLCLK, "WM_NCRBUTTONDBLCLK"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_DEADCHAR, "WM_DEADCHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_INITMENU, "WM_INITMENU"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
        {WM_MENUSELECT, "WM_MENUSELECT"},
        {WM_MENUCHAR, "WM_MENUCHAR"},
        {WM_ENTERIDLE, "WM_ENTERIDLE"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_CUT, "WM_CUT"},
        {WM_COPY, "WM_COPY"},
        {WM_PASTE, "WM_PASTE"},
        {WM_CLEAR, "WM_CLEAR"},
        {WM_UNDO, "WM_UNDO"},
    };
    for (const auto& [value, name] : names)
        if (value == m) return name;
    char text[24];
    if (m >= WM_USER)
        std::snprintf(text, sizeof text, "WM_USER+%u", static_cast<unsigned>(m - WM_USER));
    else
        std::snprintf(text, sizeof text, "0x%04X", m);
    return text;
}

namespace sequence_detail {

inline std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

inline std::string Describe(UINT message, unsigned flags, WPARAM wParam, LPARAM lParam, HWND hwnd,
                            bool allParams) {
    std::string out = MessageName(message);
    if (hwnd != 0) out += " to " + Hex(hwnd);
    if (flags & sent) out += " sent";
    if (flags & posted) out += " posted";
    if (flags & defwinproc) out += " defwinproc";
    if (flags & optional) out += " optional";
    if (allParams || (flags & wparam)) out += " wParam=" + Hex(wParam);
    if (allParams || (flags & lparam)) out += " lParam=" + Hex(static_cast<DWORD>(lParam));
    return out;
}

inline bool Matches(const ExpectedMessage& e, const Recorded& r) {
    return e.message == r.message && (e.flags & (sent | posted)) == (r.how & (sent | posted)) &&
           ((e.flags & defwinproc) != 0) == ((r.how & defwinproc) != 0) &&
           (!(e.flags & wparam) || e.wParam == r.wParam) &&
           (!(e.flags & lparam) || e.lParam == r.lParam) && (e.hwnd == 0 || e.hwnd == r.hwnd);
}

} // namespace sequence_detail

// True when `actual` is `expected` with some optional entries left out; otherwise a failure that
// lists both sides and where they part.
inline ::testing::AssertionResult SequenceIs(const std::vector<Recorded>& actual,
                                             const std::vector<ExpectedMessage>& expected) {
    using namespace sequence_detail;
    for (const auto& e : expected)
        if (((e.flags & sent) != 0) == ((e.flags & posted) != 0))
            return ::testing::AssertionFailure()
                   << "the expectation of " << MessageName(e.message) << " must say sent or posted";
    size_t i = 0, j = 0;
    while (i < expected.size() && j < actual.size()) {
        if (Matches(expected[i], actual[j])) {
            ++i;
            ++j;
        } else if (expected[i].flags & optional) {
            ++i;
        } else {
            break;
        }
    }
    while (i < expected.size() && (expected[i].flags & optional) && j == actual.size()) ++i;
    if (i == expected.size() && j == actual.size()) return ::testing::AssertionSuccess();

    auto failure = ::testing::AssertionFailure();
    failure << "the messages part at expected entry " << i << ", recorded message " << j
            << "\n  recorded:\n";
    for (size_t k = 0; k < actual.size(); ++k)
        failure << (k == j ? "  > " : "    ") << k << " "
                << Describe(actual[k].message, actual[k].how, actual[k].wParam, actual[k].lParam,
                            actual[k].hwnd, true)
                << "\n";
    failure << "  expected:\n";
    for (size_t k = 0; k < expected.size(); ++k)
        failure << (k == i ? "  > " : "    ") << k << " "
                << Describe(expected[k].message, expected[k].flags, expected[k].wParam,
                            expected[k].lParam, expected[k].hwnd, false)
                << "\n";
    return failure;
}

} // namespace window_tests
