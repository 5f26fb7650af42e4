// The mouse on the frame and the system commands that track: a press on the caption moves the
// window, on the sizing border sizes it, on a caption box pushes it until the release, on the
// system-menu box opens the system menu; a double click on the caption maximizes or restores,
// on the system-menu box closes. An icon moves when dragged and opens its system menu when
// clicked; a double click restores it. Moving and sizing run a modal loop that ends at the
// release (or Enter), Escape cancelling, and the window takes its new place once, at the end,
// with the messages of SetWindowPos (WM_MOVE, WM_SIZE).
#include "user/drag_outline.h"
#include "user/menu_internal.h"
#include "user/modal_loop.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/scrollbar_internal.h"

#include <algorithm>
#include <cstdlib>

namespace win16::user {
namespace {

// The WMSZ_ edges of SC_SIZE's low bits: 1 left, 2 right, 3 top, 4 top-left, 5 top-right,
// 6 bottom, 7 bottom-left, 8 bottom-right, which are the HT codes less 9.
constexpr int kSizeEdgeOffset = HTLEFT - 1;
constexpr int kKeyboardStep = 8; // pixels an arrow key moves the outline

bool EdgeHasLeft(int edge) {
    return edge == 1 || edge == 4 || edge == 7;
}
bool EdgeHasRight(int edge) {
    return edge == 2 || edge == 5 || edge == 8;
}
bool EdgeHasTop(int edge) {
    return edge == 3 || edge == 4 || edge == 5;
}
bool EdgeHasBottom(int edge) {
    return edge == 6 || edge == 7 || edge == 8;
}

bool FarEnough(POINT a, POINT b) {
    return std::abs(a.x - b.x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2 ||
           std::abs(a.y - b.y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void SendSysCommand(Window& window, WPARAM command, POINT point) {
    Send(window, WM_SYSCOMMAND, command, LParamOfPoint(point));
}

// One move or size of a window, by mouse or by keyboard.
class MoveSizeLoop {
  public:
    MoveSizeLoop(Window& window, bool sizing, int edge, bool mouse, POINT start)
        : hwnd_(window.handle), sizing_(sizing), edge_(edge), mouse_(mouse), anchor_(start),
          original_(window.window), current_(window.window), iconic_(window.IsMinimized()) {
        if (sizing_) limits_ = MinMaxInfo(window);
        thickness_ = std::max(1, FrameWidth(window.style, window.exStyle));
    }

    // Runs until the release (accepted), Escape (cancelled) or the loss of the capture;
    // answers whether the window was dragged at all.
    bool Run();

  private:
    void Track(POINT pointer);
    void Arrow(int key);
    void Finish();
    RECT Apply(int dx, int dy) const;

    HWND hwnd_;
    bool sizing_;
    int edge_;
    bool mouse_;
    POINT anchor_;
    POINT keyOffset_{0, 0};
    POINT pointer_{};
    RECT original_;
    RECT current_;
    bool iconic_;
    bool dragged_ = false;
    int thickness_ = 1;
    MINMAXINFO limits_{};
    DragOutline outline_;
};

RECT MoveSizeLoop::Apply(int dx, int dy) const {
    if (!sizing_) return Shifted(original_, dx, dy);
    RECT r = original_;
    int minW = limits_.ptMinTrackSize.x, minH = limits_.ptMinTrackSize.y;
    int maxW = std::max<int>(minW, limits_.ptMaxTrackSize.x);
    int maxH = std::max<int>(minH, limits_.ptMaxTrackSize.y);
    int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    if (EdgeHasLeft(edge_)) left = std::clamp(left + dx, right - maxW, right - minW);
    if (EdgeHasRight(edge_)) right = std::clamp(right + dx, left + minW, left + maxW);
    if (EdgeHasTop(edge_)) top = std::clamp(top + dy, bottom - maxH, bottom - minH);
    if (EdgeHasBottom(edge_)) bottom = std::clamp(bottom + dy, top + minH, top + maxH);
    return MakeRect(left, top, right, bottom);
}

void MoveSizeLoop::Track(POINT pointer) {
    pointer_ = pointer;
    if (!dragged_ && mouse_ && !FarEnough(pointer, anchor_) && keyOffset_.x == 0 &&
        keyOffset_.y == 0)
        return;
    dragged_ = true;
    // The pointer stays on the screen, and so the window stays within reach.
    int px = std::clamp<int>(pointer.x, 0, Screen().width - 1);
    int py = std::clamp<int>(pointer.y, 0, Screen().height - 1);
    current_ = Apply(px - anchor_.x + keyOffset_.x, py - anchor_.y + keyOffset_.y);
    outline_.Show(current_, thickness_);
}

void MoveSizeLoop::Arrow(int key) {
    if (sizing_ && edge_ == 0) {
        // The first arrow of a keyboard size picks the edge that moves.
        edge_ = key == VK_LEFT ? 1 : key == VK_RIGHT ? 2 : key == VK_UP ? 3 : 6;
    }
    int dx = key == VK_LEFT ? -kKeyboardStep : key == VK_RIGHT ? kKeyboardStep : 0;
    int dy = key == VK_UP ? -kKeyboardStep : key == VK_DOWN ? kKeyboardStep : 0;
    keyOffset_.x = static_cast<int16_t>(keyOffset_.x + dx);
    keyOffset_.y = static_cast<int16_t>(keyOffset_.y + dy);
    dragged_ = true;
    Track(pointer_);
}

bool MoveSizeLoop::Run() {
    SetCapture(hwnd_);
    pointer_ = anchor_;
    bool accepted = false;
    MSG msg;
    while (true) {
        if (FindWindowRecord(hwnd_) == nullptr || GetCapture() != hwnd_) break;
        if (!NextModalMessage(msg)) break;
        UINT m = msg.message;
        if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
            Track(MessageScreenPoint(msg));
            continue;
        }
        if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP) {
            if (mouse_) {
                Track(MessageScreenPoint(msg));
                accepted = true;
                break;
            }
            continue;
        }
        if ((m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN) && !mouse_) {
            accepted = true;
            break;
        }
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            int key = msg.wParam;
            if (key == VK_ESCAPE) break;
            if (key == VK_RETURN) {
                accepted = true;
                break;
            }
            if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) Arrow(key);
            continue;
        }
        // Other input is held back while the window is tracked; everything else goes on.
        if (IsMouseMessage(m) || IsNonClientMouse(m) || IsKeyMessage(m)) continue;
        DispatchMessage(&msg);
    }
    if (GetCapture() == hwnd_) ReleaseCapture();
    outline_.Hide();
    if (accepted && dragged_) Finish();
    return dragged_;
}

void MoveSizeLoop::Finish() {
    Window* window = FindWindowRecord(hwnd_);
    if (window == nullptr) return;
    if (current_.left == original_.left && current_.top == original_.top &&
        current_.right == original_.right && current_.bottom == original_.bottom)
        return;
    RECT local = ScreenToParent(*window, current_);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (sizing_ ? 0 : SWP_NOSIZE);
    SetWindowPos(hwnd_, 0, local.left, local.top, current_.right - current_.left,
                 current_.bottom - current_.top, flags);
    // An icon that was put somewhere else stays there when it is minimized again.
    window = FindWindowRecord(hwnd_);
    if (window != nullptr && iconic_ && window->IsMinimized()) {
        window->iconPosition = POINT{window->window.left, window->window.top};
        window->iconPositionSet = true;
    }
}

// Holds a caption box pushed while the button is down; answers whether the release was on it.
bool TrackCaptionBox(Window& start, int hit) {
    HWND hwnd = start.handle;
    CaptionHighlight& highlight = CaptionHighlightState();
    highlight = CaptionHighlight{hwnd, hit, false};
    RepaintFrame(start);
    SetCapture(hwnd);
    bool inside = true;
    MSG msg;
    while (true) {
        if (FindWindowRecord(hwnd) == nullptr || GetCapture() != hwnd) {
            inside = false;
            break;
        }
        if (!NextModalMessage(msg)) {
            inside = false;
            break;
        }
        UINT m = msg.message;
        if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE || m == WM_LBUTTONUP || m == WM_NCLBUTTONUP) {
            Window* window = FindWindowRecord(hwnd);
            if (window == nullptr) break;
            FrameLayout layout = LayoutFrame(*window);
            const RECT& box = hit == HTMINBUTTON ? layout.minBox : layout.maxBox;
            bool now = Contains(box, MessageScreenPoint(msg));
            if (now != inside) {
                inside = now;
                highlight.pushed = inside ? hit : HTNOWHERE;
                RepaintFrame(*window);
            }
            if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP) break;
            continue;
        }
        if (IsMouseMessage(m) || IsNonClientMouse(m) || IsKeyMessage(m)) continue;
        DispatchMessage(&msg);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    highlight = CaptionHighlight{};
    if (Window* window = FindWindowRecord(hwnd)) RepaintFrame(*window);
    return inside;
}

