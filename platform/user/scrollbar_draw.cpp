// A window's own scroll bars: their parts, their Windows 3.1 look (black outline, 3-D arrow
// boxes, the shaft in COLOR_SCROLLBAR and a square 3-D thumb) and the mouse on them. A press on
// an arrow or a page area sends its SB_ code at once and again while the button stays down
// (after a pause, then quickly, as the keyboard repeats); dragging the thumb sends SB_THUMBTRACK
// for every new position and SB_THUMBPOSITION at the release; every press ends with
// SB_ENDSCROLL. The program moves the thumb itself with SetScrollPos, as in Windows.
#include "user/modal_loop.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/scrollbar_internal.h"
#include "user/ui_paint.h"

#include <algorithm>

namespace win16::user {
namespace {

// The timer of the held arrow or page area; its messages never reach the window's procedure.
constexpr UINT kRepeatTimer = 0xFFFE;
// The first repeat comes 400 milliseconds after the press. Each tick then sets the same timer
// again with the shorter interval below, which replaces the longer one.
constexpr UINT kFirstRepeatDelay = 400;
constexpr UINT kRepeatInterval = 50;

// The one tracking state, shared by the mouse loop that writes it and the drawing code that reads
// it. One bar is tracked at a time, so painters compare both the window and the bar with it before
// using its values.
ScrollTracking& Tracking() {
    static ScrollTracking state;
    return state;
}

int Along(const ScrollBarGeometry& g, POINT p) {
    return g.vertical ? p.y : p.x;
}

// Cuts a slice out of the bar from start to end along its length, at the bar's full thickness, so
// callers need not care which way the bar runs.
RECT PartRect(const ScrollBarGeometry& g, int start, int end) {
    const RECT& r = g.rect;
    return g.vertical ? MakeRect(r.left, start, r.right, end)
                      : MakeRect(start, r.top, end, r.bottom);
}

// Returns a reference into the window's record, so a range or position the program sets later
// shows through it. Code that needs an old value has to copy it.
const ScrollBarState& StateOf(const Window& window, int bar) {
    if (bar == SB_CTL) return window.controlBar;
    return bar == SB_VERT ? window.vscroll : window.hscroll;
}

// A control's bar fills its client area; a window's own bars lie in its frame.
RECT BarRect(const Window& window, int bar) {
    // Both kinds of rectangle are in screen coordinates, like the pointer position they are
    // compared with. Painters shift them to the window's origin first.
    if (bar == SB_CTL) return window.client;
    FrameLayout layout = LayoutFrame(window);
    return bar == SB_VERT ? layout.vbar : layout.hbar;
}

bool IsVerticalBar(const Window& window, int bar) {
    return bar == SB_CTL ? IsVerticalControlBar(window) : bar == SB_VERT;
}

bool HasBar(const Window& window, int bar) {
    // A disabled or hidden control counts as having no bar, so a press on it starts no tracking.
    if (bar == SB_CTL) return window.IsVisible() && !(window.style & WS_DISABLED);
    return !window.IsMinimized() && (window.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL));
}

// A window's own bar tells the window; a control tells its parent, with its handle in the high
// word of lParam.
void SendScroll(HWND window, int bar, int code, int position) {
    // Looks the window up by handle for each message, since the program may have destroyed it
    // while handling the one before. The message is then dropped.
    Window* record = FindWindowRecord(window);
    if (record == nullptr) return;
    WORD control = 0;
    if (bar == SB_CTL) {
        control = window;
        record = record->IsChild() ? FindWindowRecord(record->parent) : nullptr;
        if (record == nullptr) return;
    }
    // The direction comes from the window that has the bar, not from record, which is the parent
    // by now when the bar is a control.
    UINT message = IsVerticalBar(*FindWindowRecord(window), bar) ? WM_VSCROLL : WM_HSCROLL;
    Send(*record, message, static_cast<WPARAM>(code),
         MAKELPARAM(static_cast<WORD>(position), control));
}

// Serves the arrows and page areas, which send a code at once and on each repeat. The thumb's
// codes are sent directly by the mouse loop. Horizontal bars use the same codes, and the message
// tells the two directions apart.
int CodeOf(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    default: return SB_ENDSCROLL;
    }
}

void DrawArrowBox(HDC dc, const RECT& box, ArrowDirection direction, bool pushed) {
    FrameRect(dc, &box, SysBrush(COLOR_WINDOWFRAME));
    RECT inner = MakeRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    RECT face = DrawFace(dc, inner, pushed, 1);
    if (pushed) face = MakeRect(face.left - 1, face.top - 1, face.right + 1, face.bottom + 1);
    DrawArrow(dc, face, direction, COLOR_BTNTEXT);
}

} // namespace

