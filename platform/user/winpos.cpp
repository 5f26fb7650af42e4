// Window positions and show states: SetWindowPos with WM_WINDOWPOSCHANGING, WM_NCCALCSIZE and
// WM_WINDOWPOSCHANGED, ShowWindow with every SW_ command, minimizing to a desktop icon and
// maximizing to the screen, the window placement, the rectangle and point conversions, and which
// window lies under a point. A top-level window's "window" journal event is written here, after
// every change of its show state or rectangle.
#include "harness/journal.h"
#include "user/foreign_window.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <algorithm>
#include <cstdio>

namespace win16::user {
namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and
// throw the edge to the far side of the screen.
int16_t Cut16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Each edge is clamped separately, so a rectangle pushed past the 16-bit range shrinks: edges
// 32000..32700 moved by 500 become 32500..32767, and 700 pixels of width become 267.
RECT Offset(RECT r, int dx, int dy) {
    return RECT{Cut16(r.left + dx), Cut16(r.top + dy), Cut16(r.right + dx), Cut16(r.bottom + dy)};
}

// The right and bottom edges lie outside, so two windows that touch never both claim a point, and
// an empty rectangle contains none.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Strict comparisons: rectangles that only share an edge do not overlap, so an icon that ends at a
// cell's border leaves the next cell free.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parent's client origin in screen coordinates (0, 0 for top-level windows).
POINT ParentOrigin(const Window& w) {
    // A child whose parent record cannot be found is treated like a top-level window, with the
    // origin 0, 0.
    if (w.IsChild())
        if (Window* p = FindWindowRecord(w.parent)) return POINT{p->client.left, p->client.top};
    return POINT{0, 0};
}

// Icons stand in cells of SM_CXICONSPACING × SM_CYICONSPACING along the bottom of the screen
// (or of the parent's client area), the icon centred in the cell's width, its title below it.
constexpr int kIconTopInCell = 6;

// Row 0 is the bottom row and higher rows stand above it. With a spacing of 75, an icon of 32 and
// an area 768 high, column 1 of row 0 gives x = 75 + 43 / 2 = 96 and y = 768 - 75 + 6 = 699.
POINT IconSlot(int column, int row, int areaHeight) {
    int cx = GetSystemMetrics(SM_CXICONSPACING), cy = GetSystemMetrics(SM_CYICONSPACING);
    return POINT{Cut16(column * cx + (cx - GetSystemMetrics(SM_CXICON)) / 2),
                 Cut16(areaHeight - (row + 1) * cy + kIconTopInCell)};
}

// Descendants store screen coordinates, so each one must follow when an ancestor's client origin
// moves, its restored rectangle included. The icon position stays as it is because it is kept in
// the parent's coordinates.
void MoveDescendants(Window& w, int dx, int dy) {
    for (HWND h : w.children) {
        Window* c = FindWindowRecord(h);
        if (c == nullptr) continue;
        c->window = Offset(c->window, dx, dy);
        c->client = Offset(c->client, dx, dy);
        c->normal = Offset(c->normal, dx, dy);
        MoveDescendants(*c, dx, dy);
    }
}

// A child's pixels live on its top-level window's surface: whatever it covered or now covers
// must be painted again by its parent and by itself.
void RepaintUnderChild(Window& w, const RECT& screenRect) {
    Window* parent = FindWindowRecord(w.parent);
    if (parent == nullptr) return;
    // The update area is kept in the parent's client coordinates. AddUpdate passes it on to the
    // children it covers, which is how the child itself gets painted again.
    RECT local = Offset(screenRect, -parent->client.left, -parent->client.top);
    AddUpdate(*parent, &local, true);
}

// The new state of a window that is minimized, maximized or restored: its style bits, its
// rectangle (parent coordinates) and the SWP_ flags that go with it.
UINT MinMaximize(Window& w, int command, RECT& newPos) {
    UINT flags = 0;
    POINT origin = ParentOrigin(w);
    newPos = Offset(w.window, -origin.x, -origin.y);
    if (w.IsMinimized()) {
        if (command == SW_MINIMIZE) return SWP_NOSIZE | SWP_NOMOVE;
        auto keep = KeepAlive(w);
        // An icon opens only when its window agrees.
        if (!Send(w, WM_QUERYOPEN, 0, 0) || w.destroyed) return SWP_NOSIZE | SWP_NOMOVE;
        flags |= SWP_NOCOPYBITS;
    } else if (!w.IsMaximized()) {
        // The restored rectangle is taken only while the window is in its normal state. Taking it
        // from an icon or a maximized window would lose the size to return to.
        w.normal = w.window;
    }
    // Shared by SW_MAXIMIZE and by the restore of an icon that was maximized before. The limits
    // are asked for before the style bits change, so the window's procedure still sees the old
    // state while it answers.
    auto maximize = [&] {
        MINMAXINFO info = MinMaxInfo(w);
        w.style = (w.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        w.maxPosition = info.ptMaxPosition;
        newPos = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y,
                      Cut16(info.ptMaxPosition.x + info.ptMaxSize.x),
                      Cut16(info.ptMaxPosition.y + info.ptMaxSize.y)};
    };
    switch (command) {
    case SW_MINIMIZE: {
        // Must come before the next statement, which clears WS_MAXIMIZE.
        w.restoreToMaximized = w.IsMaximized();
        w.style = (w.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        // A place is searched only once; later minimizes put the icon back where it stood, or
        // where SetWindowPlacement set it.
        if (!w.iconPositionSet) {
            w.iconPosition = NextIconPosition(w);
            w.iconPositionSet = true;
        }
        newPos = IconRect(w.iconPosition);
        flags |= SWP_NOCOPYBITS;
        break;
    }
    case SW_MAXIMIZE:
        w.restoreToMaximized = false;
        maximize();
        break;
    case SW_RESTORE:
        // Maximize, minimize, restore leads back to maximized; a second restore then takes the
        // other branch and returns to the normal rectangle.
        if (w.IsMinimized() && w.restoreToMaximized) {
            w.restoreToMaximized = false;
            maximize();
        } else {
            w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            // The normal rectangle is stored in screen coordinates, while newPos is in the
            // parent's.
            newPos = Offset(w.normal, -origin.x, -origin.y);
        }
        break;
    default: break;
    }
    return flags | kSwpStateChanged;
}

// Visibility is tested first, so a hidden icon is reported as hidden and not as minimized.
std::string_view ShowStateName(const Window& w) {
    if (!w.IsVisible()) return "hidden";
    if (w.IsMinimized()) return "minimized";
    if (w.IsMaximized()) return "maximized";
    return "normal";
}

} // namespace

void SendSizeAndMove(Window& w) {
    auto keep = KeepAlive(w);
    // Cleared before the messages go out, so that a handler which calls ShowWindow does not start
    // the same pair again.
    w.needSize = false;
    WPARAM type = w.IsMinimized()   ? SIZE_MINIMIZED
                  : w.IsMaximized() ? SIZE_MAXIMIZED
                                    : SIZE_RESTORED;
    Send(w, WM_SIZE, type,
         MAKELONG(w.client.right - w.client.left, w.client.bottom - w.client.top));
    if (w.destroyed) return;
    // Worked out only after WM_SIZE has returned, because its handler may have moved the window.
    POINT origin = ClientOriginInParent(w);
    Send(w, WM_MOVE, 0, MAKELONG(origin.x, origin.y));
}

RECT ScreenToParent(const Window& w, RECT rect) {
    POINT origin = ParentOrigin(w);
    return Offset(rect, -origin.x, -origin.y);
}

POINT ClientOriginInParent(const Window& w) {
    POINT origin = ParentOrigin(w);
    return POINT{Cut16(w.client.left - origin.x), Cut16(w.client.top - origin.y)};
}

// The defaults come from the screen, or from the parent's client area for a child. The window's
// procedure may then overwrite any of them through the pointer, and its answer is returned
// unchecked.
MINMAXINFO MinMaxInfo(Window& w) {
    int fx = FrameWidth(w.style, w.exStyle), fy = FrameHeight(w.style, w.exStyle);
    int width = Screen().width, height = Screen().height;
    if (w.IsChild())
        if (Window* p = FindWindowRecord(w.parent)) {
            width = p->client.right - p->client.left;
            height = p->client.bottom - p->client.top;
        }
    MINMAXINFO info{};
    // The frame is pushed outside the area so that the inside fills it: a screen 1024 wide and a
    // frame of 4 give a width of 1032 at x = -4, reaching from -4 to 1028.
    info.ptMaxSize = POINT{Cut16(width + 2 * fx), Cut16(height + 2 * fy)};
    info.ptMaxPosition = POINT{Cut16(-fx), Cut16(-fy)};
    info.ptMinTrackSize =
        POINT{Cut16(GetSystemMetrics(SM_CXMINTRACK)), Cut16(GetSystemMetrics(SM_CYMINTRACK))};
    info.ptMaxTrackSize = info.ptMaxSize;
    Send(w, WM_GETMINMAXINFO, 0, MakeFarPointer(&info));
    return info;
}

RECT IconRect(POINT position) {
    return RECT{position.x, position.y, Cut16(position.x + GetSystemMetrics(SM_CXICON)),
                Cut16(position.y + GetSystemMetrics(SM_CYICON))};
}

RECT IconItemRect(const Window& w) {
    RECT icon = w.window;
    // Without a measured title the item is the icon alone.
    if (w.iconTitleWidth <= 0 || w.iconTitleHeight <= 0) return icon;
    int centre = (icon.left + icon.right) / 2;
    // A title wider than the icon sticks out on both sides: an icon at 100..132 has its centre at
    // 116, so a title of 60 gives 86..146. A title of 20 fits within the icon's width and leaves
    // 100..132.
    int left = std::min<int>(icon.left, centre - w.iconTitleWidth / 2);
    int right = std::max<int>(icon.right, left + w.iconTitleWidth);
    left = std::min(left, right - w.iconTitleWidth);
    return RECT{Cut16(left), icon.top, Cut16(right), Cut16(icon.bottom + 2 + w.iconTitleHeight)};
}

// Goes through the cells from the bottom row up and answers in the coordinates of the parent's
// client area, or of the screen for a top-level window. Only visible icons among the siblings
// block a cell; hidden ones do not hold their place.
POINT NextIconPosition(const Window& except) {
    int width = Screen().width, height = Screen().height;
    const std::vector<HWND>* siblings = &TopLevelWindows();
    if (except.IsChild())
        if (Window* p = FindWindowRecord(except.parent)) {
            width = p->client.right - p->client.left;
            height = p->client.bottom - p->client.top;
            siblings = &p->children;
        }
    int cx = GetSystemMetrics(SM_CXICONSPACING), cy = GetSystemMetrics(SM_CYICONSPACING);
    // At least one row and one column, so that an area smaller than a cell still offers a slot.
    int columns = std::max(1, width / cx), rows = std::max(1, height / cy);
    POINT origin = ParentOrigin(except);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            POINT slot = IconSlot(column, row, height);
            RECT cell{Cut16(column * cx), Cut16(height - (row + 1) * cy), Cut16((column + 1) * cx),
                      Cut16(height - row * cy)};
            bool taken = false;
            for (HWND h : *siblings) {
                Window* o = FindWindowRecord(h);
                if (o == nullptr || o == &except || !o->IsMinimized() || !o->IsVisible()) continue;
                // The whole cell is compared, not just the slot, so an icon dragged across the
                // border of two cells blocks both.
                if (Overlap(Offset(o->window, -origin.x, -origin.y), cell)) taken = true;
            }
            if (!taken) return slot;
        }
    }
    // With every cell taken the icon goes to the first slot, on top of whatever stands there.
    return IconSlot(0, 0, height);
}

