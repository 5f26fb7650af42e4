// Painting: each window's update area (one bounding rectangle is enough for this system), the
// erase and frame flags, WM_PAINT's place in the queue, BeginPaint and EndPaint with
// WM_ERASEBKGND (WM_ICONERASEBKGND for an icon with a class icon), the window DCs that draw on a
// top-level window's surface with the window's origin and clip, CS_OWNDC's one DC, and
// ScrollWindow, which moves the pixels and leaves the uncovered strip to be painted.
#include "user/eventloop.h"
#include "user/window_internal.h"

#include <algorithm>
#include <functional>

namespace win16::user {
namespace {

// Keeps a pending update rectangle in client coordinates for a window, plus erase, frame and
// internal-paint flags, and turns them into messages. AddUpdate and RepaintChildrenUnder set this
// state and call MarkPaintPending; NextWindowToPaint then finds a window for the queue, while
// PaintNow sends the paint message at once. BeginPaint takes the rectangle, clears it and returns
// a DC clipped to it, and EndPaint must follow to release that DC or widen an owned one again. The
// list here pairs each DC that is not owned with its window, so that ReleaseDC and
// ReleaseWindowDCs can find it.
struct PaintState {
    std::vector<std::pair<HDC, HWND>> commonDCs;
};

PaintState& State() {
    static PaintState state;
    return state;
}

// Clamps where a plain cast would wrap: 40000 becomes 32767, not -25536, so a far-off edge stays
// on its own side.
int16_t Cut16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other would give inverted edges; one fixed empty value keeps those
    // out of later sums.
    if (Empty(r)) return RECT{0, 0, 0, 0};
    return r;
}

// An empty operand is skipped, or {0,0,0,0} would stretch the result to the origin. The result is
// a bounding box and can cover ground neither had: {10,10,20,20} and {30,5,40,15} give
// {10,5,40,20}.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy) {
    return RECT{Cut16(r.left + dx), Cut16(r.top + dy), Cut16(r.right + dx), Cut16(r.bottom + dy)};
}

RECT ClientSize(const Window& w) {
    return RECT{0, 0, Cut16(w.client.right - w.client.left), Cut16(w.client.bottom - w.client.top)};
}

// Screen position of the surface's top-left pixel. A minimized window is drawn at its icon item,
// so the window rectangle does not serve there.
POINT SurfaceOrigin(const Window& top) {
    if (top.IsMinimized()) {
        RECT item = IconItemRect(top);
        return POINT{item.left, item.top};
    }
    return POINT{top.window.left, top.window.top};
}

// Turns a screen rectangle into an origin and clip on the top-level window's surface. With the
// top-level window at (100,50), a child area {110,80,160,120} gets origin (10,30) and clip
// {10,30,60,70}, provided its ancestors' client areas contain it.
SurfaceArea AreaOf(Window& w, const RECT& screenRect, bool parentClip) {
    if (w.handle == DesktopHandle()) {
        int width = w.window.right - w.window.left, height = w.window.bottom - w.window.top;
        // The desktop draws on its own surface, which is brought to the current screen size here,
        // before anyone gets a DC on it.
        if (w.surface->width != width || w.surface->height != height)
            w.surface->Resize(width, height);
        return SurfaceArea{w.surface, POINT{0, 0}, w.window};
    }
    Window& top = TopLevelOf(w);
    POINT so = SurfaceOrigin(top);
    RECT clip = screenRect;
    // With parentClip the child may draw outside its own rectangle, up to the parent's client
    // edges; the origin still is the child's.
    if (parentClip && w.IsChild())
        if (Window* p = FindWindowRecord(w.parent)) clip = p->client;
    // Still in screen coordinates: each ancestor's client area cuts the clip further, so a child
    // partly outside its parent cannot draw there. The shift to surface coordinates has to come
    // after this.
    for (Window* a = w.IsChild() ? FindWindowRecord(w.parent) : nullptr; a != nullptr;
         a = a->IsChild() ? FindWindowRecord(a->parent) : nullptr)
        clip = Intersect(clip, a->client);
    return SurfaceArea{top.surface,
                       POINT{Cut16(screenRect.left - so.x), Cut16(screenRect.top - so.y)},
                       Offset(clip, -so.x, -so.y)};
}

bool HasClassIcon(const Window& w) {
    return w.windowClass->icon != 0;
}