// F10 or Alt alone on a window without a menu bar: the system-menu box is selected, and Enter,
// Space or an arrow opens its menu; Escape, F10, Alt or a click leaves.
void SelectSystemBox(Window& start) {
    HWND hwnd = start.handle;
    CaptionHighlight& highlight = CaptionHighlightState();
    highlight = CaptionHighlight{hwnd, HTNOWHERE, true};
    RepaintFrame(start);
    bool open = false, altDown = false;
    MSG msg;
    while (true) {
        Window* window = FindWindowRecord(hwnd);
        if (window == nullptr || !NextModalMessage(msg)) break;
        if (CallMsgFilter(msg, MSGF_MENU)) continue;
        UINT m = msg.message;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            int key = msg.wParam;
            altDown = key == VK_MENU;
            if (key == VK_RETURN || key == VK_UP || key == VK_DOWN || key == VK_SPACE) {
                open = true;
                break;
            }
            if (key == VK_ESCAPE || key == VK_F10) break;
            continue;
        }
        if (m == WM_KEYUP || m == WM_SYSKEYUP) {
            if (msg.wParam == VK_MENU && altDown) break;
            continue;
        }
        if (m == WM_CHAR || m == WM_SYSCHAR) {
            if (msg.wParam == ' ') {
                open = true;
                break;
            }
            // No menu bar holds the letter.
            LRESULT answer = Send(*window, WM_MENUCHAR, msg.wParam, MAKELONG(MF_SYSMENU, 0));
            if (HIWORD(answer) == 1) break;
            MessageBeep(0);
            continue;
        }
        if (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_RBUTTONDOWN ||
            m == WM_NCRBUTTONDOWN) {
            // The click ends the menu mode and then does what it does.
            highlight = CaptionHighlight{};
            RepaintFrame(*window);
            DispatchMessage(&msg);
            return;
        }
        if (IsMouseMessage(m) || IsNonClientMouse(m) || IsKeyMessage(m)) continue;
        DispatchMessage(&msg);
    }
    highlight = CaptionHighlight{};
    if (Window* window = FindWindowRecord(hwnd)) {
        RepaintFrame(*window);
        if (open) TrackSystemMenu(*window, true, 0);
    }
}

