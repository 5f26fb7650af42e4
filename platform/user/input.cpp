// Input: the system queue of mouse and keyboard events from the host (or from a script, which
// goes the same way), the key and button state behind GetKeyState and GetAsyncKeyState, the
// cursor, and the translation of events into Win16 messages when the program takes them: the
// window under the mouse (or the capture), WM_NCHITTEST, WM_MOUSEACTIVATE, WM_SETCURSOR, client
// or non-client mouse messages, double clicks for CS_DBLCLKS classes, key messages with the
// Win16 lParam, and TranslateMessage's characters.
#include "harness/clock.h"
#include "user/eventloop.h"
#include "user/window_internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <optional>

namespace win16::user {
namespace {

// Queue functions append raw events, and nothing becomes a message until TakeInput reaches it, so
// target and meaning are settled against the windows, focus and keys of that moment. Resolve works
// out the message without changing the input state; only a removing TakeInput then applies
// TakeMouse's side effects and notes the last key for TranslateMessage. Two key tables run at
// different speeds: asyncKeys changes when an event is queued, keys when it leaves the queue. One
// InputState holds all of this, and window procedures called on the way may destroy windows, so
// records are looked up again after sends.
struct RawInput {
    enum class Kind { Move, Button, Key, Char } kind = Kind::Move;
    int x = 0, y = 0;
    int button = 0; // 1 left, 2 right, 3 middle
    bool down = false;
    int virtualKey = 0;
    bool alt = false;
    bool fromHost = false;
    char character = 0;
    DWORD time = 0;
};

// The last button press taken, which IsDoubleClick measures the next press against. Coordinates
// are the raw screen ones of the event.
struct Click {
    bool valid = false;
    DWORD time = 0;
    int x = 0, y = 0;
    int button = 0;
    HWND window = 0;
    bool nonClient = false;
};

// The last key event taken from the queue. TranslateMessage compares a MSG with it to learn
// whether the host sent that key, since a MSG has no room for this.
struct KeyMessage {
    UINT message = 0;
    WPARAM key = 0;
    LPARAM lParam = 0;
    bool fromHost = false;
};

struct InputState {
    std::deque<RawInput> queue;
    std::array<BYTE, 256> keys{};      // as of the last message taken: 0x80 down, 0x01 toggled
    std::array<BYTE, 256> asyncKeys{}; // as of now: 0x80 down, 0x01 pressed since last asked
    // The pointer starts mid-screen. Afterwards it moves as soon as an event is queued, ahead of
    // the messages that report it.
    POINT cursor{static_cast<int16_t>(Screen().width / 2),
                 static_cast<int16_t>(Screen().height / 2)};
    Click lastClick;
    KeyMessage lastKey;
    MSG lastMessage{};
    HCURSOR cursorShape = 0;
};

InputState& State() {
    static InputState state;
    return state;
}

// Limits a coordinate to what a Win16 POINT holds: 40000 becomes 32767, where a bare cast would
// wrap it to -25536.
int16_t Cut16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Scan codes of the PC keyboard (set 1) for the keys the system knows; bit 8 marks the keys of
// the enhanced keyboard's separate blocks, which set bit 24 of a key message's lParam.
int ScanCodeOf(int vk) {
    // Looked up by position, vk - 'A', so the rows must stay in alphabetical order; the letter in
    // each pair is never read.
    static const std::array<std::pair<int, int>, 26> letters = {{
        {'A', 0x1E}, {'B', 0x30}, {'C', 0x2E}, {'D', 0x20}, {'E', 0x12}, {'F', 0x21}, {'G', 0x22},
        {'H', 0x23}, {'I', 0x17}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {'M', 0x32}, {'N', 0x31},
        {'O', 0x18}, {'P', 0x19}, {'Q', 0x10}, {'R', 0x13}, {'S', 0x1F}, {'T', 0x14}, {'U', 0x16},
        {'V', 0x2F}, {'W', 0x11}, {'X', 0x2D}, {'Y', 0x15}, {'Z', 0x2C},
    }};
    if (vk >= 'A' && vk <= 'Z') return letters[vk - 'A'].second;
    // The digit row runs from 1 to 9 and ends with 0: '1' gives 0x02, '9' gives 0x0A, and '0'
    // needs its own line for 0x0B.
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_HOME: return 0x147;
    case VK_UP: return 0x148;
    case VK_PRIOR: return 0x149;
    case VK_LEFT: return 0x14B;
    case VK_RIGHT: return 0x14D;
    case VK_END: return 0x14F;
    case VK_DOWN: return 0x150;
    case VK_NEXT: return 0x151;
    case VK_INSERT: return 0x152;
    case VK_DELETE: return 0x153;
    // An unlisted key still gets its message, with a zero scan code in lParam.
    default: return 0;
    }
}

bool KeyDown(const std::array<BYTE, 256>& keys, int vk) {
    return (keys[vk & 0xFF] & 0x80) != 0;
}

// Brings a key table up to the state after this event. Moves and characters change nothing, and a
// button counts as a virtual key.
void ApplyToKeys(std::array<BYTE, 256>& keys, const RawInput& input) {
    auto set = [&](int vk, bool down) {
        BYTE& k = keys[vk & 0xFF];
        // Only a change from up to down flips the toggle, so auto-repeat leaves it alone. Two full
        // strokes of Caps Lock take the byte through 0x81, 0x01, 0x80 and 0x00.
        if (down && !(k & 0x80)) k ^= 0x01; // each press toggles, as Caps Lock shows
        k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
    };
    if (input.kind == RawInput::Kind::Button) {
        static const int buttons[] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        if (input.button >= 1 && input.button <= 3) set(buttons[input.button], input.down);
    } else if (input.kind == RawInput::Kind::Key) {
        set(input.virtualKey, input.down);
    }
}

// The asynchronous state remembers a press until GetAsyncKeyState reports it.
void ApplyToAsyncKeys(std::array<BYTE, 256>& keys, const RawInput& input) {
    int vk = 0;
    static const int buttons[] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (input.kind == RawInput::Kind::Button && input.button >= 1 && input.button <= 3)
        vk = buttons[input.button];
    else if (input.kind == RawInput::Kind::Key)
        vk = input.virtualKey;
    // Zero stands for an event without a key: a move, a character or an unknown button.
    if (vk == 0) return;
    BYTE& k = keys[vk & 0xFF];
    // A release drops 0x80 but keeps 0x01, so a key struck and let go between two calls of
    // GetAsyncKeyState is still reported once.
    k = static_cast<BYTE>(input.down ? 0x81 : (k & 0x01));
}

WPARAM MouseKeyFlags(const std::array<BYTE, 256>& keys) {
    WPARAM flags = 0;
    if (KeyDown(keys, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (KeyDown(keys, VK_RBUTTON)) flags |= MK_RBUTTON;
    if (KeyDown(keys, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (KeyDown(keys, VK_SHIFT)) flags |= MK_SHIFT;
    if (KeyDown(keys, VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// A window of 0 accepts messages for any window; otherwise the target must lie within the given
// one. A range of 0 to 0 means no limit on the message number.
bool PassesFilter(const MSG& m, HWND window, UINT first, UINT last) {
    if (window != 0) {
        Window* w = FindWindowRecord(m.hwnd);
        if (w == nullptr || !IsWithin(*w, window)) return false;
    }
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// An input event as the message it becomes now. `hit` and `top` carry what taking it needs.
struct Resolved {
    MSG message{};
    // Keeps HTCLIENT when the mouse is captured, because no hit test is made then; captured input
    // therefore arrives as client messages wherever the pointer is.
    int hit = HTCLIENT;
    bool disabled = false; // a click on a disabled window: only WM_SETCURSOR with HTERROR
    bool doubleClick = false;
    bool nonClient = false;
};

// The second press must match the first in button, window and area (client or not), and come soon
// and near enough.
bool IsDoubleClick(const InputState& s, const RawInput& in, HWND window, bool nonClient) {
    const Click& c = s.lastClick;
    if (!c.valid || c.button != in.button || c.window != window || c.nonClient != nonClient)
        return false;
    // Unsigned subtraction stays right when the tick count wraps: 0x00000005 - 0xFFFFFFFB is 10
    // ms.
    if (in.time - c.time > GetDoubleClickTime()) return false;
    // The metrics give the whole width and height of the area, centred on the first press, so a
    // width of 4 allows 2 pixels either way.
    return std::abs(in.x - c.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(in.y - c.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

// Finds the window and message for a mouse event, or nothing when no window should hear it. The
// input state is const here because a peek may resolve the same event many times.
std::optional<Resolved> ResolveMouse(const InputState& s, const RawInput& in) {
    Resolved r;
    POINT pt{Cut16(in.x), Cut16(in.y)};
    HWND target = CaptureWindow();
    // A capture left on a window that no longer exists counts as none.
    if (target != 0 && FindWindowRecord(target) == nullptr) target = 0;
    if (target == 0) {
        target = WindowFromPoint(pt);
        if (target == DesktopHandle()) return std::nullopt;
        for (;;) {
            Window* w = FindWindowRecord(target);
            if (w == nullptr) return std::nullopt;
            // The cast restores the sign of the 16-bit answer, without which the negative
            // HTTRANSPARENT would not compare equal.
            r.hit = static_cast<int16_t>(Send(*w, WM_NCHITTEST, 0, MAKELONG(pt.x, pt.y)));
            // A child that answers HTTRANSPARENT hands the question to its parent. A top-level
            // window has nobody to pass it to and keeps the event, which then counts as
            // non-client.
            if (r.hit != HTTRANSPARENT || !w->IsChild()) break;
            target = w->parent;
        }
        // Looked up anew, as the WM_NCHITTEST handler may have destroyed the window.
        Window* w = FindWindowRecord(target);
        if (w == nullptr) return std::nullopt;
        // The top-level window decides, so a child is cut off when its top-level window is
        // disabled. Captured input skips this test.
        if (TopLevelOf(*w).style & WS_DISABLED) r.disabled = true;
    }
    Window* w = FindWindowRecord(target);
    if (w == nullptr) return std::nullopt;
    r.nonClient = r.hit != HTCLIENT;
    UINT message = WM_MOUSEMOVE;
    if (in.kind == RawInput::Kind::Button) {
        static const UINT downs[] = {0, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        if (in.button < 1 || in.button > 3) return std::nullopt;
        // Each button's messages follow one another as down, up, double click: 0x201, 0x202 and
        // 0x203 for the left one. Hence + 1 here and + 2 below.
        message = downs[in.button] + (in.down ? 0 : 1);
        // Non-client double clicks need no CS_DBLCLKS; only client ones depend on the class style.
        if (in.down && IsDoubleClick(s, in, target, r.nonClient) &&
            (r.nonClient || (w->windowClass->style & CS_DBLCLKS))) {
            message = downs[in.button] + 2;
            r.doubleClick = true;
        }
    }
    // wParam shows the buttons after the event, so a left press already carries MK_LBUTTON and its
    // release no longer does. A copy is changed, since the event may only be peeked at.
    std::array<BYTE, 256> keys = s.keys;
    ApplyToKeys(keys, in);
    r.message.hwnd = target;
    r.message.time = in.time;
    r.message.pt = pt;
    if (r.nonClient) {
        // Both message groups have the same order, so the offset carries over: WM_LBUTTONDOWN
        // 0x201 - 0x200 + 0xA0 gives WM_NCLBUTTONDOWN, 0xA1.
        r.message.message = message - WM_MOUSEFIRST + WM_NCMOUSEMOVE;
        r.message.wParam = static_cast<WPARAM>(r.hit);
        // Non-client messages keep screen coordinates, while client ones count from the client
        // area's corner: x 120 with client.left 100 gives 20.
        r.message.lParam = MAKELONG(pt.x, pt.y);
    } else {
        r.message.message = message;
        r.message.wParam = MouseKeyFlags(keys);
        r.message.lParam = MAKELONG(pt.x - w->client.left, pt.y - w->client.top);
    }
    return r;
}

// Keys go to the focus window, or failing that to the active one as system messages. With neither,
// the event resolves to nothing.
std::optional<Resolved> ResolveKey(const InputState& s, const RawInput& in) {
    HWND target = FocusWindow();
    bool noFocus = target == 0;
    if (noFocus) target = ActiveWindow();
    if (target == 0 || FindWindowRecord(target) == nullptr) return std::nullopt;
    Resolved r;
    r.message.hwnd = target;
    r.message.time = in.time;
    // The pointer as it is now, not where it was when the key was queued.
    r.message.pt = s.cursor;
    if (in.kind == RawInput::Kind::Char) {
        // Without a focus the characters a script types reach the active window as system
        // characters; those of the host come from TranslateMessage then.
        if (noFocus && in.fromHost) return std::nullopt;
        r.message.message = noFocus ? WM_SYSCHAR : WM_CHAR;
        r.message.wParam = static_cast<unsigned char>(in.character);
        r.message.lParam = 1;
        return r;
    }
    bool ctrl = KeyDown(s.keys, VK_CONTROL);
    // Alt makes a system key, but Ctrl with Alt gives ordinary key messages, except for F10 and
    // Alt itself and when no window has the focus.
    bool system =
        noFocus || in.virtualKey == VK_F10 || in.virtualKey == VK_MENU || (in.alt && !ctrl);
    r.message.message =
        system ? (in.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (in.down ? WM_KEYDOWN : WM_KEYUP);
    r.message.wParam = static_cast<WPARAM>(in.virtualKey);
    int scan = ScanCodeOf(in.virtualKey);
    // Repeat count 1 in the low word, scan code in bits 16 to 23. Pressing the Up key (0x148)
    // gives 0x01480001, and releasing it without Alt 0xC1480001.
    DWORD lParam = 1 | (static_cast<DWORD>(scan & 0xFF) << 16);
    if (scan & 0x100) lParam |= 1u << 24;
    if (in.alt) lParam |= 1u << 29;
    // Bit 30 tells that the key was down before. This relies on s.keys not yet holding the event,
    // so TakeInput must resolve first and call ApplyToKeys afterwards.
    if (!in.down || KeyDown(s.keys, in.virtualKey)) lParam |= 1u << 30;
    if (!in.down) lParam |= 1u << 31;
    r.message.lParam = static_cast<LPARAM>(lParam);
    return r;
}

std::optional<Resolved> Resolve(const InputState& s, const RawInput& in) {
    if (in.kind == RawInput::Kind::Move || in.kind == RawInput::Kind::Button)
        return ResolveMouse(s, in);
    return ResolveKey(s, in);
}

// Taking a mouse message: activation by the click, the cursor shape, the click's record.
// Answers false when the message is eaten.
bool TakeMouse(InputState& s, const RawInput& in, const Resolved& r) {
    Window* w = FindWindowRecord(r.message.hwnd);
    if (w == nullptr) return false;
    // Keeps the record readable, so that w->destroyed can be tested after each Send below.
    auto keep = KeepAlive(*w);
    // WM_MOUSEACTIVATE and WM_SETCURSOR name the mouse message as the client area knows it,
    // and a double click as the press it is.
    UINT base =
        r.nonClient ? r.message.message - WM_NCMOUSEMOVE + WM_MOUSEFIRST : r.message.message;
    if (r.doubleClick) base -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    bool buttonDown = base == WM_LBUTTONDOWN || base == WM_RBUTTONDOWN || base == WM_MBUTTONDOWN;
    if (r.disabled) {
        Send(*w, WM_SETCURSOR, w->handle, MAKELONG(static_cast<WORD>(HTERROR), base));
        return false;
    }
    // With the capture held by this window, a press neither activates nor asks for a cursor shape.
    bool captured = CaptureWindow() == w->handle;
    bool eat = false;
    if (buttonDown && !captured) {
        Window& top = TopLevelOf(*w);
        if (top.handle != ActiveWindow()) {
            LRESULT answer =
                Send(*w, WM_MOUSEACTIVATE, top.handle, MAKELONG(static_cast<WORD>(r.hit), base));
            if (w->destroyed) return false;
            // Any other answer leaves the activation as it is. Eating is a separate matter: the
            // click may activate and still be withheld from the program.
            if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) Activate(&top, true);
            eat = answer == MA_ACTIVATEANDEAT || answer == 4; // MA_NOACTIVATEANDEAT
        }
    }
    if (w->destroyed) return false;
    if (!captured) Send(*w, WM_SETCURSOR, w->handle, MAKELONG(static_cast<WORD>(r.hit), base));
    // A double click clears the record, so a third quick press starts a new pair instead of making
    // another double click. An eaten press is recorded too.
    if (in.kind == RawInput::Kind::Button && in.down) {
        s.lastClick = r.doubleClick ? Click{} : Click{true,      in.time,   in.x,       in.y,
                                                      in.button, w->handle, r.nonClient};
    }
    if (w->destroyed) return false;
    // A click in a child tells its parents, as Windows 3.1 does.
    if (buttonDown && !r.nonClient && w->IsChild() && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        // Climbs parent by parent, with the point turned into each one's client coordinates. It
        // ends after telling the top-level window, or at a child with WS_EX_NOPARENTNOTIFY.
        for (Window* c = w; c != nullptr && c->IsChild() && !(c->exStyle & WS_EX_NOPARENTNOTIFY);) {
            Window* p = FindWindowRecord(c->parent);
            if (p == nullptr) break;
            Send(*p, WM_PARENTNOTIFY, base,
                 MAKELONG(r.message.pt.x - p->client.left, r.message.pt.y - p->client.top));
            c = p;
        }
    }
    return !eat && !w->destroyed;
}

char CharacterOf(int vk, bool shift, bool ctrl, bool capsLock, bool system) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control character: Ctrl+A is 1, Ctrl+Z is 26. For system keys
        // Ctrl is ignored and the letter itself results.
        if (ctrl && !system) return static_cast<char>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other out: both or neither give a small letter.
        bool upper = shift != capsLock;
        return static_cast<char>(upper ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit's value, so '0' comes first: Shift+0 is ')' and Shift+2 is '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    // Zero means the key types nothing, and TranslateMessage then posts no message.
    default: return 0;
    }
}

} // namespace

void QueueMouseMove(int x, int y) {
    auto& s = State();
    s.cursor = POINT{Cut16(x), Cut16(y)};
    NoteQueueChange();
    s.queue.push_back(
        RawInput{RawInput::Kind::Move, x, y, 0, false, 0, false, false, 0, harness::TickCount()});
}

void QueueMouseButton(int button, bool down, int x, int y) {
    auto& s = State();
    s.cursor = POINT{Cut16(x), Cut16(y)};
    RawInput in{RawInput::Kind::Button, x, y, button, down, 0, false, false, 0,
                harness::TickCount()};
    // Only the asynchronous table changes now; GetKeyState sees the button once the event is
    // taken.
    ApplyToAsyncKeys(s.asyncKeys, in);
    NoteQueueChange();
    s.queue.push_back(in);
}

void QueueKey(int virtualKey, bool down, bool alt, bool fromHost) {
    auto& s = State();
    RawInput in{RawInput::Kind::Key, s.cursor.x, s.cursor.y, 0, down,
                virtualKey & 0xFF,   alt,        fromHost,   0, harness::TickCount()};
    ApplyToAsyncKeys(s.asyncKeys, in);
    NoteQueueChange();
    s.queue.push_back(in);
}

// A character carries no virtual key, so neither key table changes for it.
void QueueChar(char character, bool fromHost) {
    auto& s = State();
    NoteQueueChange();
    s.queue.push_back(RawInput{RawInput::Kind::Char, s.cursor.x, s.cursor.y, 0, false, 0, false,
                               fromHost, character, harness::TickCount()});
}

// True for any queued event, even one that will reach no window or fail a caller's filter.
bool InputPending() {
    return !State().queue.empty();
}

// Goes through the queue from the oldest event and answers the first that makes a message for this
// caller. Events that fail the filter stay queued in order. Without `remove` the found event stays
// too, and the activation and cursor messages are not sent.
bool TakeInput(MSG& message, HWND window, UINT first, UINT last, bool remove) {
    auto& s = State();
    for (size_t i = 0; i < s.queue.size();) {
        // A copy, because the event is still needed after its entry is erased.
        RawInput in = s.queue[i];
        std::optional<Resolved> r = Resolve(s, in);
        if (!r) {
            // An event that reaches no window is used up all the same.
            if (remove || in.kind == RawInput::Kind::Move) {
                ApplyToKeys(s.keys, in);
                s.queue.erase(s.queue.begin() + static_cast<std::ptrdiff_t>(i));
                // Without ++i, since erasing moved the next event to this index.
                continue;
            }
            ++i;
            continue;
        }
        // Input for a disabled window gets past the filter, so a removing call uses it up whatever
        // it was looking for; a peek steps over it below.
        if (!PassesFilter(r->message, window, first, last) && !r->disabled) {
            ++i;
            continue;
        }
        if (!remove) {
            if (r->disabled) {
                ++i;
                continue;
            }
            message = r->message;
            return true;
        }
        // Erased before TakeMouse sends anything, so a window procedure that fetches messages
        // meanwhile does not meet this event again. The key table follows at once, so GetKeyState
        // called from those handlers already counts the button.
        s.queue.erase(s.queue.begin() + static_cast<std::ptrdiff_t>(i));
        ApplyToKeys(s.keys, in);
        if (in.kind == RawInput::Kind::Move || in.kind == RawInput::Kind::Button) {
            if (!TakeMouse(s, in, *r)) continue;
        } else if (in.kind == RawInput::Kind::Key) {
            s.lastKey =
                KeyMessage{r->message.message, r->message.wParam, r->message.lParam, in.fromHost};
        }
        // The handlers may have destroyed the target; the search then goes on with the next event.
        if (FindWindowRecord(r->message.hwnd) == nullptr) continue;
        message = r->message;
        return true;
    }
    return false;
}

// Sets what GetMessagePos and GetMessageTime answer; taking input does not do this by itself.
void SetLastMessage(const MSG& message) {
    State().lastMessage = message;
}

POINT CursorPosition() {
    return State().cursor;
}

} // namespace win16::user

using namespace win16::user;

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    auto& s = win16::user::State();
    bool system = msg->message == WM_SYSKEYDOWN;
    const auto& last = s.lastKey;
    // A MSG that differs in any of these fields, such as one the program made up, counts as not
    // from the host and is translated here.
    bool fromHost = last.message == msg->message && last.key == msg->wParam &&
                    last.lParam == msg->lParam && last.fromHost;
    // The host types the characters of ordinary keys itself (as Char events).
    if (fromHost && !system) return FALSE;
    // These are the states as of the last event taken, not the keys held this instant. Caps Lock
    // counts by its toggle bit, not by being held.
    bool shift = (s.keys[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
    bool caps = (s.keys[VK_CAPITAL] & 0x01) != 0;
    char c = CharacterOf(msg->wParam, shift, ctrl, caps, system);
    if (c == 0) return FALSE;
    PostMessage(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(c),
                msg->lParam);
    return TRUE;
}

DWORD WINAPI GetMessagePos(void) {
    const MSG& m = win16::user::State().lastMessage;
    return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}

LONG WINAPI GetMessageTime(void) {
    return static_cast<LONG>(win16::user::State().lastMessage.time);
}

void WINAPI GetCursorPos(POINT FAR* point) {
    if (point != nullptr) *point = CursorPosition();
}

// Queues a move like the host's, so the window there hears of it in the usual way. Positions stop
// at the last pixel: on a display 640 wide, 640 becomes 639.
void WINAPI SetCursorPos(int x, int y) {
    x = std::clamp(x, 0, Screen().width - 1);
    y = std::clamp(y, 0, Screen().height - 1);
    QueueMouseMove(x, y);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    auto& s = win16::user::State();
    HCURSOR previous = s.cursorShape;
    s.cursorShape = cursor;
    return previous;
}

int WINAPI GetKeyState(int key) {
    BYTE k = win16::user::State().keys[key & 0xFF];
    // The 16-bit cast makes the answer negative while the key is down, so a test for < 0 works:
    // 0x8001 comes back as -32767.
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int WINAPI GetAsyncKeyState(int key) {
    BYTE& k = win16::user::State().asyncKeys[key & 0xFF];
    int answer = static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
    // Reporting uses up the pressed bit: for a key still held, the first call answers 0x8001 and
    // the next 0x8000, sign-extended.
    k &= 0x80;
    return answer;
}