UINT EraseMessage(const Window& w) {
    return w.IsMinimized() && HasClassIcon(w) ? WM_ICONERASEBKGND : WM_ERASEBKGND;
}

bool OwnsDC(const Window& w) {
    return (w.windowClass->style & CS_OWNDC) != 0;
}

// A DC on the window's client area clipped to `clip` (client coordinates).
HDC ClientDC(Window& w, const RECT& clip, bool& common) {
    SurfaceArea area = ClientArea(w);
    // The caller's clip is relative to the client area, the area's clip to the surface, so the
    // origin is added before they meet: {0,0,20,20} at origin (10,30) becomes {10,30,30,50}.
    RECT c = Intersect(area.clip, Offset(clip, area.origin.x, area.origin.y));
    common = !OwnsDC(w);
    // An owned DC is made once and afterwards only pointed at the current area. It keeps the
    // narrow clip set here until someone widens it, as EndPaint and PaintFrameAndEraseNow do.
    if (!common) {
        if (w.ownDC == 0)
            w.ownDC = gdi::CreateSurfaceDC(area.surface, area.origin, c);
        else
            gdi::SetSurfaceDCArea(w.ownDC, area.surface, area.origin, c);
        return w.ownDC;
    }
    HDC dc = gdi::CreateSurfaceDC(area.surface, area.origin, c);
    // ReleaseDC deletes only DCs it finds in this list, so one left out here would never be freed
    // by it.
    if (dc != 0) State().commonDCs.emplace_back(dc, w.handle);
    return dc;
}

void SendFrame(Window& w) {
    // Cleared before the send, so that a new frame request made while WM_NCPAINT is handled is not
    // lost.
    w.framePending = false;
    Send(w, WM_NCPAINT, 1, 0);
    SceneChanged();
}

} // namespace

SurfaceArea ClientArea(Window& w) {
    return AreaOf(w, w.client, w.IsChild() && (w.windowClass->style & CS_PARENTDC));
}

SurfaceArea WindowArea(Window& w) {
    return AreaOf(w, w.window, false);
}

// Adds a rectangle in client coordinates to the update area; null means the whole client area. A
// rectangle that misses the client area changes nothing, not even the erase flag. With `children`
// set, visible children under it are marked too, down the whole tree.
void AddUpdate(Window& w, const RECT* rect, bool erase, bool children) {
    RECT all = ClientSize(w);
    RECT r = rect != nullptr ? Intersect(*rect, all) : all;
    if (Empty(r)) return;
    w.update = w.hasUpdate ? Union(w.update, r) : r;
    w.hasUpdate = true;
    MarkPaintPending();
    // Only ever raised here: a later invalidation without erase must not cancel an erase that is
    // still waiting.
    if (erase) w.erase = true;
    if (!children) return;
    for (HWND h : w.children) {
        Window* c = FindWindowRecord(h);
        if (c == nullptr || !c->IsVisible()) continue;
        // Child rectangles are in screen coordinates, so they are first made relative to this
        // client area. With the parent's client at (100,100), a child window {120,130,170,160}
        // becomes {20,30,70,60}; an update of {0,0,40,40} covers {20,30,40,40} of it.
        RECT inParent = Offset(c->window, -w.client.left, -w.client.top);
        RECT covered = Intersect(r, inParent);
        if (Empty(covered)) continue;
        c->framePending = true;
        MarkPaintPending();
        // From the parent's client coordinates to the child's. If the child's client starts at
        // (121,131), {20,30,40,40} becomes {-1,-1,19,9}, and the nested call trims it to
        // {0,0,19,9}.
        RECT local = Offset(covered, w.client.left - c->client.left, w.client.top - c->client.top);
        AddUpdate(*c, &local, erase, true);
    }
}

namespace {
// Lets NextWindowToPaint skip the walk through all windows. Code that sets an update, frame or
// internal-paint flag must call MarkPaintPending, or the window may wait unseen. It starts true so
// that the first search really runs.
bool PaintMaybePending = true;
}