// Alt+Esc and Alt+Shift+Esc: the next (or previous) top-level window that can be active.
void SwitchWindow(Window& window, bool next) {
    std::vector<HWND> candidates;
    for (HWND h : TopLevelWindows()) {
        Window* w = FindWindowRecord(h);
        if (w != nullptr && w->IsVisible() && !(w->style & WS_DISABLED) && !w->destroying &&
            w->owner == 0)
            candidates.push_back(h);
    }
    if (candidates.size() < 2) return;
    HWND target = 0;
    if (next) {
        SetWindowPos(window.handle, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        for (HWND h : candidates)
            if (h != window.handle) {
                target = h;
                break;
            }
    } else {
        target = candidates.back();
    }
    if (target != 0) {
        BringWindowToTop(target);
        SetActiveWindow(target);
    }
}

} // namespace

void NonClientMouse(Window& window, UINT message, WPARAM hit, POINT screen) {
    auto keep = KeepAlive(window);
    int code = static_cast<int16_t>(hit);
    bool thick = (window.style & WS_THICKFRAME) != 0;
    if (message == WM_NCLBUTTONDOWN) {
        if (window.IsMinimized()) {
            SendSysCommand(window, SC_MOVE + HTCAPTION, screen);
            return;
        }
        switch (code) {
        case HTCAPTION: SendSysCommand(window, SC_MOVE + HTCAPTION, screen); return;
        case HTSYSMENU: SendSysCommand(window, SC_MOUSEMENU + HTSYSMENU, screen); return;
        case HTMENU: SendSysCommand(window, SC_MOUSEMENU + HTMENU, screen); return;
        case HTMINBUTTON:
            if (TrackCaptionBox(window, HTMINBUTTON) && !window.destroyed)
                SendSysCommand(window, SC_MINIMIZE, screen);
            return;
        case HTMAXBUTTON:
            if (TrackCaptionBox(window, HTMAXBUTTON) && !window.destroyed)
                SendSysCommand(window, window.IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, screen);
            return;
        case HTVSCROLL: SendSysCommand(window, SC_VSCROLL + HTVSCROLL, screen); return;
        case HTHSCROLL: SendSysCommand(window, SC_HSCROLL + HTHSCROLL, screen); return;
        case HTSIZE:
            if (thick && !window.IsMaximized())
                SendSysCommand(window, SC_SIZE + (HTBOTTOMRIGHT - kSizeEdgeOffset), screen);
            return;
        default:
            if (code >= HTLEFT && code <= HTBOTTOMRIGHT && thick && !window.IsMaximized())
                SendSysCommand(window, SC_SIZE + (code - kSizeEdgeOffset), screen);
            return;
        }
    }
    if (message == WM_NCLBUTTONDBLCLK) {
        if (window.IsMinimized()) {
            SendSysCommand(window, SC_RESTORE, screen);
            return;
        }
        switch (code) {
        case HTCAPTION:
            if (window.style & WS_MAXIMIZEBOX)
                SendSysCommand(window, window.IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, screen);
            return;
        case HTSYSMENU: SendSysCommand(window, SC_CLOSE, screen); return;
        case HTMINBUTTON:
        case HTMAXBUTTON:
        case HTVSCROLL:
        case HTHSCROLL:
        case HTMENU:
            // The second press of a double click on a box or a bar is one more press.
            NonClientMouse(window, WM_NCLBUTTONDOWN, hit, screen);
            return;
        default: return;
        }
    }
}