void JournalWindowState(Window& w) {
    // Menu popups and drag outlines are the system's, not windows the program placed.
    if (w.IsChild() || w.handle == DesktopHandle() || w.destroyed || IsTransientPopup(w)) return;
    char rect[48];
    std::snprintf(rect, sizeof rect, "%d,%d,%d,%d", w.window.left, w.window.top, w.window.right,
                  w.window.bottom);
    std::string_view show = ShowStateName(w);
    std::string key = std::string(show) + " " + rect;
    // Several paths end here for one change, so an event equal to the last one is dropped and the
    // journal holds only real changes.
    if (key == w.lastWindowEvent) return;
    w.lastWindowEvent = key;
    harness::Journal("window", {{"window", static_cast<long long>(w.handle)},
                                {"show", show},
                                {"rect", std::string_view(rect)}});
}

// The path that moves, sizes, shows and hides in this code all take. The order is fixed: the flags
// are settled, the procedure may change the request, the client area is computed, the record is
// updated, then come painting, activation and WM_WINDOWPOSCHANGED. Each call into a window
// procedure may destroy the window, so `destroyed` is tested after it: before the record is
// updated the answer is FALSE, afterwards TRUE.
BOOL SetWindowPosition(Window& w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (w.handle == DesktopHandle() || w.destroyed) return FALSE;
    auto keep = KeepAlive(w);
    // Showing a visible window or hiding a hidden one is dropped here, so that it does not count
    // as a change further down.
    if (w.IsVisible())
        flags &= ~SWP_SHOWWINDOW;
    else
        flags &= ~SWP_HIDEWINDOW;
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    RECT oldWindow = w.window, oldClient = w.client;
    RECT oldLocal = ScreenToParent(w, oldWindow);
    // A move to the present place counts as no move. x and y are in the parent's coordinates, so
    // they are compared with oldLocal and not with the screen rectangle.
    if (!(flags & SWP_NOMOVE) && x == oldLocal.left && y == oldLocal.top) flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && cx == oldWindow.right - oldWindow.left &&
        cy == oldWindow.bottom - oldWindow.top)
        flags |= SWP_NOSIZE;
    // The arguments mean nothing under SWP_NOMOVE and SWP_NOSIZE, so the real values are filled in
    // for the procedure that reads the WINDOWPOS.
    if (flags & SWP_NOMOVE) {
        x = oldLocal.left;
        y = oldLocal.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = oldWindow.right - oldWindow.left;
        cy = oldWindow.bottom - oldWindow.top;
    }
    // Only a visible top-level window that is not active yet can be activated.
    bool willShow = w.IsVisible() || (flags & SWP_SHOWWINDOW);
    if (w.IsChild() || !willShow || (flags & SWP_HIDEWINDOW) || ActiveWindow() == w.handle)
        flags |= SWP_NOACTIVATE;

    WINDOWPOS pos{w.handle, insertAfter, Cut16(x), Cut16(y), Cut16(cx), Cut16(cy), flags};
    Send(w, WM_WINDOWPOSCHANGING, 0, MakeFarPointer(&pos));
    if (w.destroyed) return FALSE;
    // The procedure may have changed the request, so from here on the flags, place, size and z
    // position come from pos and no longer from the arguments.
    flags = pos.flags;
    POINT origin = ParentOrigin(w);
    RECT newWindow = oldWindow;
    // The shift is the wanted screen place less the old one: with the parent's client area at 100,
    // an old left of 130 and pos.x of 50, it is 100 + 50 - 130 = 20, and the window lands at 150.
    if (!(flags & SWP_NOMOVE))
        newWindow =
            Offset(oldWindow, origin.x + pos.x - oldWindow.left, origin.y + pos.y - oldWindow.top);
    if (!(flags & SWP_NOSIZE)) {
        newWindow.right = Cut16(newWindow.left + std::max<int>(pos.cx, 0));
        newWindow.bottom = Cut16(newWindow.top + std::max<int>(pos.cy, 0));
    }
    bool sized = newWindow.right - newWindow.left != oldWindow.right - oldWindow.left ||
                 newWindow.bottom - newWindow.top != oldWindow.bottom - oldWindow.top;
    bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;

    // A plain move carries the client area along unchanged; only a new size or SWP_FRAMECHANGED
    // makes the procedure compute it afresh.
    RECT newClient =
        Offset(oldClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
    if (sized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{};
        // The first rectangle goes in as the new window rectangle and comes back as the new client
        // rectangle, both in the parent's coordinates, hence the shift back to the screen below.
        params.rgrc[0] = ScreenToParent(w, newWindow);
        params.rgrc[1] = ScreenToParent(w, oldWindow);
        params.rgrc[2] = ScreenToParent(w, oldClient);
        params.lppos = &pos;
        Send(w, WM_NCCALCSIZE, TRUE, MakeFarPointer(&params));
        if (w.destroyed) return FALSE;
        newClient = Offset(params.rgrc[0], origin.x, origin.y);
    }
    bool clientSized = newClient.right - newClient.left != oldClient.right - oldClient.left ||
                       newClient.bottom - newClient.top != oldClient.bottom - oldClient.top;
    bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;

    // Stored before the z-order, surface, painting and activation steps, since the procedures they
    // call may ask for the window's rectangle.
    w.window = newWindow;
    w.client = newClient;
    // Follows the client origin and not the window's, so children also shift when the frame alone
    // changes, for instance when the top of the client area moves down.
    if (clientMoved)
        MoveDescendants(w, newClient.left - oldClient.left, newClient.top - oldClient.top);
    if (!(flags & SWP_NOZORDER)) PlaceInZOrder(w, pos.hwndInsertAfter);
    bool shown = false, hidden = false;
    if (flags & SWP_SHOWWINDOW) {
        w.style |= WS_VISIBLE;
        MarkPaintPending();
        shown = true;
    }
    if (flags & SWP_HIDEWINDOW) {
        w.style &= ~WS_VISIBLE;
        hidden = true;
    }
    // Comes after the rectangle and style are final. A child has no surface of its own to fit.
    if (!w.IsChild()) FitSurface(w);

    if (!(flags & SWP_NOREDRAW)) {
        // Two areas need painting: the one the child left, where the parent shows again, and the
        // one it now covers. A hidden child covers nothing, so the second is left out.
        if (w.IsChild() && (moved || sized || hidden || shown)) {
            RepaintUnderChild(w, oldWindow);
            if (!hidden) RepaintUnderChild(w, newWindow);
        }
        // A top-level window that only moved is not painted again, because its surface travels
        // with it. A moved child is, because its pixels now belong at another place on the shared
        // surface.
        if (shown || sized || (flags & SWP_FRAMECHANGED) || (w.IsChild() && moved)) {
            w.framePending = true;
            MarkPaintPending();
            AddUpdate(w, nullptr, true);
        }
    }
    if (hidden) {
        // Activation goes first, since it may already take the focus elsewhere. The focus is read
        // afterwards and moved only if it still lies inside the hidden window: to the parent for a
        // child, to nothing for a top-level window.
        if (ActiveWindow() == w.handle) ActivateNext(w);
        if (HWND focus = FocusWindow(); focus != 0 && !w.destroyed)
            if (Window* f = FindWindowRecord(focus); f != nullptr && IsWithin(*f, w.handle))
                SetFocus(w.IsChild() ? w.parent : 0);
        if (w.destroyed) return TRUE;
    }
    if (!(flags & SWP_NOACTIVATE)) {
        // Does not raise the window, as its z position was settled above and SWP_NOZORDER must
        // hold.
        Activate(&w, false, false);
        if (w.destroyed) return TRUE;
    }
    if (!(flags & SWP_NOREDRAW) && IsWindowVisible(w.handle)) {
        PaintFrameAndEraseNow(w, true);
        if (w.destroyed) return TRUE;
    }
    // A pure move sets kSwpNoClientSize alone, so WM_MOVE follows without WM_SIZE; a resize at the
    // same client origin sets kSwpNoClientMove alone.
    pos.flags = flags | (clientSized ? 0 : kSwpNoClientSize) | (clientMoved ? 0 : kSwpNoClientMove);
    Send(w, WM_WINDOWPOSCHANGED, 0, MakeFarPointer(&pos));
    SceneChanged();
    // Harmless if the last message destroyed the window: `keep` still holds the record, and a
    // destroyed window is not journaled.
    JournalWindowState(w);
    return TRUE;
}