void RepaintChildrenUnder(Window& w, const RECT& paint) {
    // BeginPaint passes the area it is about to hand out. Children are marked with erase on, since
    // the parent's drawing may have replaced their background as well.
    if (Empty(paint) || (w.style & WS_CLIPCHILDREN)) return;
    for (HWND h : w.children) {
        Window* c = FindWindowRecord(h);
        if (c == nullptr || !c->IsVisible()) continue;
        RECT inParent = Offset(c->window, -w.client.left, -w.client.top);
        RECT covered = Intersect(paint, inParent);
        if (Empty(covered)) continue;
        c->framePending = true;
        MarkPaintPending();
        RECT local = Offset(covered, w.client.left - c->client.left, w.client.top - c->client.top);
        AddUpdate(*c, &local, true, true);
    }
}

void MarkPaintPending() {
    PaintMaybePending = true;
    // Moves the queue's generation on, which ends PeekMessage's remembered answer that nothing is
    // waiting.
    NoteQueueChange();
}

// Searches depth first, a parent before its children, and returns the first window that needs a
// paint message. It does not clear the update state, so the same window is found again until
// BeginPaint or ValidateRect does. `within` limits the search to one window and its descendants; 0
// searches all top-level windows.
Window* NextWindowToPaint(HWND within) {
    if (!PaintMaybePending) return nullptr;
    std::function<Window*(Window&)> search = [&](Window& w) -> Window* {
        if (!w.IsVisible() || w.destroyed) return nullptr;
        // A window with nothing but its frame pending gets WM_NCPAINT sent from inside the search,
        // so even a peek that removes nothing can run window procedures. KeepAlive holds the
        // record so that `destroyed` can still be read afterwards.
        if (w.framePending && !w.hasUpdate && !w.internalPaint) {
            auto keep = KeepAlive(w);
            SendFrame(w);
            if (w.destroyed) return nullptr;
        }
        // Tested after the frame was sent, because the WM_NCPAINT handler may itself have
        // invalidated the window.
        if (w.hasUpdate || w.internalPaint) return &w;
        // Children paint back to front, so that the front ones end on top.
        std::vector<HWND> children(w.children.rbegin(), w.children.rend());
        for (HWND h : children)
            if (Window* c = FindWindowRecord(h))
                if (Window* found = search(*c)) return found;
        return nullptr;
    };
    // A search limited to one window returns without lowering PaintMaybePending, as windows
    // outside it may still be waiting.
    if (within != 0) {
        Window* w = FindWindowRecord(within);
        if (w == nullptr || !IsWindowVisible(within)) return nullptr;
        return search(*w);
    }
    std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops)
        if (Window* w = FindWindowRecord(h))
            if (Window* found = search(*w)) return found;
    // A whole search found nothing: nothing waits until the next mark.
    PaintMaybePending = false;
    return nullptr;
}

UINT PaintMessageFor(const Window& w) {
    return w.IsMinimized() && HasClassIcon(w) ? WM_PAINTICON : WM_PAINT;
}

// Draws frame and background ahead of the paint message. The update rectangle stays, so WM_PAINT
// still comes for the contents.
void PaintFrameAndEraseNow(Window& w, bool children) {
    if (!IsWindowVisible(w.handle)) return;
    auto keep = KeepAlive(w);
    if (w.framePending) SendFrame(w);
    if (w.destroyed) return;
    if (w.erase && w.hasUpdate) {
        w.erase = false;
        bool common = false;
        HDC dc = ClientDC(w, w.update, common);
        LRESULT erased = Send(w, EraseMessage(w), dc, 0);
        // A zero answer means the background was not erased. The erase flag is already down by
        // then, so this is kept for BeginPaint to report in fErase.
        w.backgroundUnerased = erased == 0;
        // A shared DC is finished with; an owned one lives on and gets the full client clip back,
        // unless the window was destroyed during the erase message.
        if (common)
            ReleaseDC(w.handle, dc);
        else if (!w.destroyed) {
            SurfaceArea area = ClientArea(w);
            gdi::SetSurfaceDCArea(w.ownDC, area.surface, area.origin, area.clip);
        }
        SceneChanged();
    }
    if (!children || w.destroyed) return;
    // A copy of handles, each looked up again before use, because the procedures called on the way
    // may create, destroy or reorder children. Reversed, it runs back to front.
    std::vector<HWND> list(w.children.rbegin(), w.children.rend());
    for (HWND h : list)
        if (Window* c = FindWindowRecord(h)) PaintFrameAndEraseNow(*c, true);
}