void SysCommand(Window& window, WPARAM command, LPARAM lParam) {
    auto keep = KeepAlive(window);
    int low = command & 0x000F;
    POINT point = PointOfLParam(lParam);
    switch (command & 0xFFF0) {
    case SC_MOVE: {
        if (window.IsMaximized()) return; // a maximized window stays where it is
        bool mouse = low == HTCAPTION;
        if (!mouse) point = CursorPosition();
        bool iconic = window.IsMinimized();
        bool dragged = MoveSizeLoop(window, false, 0, mouse, point).Run();
        // An icon that is clicked, not dragged, opens its system menu.
        if (iconic && mouse && !dragged && !window.destroyed && window.IsMinimized())
            TrackSystemMenu(window, false, LParamOfPoint(CursorPosition()));
        return;
    }
    case SC_SIZE:
        if (window.IsMinimized() || window.IsMaximized() || !(window.style & WS_THICKFRAME)) return;
        MoveSizeLoop(window, true, low, low != 0, low != 0 ? point : CursorPosition()).Run();
        return;
    case SC_KEYMENU: {
        Window& top = TopLevelOf(window);
        char character = static_cast<char>(lParam & 0xFF);
        if (character == ' ') {
            TrackSystemMenu(top, true, 0);
        } else if (character == 0) {
            if (top.IsMinimized())
                TrackSystemMenu(top, true, 0);
            else if (HasMenuBar(top))
                TrackMenuBarKey(top, 0);
            else if (top.style & WS_SYSMENU)
                SelectSystemBox(top);
        } else if (HasMenuBar(top)) {
            TrackMenuBarKey(top, character);
        } else {
            // Alt and a letter with no menu bar to hold it: the window may answer for it.
            LRESULT answer =
                Send(top, WM_MENUCHAR, static_cast<WPARAM>(character), MAKELONG(MF_SYSMENU, 0));
            if (HIWORD(answer) == 0) MessageBeep(0);
        }
        return;
    }
    case SC_MOUSEMENU:
        if (low == HTMENU && HasMenuBar(TopLevelOf(window)))
            TrackMenuBarMouse(TopLevelOf(window), point);
        else
            TrackSystemMenu(TopLevelOf(window), false, lParam);
        return;
    case SC_VSCROLL: ScrollBarMouse(window, SB_VERT, point); return;
    case SC_HSCROLL: ScrollBarMouse(window, SB_HORZ, point); return;
    case SC_NEXTWINDOW: SwitchWindow(TopLevelOf(window), true); return;
    case SC_PREVWINDOW: SwitchWindow(TopLevelOf(window), false); return;
    case SC_TASKLIST:
        // This system has no Task List to show.
        return;
    case SC_ARRANGE:
        // FIXME: arranging the desktop's icons is not offered; they stay where they are.
        return;
    default: return;
    }
}

} // namespace win16::user