// Works out the parts along the bar in the coordinates of rect, so the same sums serve drawing and
// hit testing. A thumb exists only when maximum is above minimum and the track has room for it;
// otherwise hasThumb keeps its initial value.
ScrollBarGeometry MeasureScrollBar(const RECT& rect, bool vertical, int minimum, int maximum,
                                   int position) {
    ScrollBarGeometry g;
    g.rect = rect;
    g.vertical = vertical;
    int start = vertical ? rect.top : rect.left;
    int end = vertical ? rect.bottom : rect.right;
    int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    int length = end - start;
    // The arrow boxes are square; a bar too short for two shares its length between them.
    g.arrow = std::min(thickness, length / 2);
    // The track reaches one pixel into each arrow box so that their outlines share a line. A
    // vertical bar from 0 to 100, 17 thick, has 17-pixel arrows and a track from 16 to 84.
    g.trackStart = start + g.arrow - 1;
    g.trackEnd = end - g.arrow + 1;
    int thumb = vertical ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
    // The distance the thumb can travel. With the track from 16 to 84 and a thumb of 18, that is
    // 50 pixels.
    int room = g.trackEnd - g.trackStart - thumb;
    if (maximum > minimum && room >= 0) {
        g.hasThumb = true;
        int clamped = std::clamp(position, minimum, maximum);
        // With 50 pixels of room and a range of 0 to 100, position 50 lies 25 pixels into the
        // track: the thumb starts at 41 and ends at 59.
        g.thumbStart = g.trackStart + MulDivRound(room, clamped - minimum, maximum - minimum);
        g.thumbEnd = g.thumbStart + thumb;
    }
    return g;
}

ScrollPart ScrollPartAt(const ScrollBarGeometry& g, POINT p) {
    if (!Contains(g.rect, p)) return ScrollPart::None;
    int at = Along(g, p);
    int start = g.vertical ? g.rect.top : g.rect.left;
    int end = g.vertical ? g.rect.bottom : g.rect.right;
    // The arrows are tested first, so the pixel they share with the track counts as arrow even
    // when the thumb lies over it.
    if (at < start + g.arrow) return ScrollPart::LineUp;
    if (at >= end - g.arrow) return ScrollPart::LineDown;
    // Without a thumb nothing divides the shaft into page areas, so a press between the arrows
    // does nothing.
    if (!g.hasThumb) return ScrollPart::None;
    if (at < g.thumbStart) return ScrollPart::PageUp;
    if (at >= g.thumbEnd) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

// The reverse of the thumb placement in MeasureScrollBar. With a track from 16, 50 pixels of room
// and a range of 0 to 100, a thumb start of 41 gives offset 25 and position 50. Starts beyond the
// track are held to its ends, and an empty range or a track without room gives minimum.
int ScrollPositionAt(const ScrollBarGeometry& g, int thumbStart, int minimum, int maximum) {
    int room = g.trackEnd - g.trackStart - (g.thumbEnd - g.thumbStart);
    if (room <= 0 || maximum <= minimum) return minimum;
    int offset = std::clamp(thumbStart - g.trackStart, 0, room);
    return minimum + MulDivRound(offset, maximum - minimum, room);
}

// Paints from back to front: shaft, held page area, arrow boxes, thumb. The order matters because
// the arrow boxes and the thumb overlap the ends of the track by a pixel, and the later part's
// outline must win.
void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, int minimum, int maximum, int position,
                   ScrollPart pressed, HBRUSH shaftBrush) {
    if (IsEmptyRect(rect)) return;
    ScrollBarGeometry g = MeasureScrollBar(rect, vertical, minimum, maximum, position);
    int start = vertical ? rect.top : rect.left;
    int end = vertical ? rect.bottom : rect.right;

    // The shaft: outlined, filled with the scroll-bar colour; a held page area shows dark.
    RECT shaft = PartRect(g, g.trackStart, g.trackEnd);
    FrameRect(dc, &shaft, SysBrush(COLOR_WINDOWFRAME));
    RECT inside = MakeRect(shaft.left + 1, shaft.top + 1, shaft.right - 1, shaft.bottom - 1);
    if (shaftBrush != 0)
        FillRect(dc, &inside, shaftBrush);
    else
        FillSys(dc, inside, COLOR_SCROLLBAR);
    if (g.hasThumb && (pressed == ScrollPart::PageUp || pressed == ScrollPart::PageDown)) {
        RECT held = pressed == ScrollPart::PageUp ? PartRect(g, g.trackStart + 1, g.thumbStart)
                                                  : PartRect(g, g.thumbEnd, g.trackEnd - 1);
        // Across the bar the dark area is narrowed to the inside of the shaft, so that it leaves
        // the outline alone.
        if (vertical)
            held = MakeRect(inside.left, held.top, inside.right, held.bottom);
        else
            held = MakeRect(held.left, inside.top, held.right, inside.bottom);
        FillSys(dc, held, COLOR_BTNSHADOW);
    }

    DrawArrowBox(dc, PartRect(g, start, start + g.arrow),
                 vertical ? ArrowDirection::Up : ArrowDirection::Left,
                 pressed == ScrollPart::LineUp);
    DrawArrowBox(dc, PartRect(g, end - g.arrow, end),
                 vertical ? ArrowDirection::Down : ArrowDirection::Right,
                 pressed == ScrollPart::LineDown);

    if (g.hasThumb) {
        RECT thumb = PartRect(g, g.thumbStart, g.thumbEnd);
        FrameRect(dc, &thumb, SysBrush(COLOR_WINDOWFRAME));
        DrawFace(dc, MakeRect(thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1),
                 false, 1);
    }
}