// Sends the paint message directly, without going through the queue, first to the window and then
// to its children. A window that is not visible is skipped with its whole subtree.
void PaintNow(Window& w, bool children) {
    if (!IsWindowVisible(w.handle)) return;
    auto keep = KeepAlive(w);
    if (w.framePending && !w.hasUpdate && !w.internalPaint) SendFrame(w);
    if (w.destroyed) return;
    if (w.hasUpdate || w.internalPaint) {
        UINT message = PaintMessageFor(w);
        Send(w, message, message == WM_PAINTICON ? TRUE : 0, 0);
    }
    if (!children || w.destroyed) return;
    std::vector<HWND> list(w.children.rbegin(), w.children.rend());
    for (HWND h : list)
        if (Window* c = FindWindowRecord(h)) PaintNow(*c, true);
}

// Deletes the window's owned DC and every listed DC still out for it. Clearing the flags keeps
// NextWindowToPaint from picking the window again.
void ReleaseWindowDCs(Window& w) {
    if (w.ownDC != 0) DeleteDC(w.ownDC);
    w.ownDC = 0;
    auto& dcs = State().commonDCs;
    for (auto it = dcs.begin(); it != dcs.end();) {
        if (it->second == w.handle) {
            DeleteDC(it->first);
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
    w.hasUpdate = w.erase = w.internalPaint = w.framePending = false;
}

} // namespace win16::user

using namespace win16::user;

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR* ps) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr || ps == nullptr) return 0;
    Window& w = *found;
    auto keep = KeepAlive(w);
    if (w.framePending) win16::user::SendFrame(w);
    if (w.destroyed) return 0;
    // Read after the frame was sent, so that anything WM_NCPAINT invalidated is included. Without
    // an update area the rectangle, and so the DC's clip, is empty.
    RECT paint = w.hasUpdate ? w.update : RECT{0, 0, 0, 0};
    // The window paints over its children, so they paint again after it, even those that
    // painted since it was invalidated (a child made or framed in between).
    win16::user::RepaintChildrenUnder(w, paint);
    bool eraseNow = w.erase;
    // Cleared before the erase message goes out: an invalidation made by its handler then stays
    // for the next paint message instead of being wiped.
    w.hasUpdate = w.erase = w.internalPaint = false;
    w.update = RECT{0, 0, 0, 0};
    bool common = false;
    HDC dc = win16::user::ClientDC(w, paint, common);
    // An erase that PaintFrameAndEraseNow tried and the window declined is reported here. If an
    // erase is due now, its own answer replaces this.
    BOOL fErase = w.backgroundUnerased ? TRUE : FALSE;
    w.backgroundUnerased = false;
    if (eraseNow) {
        LRESULT erased = Send(w, win16::user::EraseMessage(w), dc, 0);
        fErase = erased == 0 ? TRUE : FALSE;
    }
    *ps = PAINTSTRUCT{dc, fErase, paint, FALSE, FALSE, {}};
    SceneChanged();
    return dc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* ps) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || ps == nullptr) return;
    // An owned DC survives EndPaint and only gets its clip widened from the update area to the
    // whole client area. The test for 0 keeps a failed DC from matching a window that owns none.
    if (ps->hdc == w->ownDC && w->ownDC != 0) {
        SurfaceArea area = ClientArea(*w);
        win16::gdi::SetSurfaceDCArea(w->ownDC, area.surface, area.origin, area.clip);
    } else {
        ReleaseDC(hwnd, ps->hdc);
    }
    SceneChanged();
}

HDC WINAPI GetDC(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd != 0 ? hwnd : DesktopHandle());
    if (w == nullptr) return 0;
    bool common = false;
    HDC dc = win16::user::ClientDC(*w, win16::user::ClientSize(*w), common);
    SceneChanged();
    return dc;
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd != 0 ? hwnd : DesktopHandle());
    if (w == nullptr) return 0;
    // A new listed DC even for a class with CS_OWNDC, since the owned DC is set to the client area
    // and this one starts at the window's corner.
    SurfaceArea area = WindowArea(*w);
    HDC dc = win16::gdi::CreateSurfaceDC(area.surface, area.origin, area.clip);
    if (dc != 0) win16::user::State().commonDCs.emplace_back(dc, w->handle);
    SceneChanged();
    return dc;
}