// The zeros for place and size are ignored because of the flags. The window still gets the full
// series of position messages.
void FrameChanged(Window& w) {
    SetWindowPosition(w, 0, 0, 0, 0, 0,
                      SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Expects WS_MINIMIZE or WS_MAXIMIZE in `requested`: minimizing wins when both are set, and
// without WS_MINIMIZE the window is maximized. SWP_SHOWWINDOW is left out, so this step does not
// make the window visible.
void ApplyCreationState(Window& w, DWORD requested) {
    RECT newPos{};
    UINT flags = MinMaximize(w, (requested & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE, newPos);
    if (w.destroyed) return;
    flags |= SWP_FRAMECHANGED | SWP_NOZORDER;
    if (!(requested & WS_VISIBLE) || w.IsChild()) flags |= SWP_NOACTIVATE;
    SetWindowPosition(w, 0, newPos.left, newPos.top, newPos.right - newPos.left,
                      newPos.bottom - newPos.top, flags);
}

} // namespace win16::user

using namespace win16::user;

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    return SetWindowPosition(*w, insertAfter, x, y, cx, cy, flags);
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    return SetWindowPosition(*w, 0, x, y, cx, cy,
                             SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Answers whether the window was visible before, not whether the call worked. The switch turns the
// command into a rectangle and SWP_ flags, with MinMaximize already changing the style bits;
// SetWindowPosition then carries them out.
BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    if (auto foreign = ForeignWindowOf(hwnd)) return ForeignShowWindow(*foreign, command);
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr || hwnd == DesktopHandle()) return FALSE;
    Window& w = *found;
    auto keep = KeepAlive(w);
    bool wasVisible = w.IsVisible();
    bool wasMinimized = w.IsMinimized(), wasMaximized = w.IsMaximized();
    bool wasActive = ActiveWindow() == hwnd;
    bool show = command != SW_HIDE;
    UINT swp = 0;
    RECT newPos = ScreenToParent(w, w.window);
    bool moveActivation = false;

    switch (command) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        swp |= SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        // Hiding a window that is not active must disturb neither the activation nor the order of
        // the others.
        if (!wasActive) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    // The three commands build on each other by falling through: SW_MINIMIZE also hands the
    // activation on, SW_SHOWMINNOACTIVE only leaves activation and z-order alone, and
    // SW_SHOWMINIMIZED has neither restriction.
    case SW_MINIMIZE: moveActivation = true; [[fallthrough]];
    case SW_SHOWMINNOACTIVE: swp |= SWP_NOACTIVATE | SWP_NOZORDER; [[fallthrough]];
    case SW_SHOWMINIMIZED:
        // Already an icon on the screen: at most the activation moves on. A hidden icon goes
        // further and is simply shown.
        if (wasMinimized && wasVisible) {
            if (moveActivation && wasActive) ActivateNext(w);
            return TRUE;
        }
        swp |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        // A minimized window has no focus; keys go to it as system keys while it is active.
        if (HWND focus = FocusWindow(); focus != 0)
            if (Window* f = FindWindowRecord(focus); f != nullptr && IsWithin(*f, hwnd)) {
                SetFocus(0);
                if (w.destroyed) return wasVisible;
            }
        swp |= MinMaximize(w, SW_MINIMIZE, newPos);
        break;
    case SW_SHOWMAXIMIZED:
        if (wasMaximized && wasVisible) return TRUE;
        swp |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        swp |= MinMaximize(w, SW_MAXIMIZE, newPos);
        break;
    case SW_SHOWNA:
        swp |= SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
        break;
    case SW_SHOW:
        if (wasVisible) return TRUE;
        swp |= SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (w.IsChild()) swp |= SWP_NOZORDER;
        break;
    // Adds its two flags and falls into the normal case, which also takes every command not named
    // in this switch.
    case SW_SHOWNOACTIVATE: swp |= SWP_NOACTIVATE | SWP_NOZORDER; [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    default:
        swp |= SWP_SHOWWINDOW;
        if (wasMinimized || wasMaximized) {
            swp |= SWP_FRAMECHANGED;
            swp |= MinMaximize(w, SW_RESTORE, newPos);
        } else {
            // A visible window in its normal state has nothing to change, so it is neither raised
            // nor activated.
            if (wasVisible) return TRUE;
            swp |= SWP_NOSIZE | SWP_NOMOVE;
        }
        if (w.IsChild()) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    }
    if (w.destroyed) return wasVisible;
    // Sent before the change takes effect, and only when visibility really changes: minimizing a
    // visible window sends no WM_SHOWWINDOW.
    if (show != wasVisible) {
        Send(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (w.destroyed) return wasVisible;
    }
    SetWindowPosition(w, HWND_TOP, newPos.left, newPos.top, newPos.right - newPos.left,
                      newPos.bottom - newPos.top, swp);
    if (w.destroyed) return wasVisible;
    // Waits until the window has become an icon, so that the next window is chosen from the new
    // state.
    if (moveActivation && ActiveWindow() == hwnd) ActivateNext(w);
    if (w.destroyed) return wasVisible;
    // A window restored from its icon gets the focus back when it is active.
    if (wasMinimized && !w.IsMinimized() && ActiveWindow() == hwnd && FocusWindow() == 0)
        SetFocus(hwnd);
    // The first size messages wait until the window is shown; hiding it leaves them due.
    if (!w.destroyed && w.needSize && show) SendSizeAndMove(w);
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT FAR* placement) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || placement == nullptr) return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = w->IsMinimized()   ? SW_SHOWMINIMIZED
                         : w->IsMaximized() ? SW_SHOWMAXIMIZED
                                            : SW_SHOWNORMAL;
    placement->ptMinPosition = w->iconPositionSet ? w->iconPosition : POINT{-1, -1};
    placement->ptMaxPosition = w->maxPosition;
    // `normal` is kept up to date only by minimizing, maximizing or SetWindowPlacement; a window
    // moved since then has its true rectangle in `window`.
    RECT normal = (w->IsMinimized() || w->IsMaximized()) ? w->normal : w->window;
    placement->rcNormalPosition = ScreenToParent(*w, normal);
    return TRUE;
}