const ScrollTracking& CurrentScrollTracking() {
    return Tracking();
}

void DrawWindowScrollBars(HDC dc, Window& window) {
    FrameLayout layout = LayoutFrame(window);
    // The layout is in screen coordinates while the window's DC starts at the window's top-left
    // corner. For a window at x 100, a bar at x 300 is drawn at 200.
    int dx = -window.window.left, dy = -window.window.top;
    const ScrollTracking& tracking = Tracking();
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (!HasBar(window, bar)) continue;
        const ScrollBarState& state = StateOf(window, bar);
        bool tracked = tracking.window == window.handle && tracking.bar == bar;
        // During a drag the thumb follows the pointer, whatever position the program has stored so
        // far.
        int position = tracked && tracking.thumb ? tracking.thumbPosition : state.position;
        RECT rect = Shifted(bar == SB_VERT ? layout.vbar : layout.hbar, dx, dy);
        DrawScrollBar(dc, rect, bar == SB_VERT, state.minimum, state.maximum, position,
                      tracked ? tracking.pressed : ScrollPart::None);
    }
    if (!IsEmptyRect(layout.sizeBox)) {
        RECT box = Shifted(layout.sizeBox, dx, dy);
        FrameRect(dc, &box, SysBrush(COLOR_WINDOWFRAME));
        FillSys(dc, MakeRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1),
                COLOR_BTNFACE);
    }
}

// Redraws a single bar at once through a DC of its own, without waiting for a paint message, so
// that presses and drags show immediately.
void PaintWindowScrollBar(Window& window, int bar) {
    if (bar == SB_CTL) {
        PaintScrollBarControl(window);
        return;
    }
    if (!HasBar(window, bar) || !window.IsVisible()) return;
    HDC dc = GetWindowDC(window.handle);
    if (dc == 0) return;
    const ScrollBarState& state = StateOf(window, bar);
    const ScrollTracking& tracking = Tracking();
    bool tracked = tracking.window == window.handle && tracking.bar == bar;
    int position = tracked && tracking.thumb ? tracking.thumbPosition : state.position;
    RECT rect = Shifted(BarRect(window, bar), -window.window.left, -window.window.top);
    DrawScrollBar(dc, rect, bar == SB_VERT, state.minimum, state.maximum, position,
                  tracked ? tracking.pressed : ScrollPart::None);
    ReleaseDC(window.handle, dc);
    SceneChanged();
}