// The DC alone is looked up in the list; hwnd matters only for recognising an owned DC. A DC not
// in the list gives 0 and is left alone.
int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
    Window* w = FindWindowRecord(hwnd != 0 ? hwnd : DesktopHandle());
    if (w != nullptr && w->ownDC == dc && dc != 0) return 1; // an own DC stays with its window
    auto& dcs = win16::user::State().commonDCs;
    for (auto it = dcs.begin(); it != dcs.end(); ++it) {
        if (it->first != dc) continue;
        DeleteDC(dc);
        dcs.erase(it);
        return 1;
    }
    return 0;
}

void WINAPI InvalidateRect(HWND hwnd, const RECT FAR* rect, BOOL erase) {
    if (hwnd == 0) {
        // The whole screen: every window, frames included.
        for (HWND h : TopLevelWindows())
            if (Window* w = FindWindowRecord(h)) {
                // AddUpdate marks the frames of children but not that of the window it is called
                // on, so the top-level frame is marked here.
                w->framePending = true;
                MarkPaintPending();
                AddUpdate(*w, nullptr, true);
            }
        return;
    }
    if (Window* w = FindWindowRecord(hwnd)) AddUpdate(*w, rect, erase != 0);
}

void WINAPI ValidateRect(HWND hwnd, const RECT FAR* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || !w->hasUpdate) return;
    if (rect == nullptr) {
        w->hasUpdate = w->erase = false;
        w->update = RECT{0, 0, 0, 0};
        return;
    }
    // The update area is one rectangle: a validated band across its whole width or height
    // shrinks it; a validated hole inside leaves it.
    RECT u = w->update, v = *rect;
    // Validating {0,0,100,30} in an update of {0,0,100,100} leaves {0,30,100,100}. A rectangle
    // such as {10,10,50,50} spans neither direction and changes nothing.
    if (v.left <= u.left && v.right >= u.right) {
        if (v.top <= u.top && v.bottom >= u.bottom) {
            w->hasUpdate = w->erase = false;
            w->update = RECT{0, 0, 0, 0};
            return;
        }
        if (v.top <= u.top && v.bottom > u.top)
            u.top = v.bottom;
        else if (v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = v.top;
    } else if (v.top <= u.top && v.bottom >= u.bottom) {
        if (v.left <= u.left && v.right > u.left)
            u.left = v.right;
        else if (v.right >= u.right && v.left < u.right)
            u.right = v.left;
    }
    w->update = u;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, RECT FAR* rect, BOOL erase) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    // Copied before the erase below, whose handler may change the update area; the return value is
    // read after it.
    if (rect != nullptr) *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    if (erase && w->erase && w->hasUpdate) PaintFrameAndEraseNow(*w, false);
    return w->hasUpdate ? TRUE : FALSE;
}

void WINAPI UpdateWindow(HWND hwnd) {
    if (Window* w = FindWindowRecord(hwnd)) PaintNow(*w, true);
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT FAR* update, HRGN region, UINT flags) {
    // FIXME: a region is taken as the whole window; nothing here asks for less.
    if (region != 0) update = nullptr;
    std::vector<HWND> targets;
    if (hwnd == 0)
        targets = TopLevelWindows();
    else if (FindWindowRecord(hwnd) != nullptr)
        targets.push_back(hwnd);
    else
        return FALSE;
    // Children are included unless RDW_NOCHILDREN is given, both in the invalidation and in the
    // immediate painting.
    bool children = !(flags & RDW_NOCHILDREN);
    for (HWND h : targets) {
        Window* w = FindWindowRecord(h);
        if (w == nullptr) continue;
        if (flags & RDW_INVALIDATE) {
            AddUpdate(*w, update, (flags & RDW_ERASE) != 0, children);
            if (flags & RDW_FRAME) {
                w->framePending = true;
                MarkPaintPending();
            }
            if (flags & RDW_ALLCHILDREN)
                for (HWND c : w->children)
                    if (Window* cw = FindWindowRecord(c); cw != nullptr && (flags & RDW_FRAME)) {
                        cw->framePending = true;
                        MarkPaintPending();
                    }
        }
        if (flags & RDW_INTERNALPAINT) {
            w->internalPaint = true;
            MarkPaintPending();
        }
        // The flags that take away come after those that add, so they win when both are in one
        // call, and the immediate painting last sees the final state.
        if (flags & RDW_VALIDATE) {
            ValidateRect(h, update);
            if (flags & RDW_NOFRAME) w->framePending = false;
        }
        if (flags & RDW_NOERASE) w->erase = false;
        if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
        // RDW_UPDATENOW goes first because BeginPaint sends a due erase itself.
        if (flags & RDW_UPDATENOW)
            PaintNow(*w, children);
        else if (flags & RDW_ERASENOW)
            PaintFrameAndEraseNow(*w, children);
    }
    return TRUE;
}

void WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT FAR* scroll, const RECT FAR* clip) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr || (dx == 0 && dy == 0)) return;
    Window& w = *found;
    auto keep = KeepAlive(w);
    RECT all = win16::user::ClientSize(w);
    RECT source = scroll != nullptr ? win16::user::Intersect(*scroll, all) : all;
    RECT limit = clip != nullptr ? win16::user::Intersect(*clip, all) : all;
    RECT area = win16::user::Intersect(source, limit);
    // Where the pixels land, cut to the clip. Scrolling a 100 by 100 client area by dy = -10 gives
    // {0,0,100,90}.
    RECT dest = win16::user::Intersect(win16::user::Offset(source, dx, dy), limit);
    SurfaceArea surfaceArea = ClientArea(w);
    if (surfaceArea.surface && !win16::user::Empty(dest)) {
        auto& surface = *surfaceArea.surface;
        const RECT& visible = surfaceArea.clip;
        auto inside = [&](int x, int y) {
            return surface.Contains(x, y) && x >= visible.left && x < visible.right &&
                   y >= visible.top && y < visible.bottom;
        };
        int ox = surfaceArea.origin.x, oy = surfaceArea.origin.y;
        int width = dest.right - dest.left, height = dest.bottom - dest.top;
        // All source pixels are read before any is written, since source and destination usually
        // overlap. `valid` keeps the zero filler of unread pixels from being drawn.
        std::vector<uint32_t> copy(static_cast<size_t>(width) * height, 0);
        std::vector<bool> valid(copy.size(), false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Back by (dx, dy) to the source pixel, then by the origin from client to surface
                // coordinates.
                int sx = dest.left + x - dx + ox, sy = dest.top + y - dy + oy;
                if (!inside(sx, sy)) continue;
                copy[static_cast<size_t>(y) * width + x] = surface.At(sx, sy);
                valid[static_cast<size_t>(y) * width + x] = true;
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int tx = dest.left + x + ox, ty = dest.top + y + oy;
                if (valid[static_cast<size_t>(y) * width + x] && inside(tx, ty))
                    surface.At(tx, ty) = copy[static_cast<size_t>(y) * width + x];
            }
    }
    // What is left uncovered gets painted; an update area that waited moves with the pixels.
    if (w.hasUpdate) {
        RECT moved = win16::user::Intersect(win16::user::Offset(w.update, dx, dy), all);
        // The old rectangle is kept along with the moved one. With {0,50,100,60} waiting and dy =
        // -10, the update becomes {0,40,100,60}.
        w.update = win16::user::Union(w.update, moved);
    }
    if (win16::user::Empty(dest)) {
        AddUpdate(w, &area, true, false);
    } else {
        // What the moved pixels leave uncovered above, below, left and right. For dy = -10 in a
        // 100 by 100 area only the one below, {0,90,100,100}, has any size; empty or inverted ones
        // are dropped.
        RECT strips[4] = {
            RECT{area.left, area.top, area.right, dest.top},
            RECT{area.left, dest.bottom, area.right, area.bottom},
            RECT{area.left, dest.top, dest.left, dest.bottom},
            RECT{dest.right, dest.top, area.right, dest.bottom},
        };
        for (const RECT& strip : strips)
            if (!win16::user::Empty(strip)) AddUpdate(w, &strip, true, false);
    }
    // Children move along only when the whole client area scrolls. The list is copied so that a
    // change to it during the moves cannot upset the loop.
    if (scroll == nullptr) {
        std::vector<HWND> children = w.children;
        for (HWND h : children) {
            Window* c = FindWindowRecord(h);
            if (c == nullptr) continue;
            RECT r = ScreenToParent(*c, c->window);
            SetWindowPosition(*c, 0, r.left + dx, r.top + dy, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    SceneChanged();
}