// Stores the placement, applies the part that fits the present state, and leaves the change of
// state to ShowWindow.
BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT FAR* placement) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr || placement == nullptr) return FALSE;
    Window& w = *found;
    auto keep = KeepAlive(w);
    POINT origin{0, 0};
    if (w.IsChild())
        if (Window* p = FindWindowRecord(w.parent)) origin = POINT{p->client.left, p->client.top};
    if (placement->flags & WPF_SETMINPOSITION) {
        w.iconPosition = placement->ptMinPosition;
        w.iconPositionSet = true;
    }
    w.maxPosition = placement->ptMaxPosition;
    const RECT& r = placement->rcNormalPosition;
    w.normal =
        RECT{static_cast<int16_t>(r.left + origin.x), static_cast<int16_t>(r.top + origin.y),
             static_cast<int16_t>(r.right + origin.x), static_cast<int16_t>(r.bottom + origin.y)};
    if (w.IsMinimized()) {
        // An icon is moved at once only when the caller gave a position for it; the normal
        // rectangle waits for the restore.
        if (placement->flags & WPF_SETMINPOSITION)
            SetWindowPosition(w, 0, w.iconPosition.x, w.iconPosition.y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!w.IsMaximized()) {
        // Must happen before ShowWindow: minimizing or maximizing from the normal state copies the
        // current rectangle over `normal`, which would discard the one just given.
        SetWindowPosition(w, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (w.destroyed) return FALSE;
    ShowWindow(hwnd, placement->showCmd);
    // Set after ShowWindow because minimizing rewrites this mark: a normal window placed as an
    // icon gets false there, and true here.
    if (!w.destroyed && w.IsMinimized() && (placement->flags & WPF_RESTORETOMAXIMIZED))
        w.restoreToMaximized = true;
    return TRUE;
}

void WINAPI GetWindowRect(HWND hwnd, RECT FAR* rect) {
    Window* w = FindWindowRecord(hwnd);
    // With an unknown handle the caller's rectangle is left untouched.
    if (w == nullptr || rect == nullptr) return;
    *rect = w->window;
}

void WINAPI GetClientRect(HWND hwnd, RECT FAR* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || rect == nullptr) return;
    *rect = RECT{0, 0, static_cast<int16_t>(w->client.right - w->client.left),
                 static_cast<int16_t>(w->client.bottom - w->client.top)};
}

// Works on the point in place. Unlike the rectangle code above, the sum wraps at 16 bits instead
// of being clamped.
void WINAPI ClientToScreen(HWND hwnd, POINT FAR* point) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || point == nullptr) return;
    point->x = static_cast<int16_t>(point->x + w->client.left);
    point->y = static_cast<int16_t>(point->y + w->client.top);
}