// Runs its own message loop from the press until the release, and returns only when the scroll is
// over. Messages sent on the way can change or destroy the window, so the loop holds on to the
// handle and looks the record up again each time round.
void ScrollBarMouse(Window& start, int bar, POINT screen) {
    if (!HasBar(start, bar)) return;
    HWND hwnd = start.handle;
    const ScrollBarState& initial = StateOf(start, bar);
    ScrollBarGeometry g = MeasureScrollBar(BarRect(start, bar), IsVerticalBar(start, bar),
                                           initial.minimum, initial.maximum, initial.position);
    ScrollPart part = ScrollPartAt(g, screen);
    if (part == ScrollPart::None) return;

    ScrollTracking& tracking = Tracking();
    // Set before the first paint, which reads it to show the pressed part.
    tracking = ScrollTracking{hwnd, bar, part, part == ScrollPart::Thumb, initial.position};
    // Keeps the thumb from jumping to the pointer. A press at 45 on a thumb that starts at 41
    // gives 4, so moving the pointer to 55 puts the thumb's start at 51.
    int grab = Along(g, screen) - g.thumbStart; // where the pointer holds the thumb
    // A copy, because initial refers to the live state, which the program may change during the
    // drag.
    int originalPosition = initial.position;
    SetCapture(hwnd);
    PaintWindowScrollBar(start, bar);
    if (!tracking.thumb) {
        SendScroll(hwnd, bar, CodeOf(part), 0);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatDelay, nullptr);
    }

    bool held = true; // the pointer is still over the pressed part
    MSG msg;
    while (true) {
        Window* window = FindWindowRecord(hwnd);
        // The loop also ends when the window is gone or something else has taken the capture,
        // since the button's release might then never arrive here.
        if (window == nullptr || GetCapture() != hwnd) break;
        if (!NextModalMessage(msg)) break;
        if (msg.message == WM_LBUTTONUP) break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            window = FindWindowRecord(hwnd);
            if (window == nullptr) break;
            POINT p = MessageScreenPoint(msg);
            // Measured again on every move, because the program may have changed the range or the
            // bar's size in answer to an earlier message.
            const ScrollBarState& now = StateOf(*window, bar);
            ScrollBarGeometry current = MeasureScrollBar(
                BarRect(*window, bar), IsVerticalBar(*window, bar), now.minimum, now.maximum,
                tracking.thumb ? tracking.thumbPosition : now.position);
            if (tracking.thumb) {
                // Far beside the bar the thumb goes back to where it was, as in Windows.
                int reach = current.arrow * 3;
                // With 17-pixel arrow boxes the pointer may stray up to 51 pixels from the bar
                // before the thumb returns.
                RECT near = MakeRect(current.rect.left - reach, current.rect.top - reach,
                                     current.rect.right + reach, current.rect.bottom + reach);
                int position = Contains(near, p)
                                   ? ScrollPositionAt(current, Along(current, p) - grab,
                                                      now.minimum, now.maximum)
                                   : originalPosition;
                if (position != tracking.thumbPosition) {
                    // Stored before painting, which takes the thumb's place from here, and before
                    // sending, so that a redraw by the program shows the same place.
                    tracking.thumbPosition = position;
                    PaintWindowScrollBar(*window, bar);
                    SendScroll(hwnd, bar, SB_THUMBTRACK, position);
                }
            } else {
                bool over = ScrollPartAt(current, p) == part;
                if (over != held) {
                    held = over;
                    tracking.pressed = held ? part : ScrollPart::None;
                    PaintWindowScrollBar(*window, bar);
                }
            }
            continue;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kRepeatTimer) {
            // While the pointer is off the pressed part the timer keeps running but sends nothing,
            // so scrolling resumes when the pointer comes back.
            if (held) SendScroll(hwnd, bar, CodeOf(part), 0);
            SetTimer(hwnd, kRepeatTimer, kRepeatInterval, nullptr);
            continue;
        }
        // Other input is held back while the bar is tracked; everything else goes on.
        if (IsMouseMessage(msg.message) || IsNonClientMouse(msg.message) ||
            IsKeyMessage(msg.message))
            continue;
        DispatchMessage(&msg);
    }

    KillTimer(hwnd, kRepeatTimer);
    // Released only if this window still has it, so a capture taken by another window meanwhile is
    // left alone.
    if (GetCapture() == hwnd) ReleaseCapture();
    bool thumb = tracking.thumb;
    int finalPosition = tracking.thumbPosition;
    // Cleared before the last messages go out, so that a redraw the program asks for while
    // handling them shows its stored position. The two values needed afterwards are copied first.
    tracking = ScrollTracking{};
    if (thumb) SendScroll(hwnd, bar, SB_THUMBPOSITION, finalPosition);
    SendScroll(hwnd, bar, SB_ENDSCROLL, 0);
    // The last paint shows the stored position: if the program did not move the thumb with
    // SetScrollPos, it goes back to where it was before the drag.
    if (Window* window = FindWindowRecord(hwnd)) PaintWindowScrollBar(*window, bar);
}

} // namespace win16::user