void WINAPI ScreenToClient(HWND hwnd, POINT FAR* point) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || point == nullptr) return;
    point->x = static_cast<int16_t>(point->x - w->client.left);
    point->y = static_cast<int16_t>(point->y - w->client.top);
}

BOOL WINAPI IsIconic(HWND hwnd) {
    if (auto foreign = ForeignWindowOf(hwnd)) return ForeignIsIconic(*foreign);
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr && w->IsMinimized() ? TRUE : FALSE;
}

// FALSE for an icon that will restore to maximized, since minimizing clears WS_MAXIMIZE.
BOOL WINAPI IsZoomed(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr && w->IsMaximized() ? TRUE : FALSE;
}

// Without SWP_NOACTIVATE a visible top-level window is activated as well; a child is only raised,
// because SetWindowPosition bars activation for it.
BOOL WINAPI BringWindowToTop(HWND hwnd) {
    if (auto foreign = ForeignWindowOf(hwnd)) return ForeignBringToTop(*foreign);
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    return SetWindowPosition(*w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// The deepest visible, enabled child of `w` under the point, or `w` itself. A child that calls
// itself transparent there (a label, a frame, a group box) lets the point through to the
// siblings beneath it, as Windows' hit test does, so a frame drawn over a control does not take
// the control's clicks.
HWND ChildAt(Window& w, POINT p) {
    // A copy: the hit test runs window procedures, which may change the list.
    const auto children = w.children;
    // The list runs front to back, so the first child that accepts the point wins and those behind
    // it are not asked.
    for (HWND h : children) {
        Window* c = FindWindowRecord(h);
        if (c == nullptr || !c->IsVisible() || (c->style & WS_DISABLED)) continue;
        if (!Contains(c->window, p)) continue;
        // An icon is the answer itself: it gets no hit test and its children are not searched.
        if (c->IsMinimized()) return h;
        if (Send(*c, WM_NCHITTEST, 0, MAKELONG(p.x, p.y)) == HTTRANSPARENT) continue;
        return ChildAt(*c, p);
    }
    // Also reached when every child under the point was disabled, hidden or transparent, so a
    // click on a disabled control goes to its parent.
    return w.handle;
}

} // namespace

// Takes the frontmost window that holds the point. A disabled top-level window still counts, and
// its own procedure is not asked about transparency, unlike a child's.
HWND WINAPI WindowFromPoint(POINT point) {
    for (HWND h : TopLevelWindows()) {
        Window* w = FindWindowRecord(h);
        if (w == nullptr || !w->IsVisible()) continue;
        // An icon's title counts as the icon.
        if (w->IsMinimized()) {
            if (Contains(IconItemRect(*w), point)) return h;
            continue;
        }
        if (Contains(w->window, point)) return ChildAt(*w, point);
    }
    // No visible window holds the point, so the answer is the desktop and not 0.
    return DesktopHandle();
}

// Looks at direct children only and sends no messages, so hidden, disabled and transparent ones
// count too, unlike in WindowFromPoint.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = FindWindowRecord(parent);
    if (w == nullptr) return 0;
    POINT screen{static_cast<int16_t>(point.x + w->client.left),
                 static_cast<int16_t>(point.y + w->client.top)};
    // Tests the whole window with its frame, so a point over the caption (a negative y) can still
    // answer the parent, while one outside gives 0.
    if (!Contains(w->window, screen)) return 0;
    for (HWND h : w->children) {
        Window* c = FindWindowRecord(h);
        if (c != nullptr && Contains(c->window, screen)) return h;
    }
    return parent;
}
