// The non-client area as Windows 3.1 draws and hit-tests it: a sizing border (black outlines
// with the border colour between them and notches that mark the corners), a dialog frame in the
// caption's colour, or a thin black border; the caption in the active or inactive caption colour
// with the title centred in the system font, the system-menu box at its left and the minimize
// and maximize (or restore) boxes at its right; and the window's own scroll bars.
#include "user/nonclient.h"

#include "user/menu_internal.h"

#include "user/nonclient_layout.h"
#include "user/scrollbar_internal.h"
#include "user/ui_paint.h"

#include <string>

namespace win16::user {
namespace {

// How far from a corner the sizing border sizes both ways.
int CornerReach(const FrameLayout& layout) {
    // The system-menu box also starts after the frame and is SM_CXSIZE wide, so the corner ends
    // where that box does. With a size of 18 and a frame of 4 the reach is 22, covering pixels 0
    // to 21; the same figure serves for height.
    return GetSystemMetrics(SM_CXSIZE) + layout.frameX;
}

// Expects a point already known to lie on the frame, because the last return takes whatever is
// left over as the right edge. On a sizing border a corner is an L: with a frame of 4 and a reach
// of 22, both (10, 2) and (2, 10) from the window's corner give HTTOPLEFT.
LRESULT BorderHit(const FrameLayout& layout, POINT p) {
    const RECT& w = layout.window;
    if (layout.frame != FrameKind::Sizing) return HTBORDER;
    int reach = CornerReach(layout);
    bool left = p.x < w.left + reach, right = p.x >= w.right - reach;
    bool top = p.y < w.top + reach, bottom = p.y >= w.bottom - reach;
    // Left is asked before right, so in a window narrower than two reaches, where both hold, the
    // left corner wins.
    if (p.y < w.top + layout.frameY) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= w.bottom - layout.frameY)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < w.left + layout.frameX) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
}

void DrawFrame(HDC dc, const FrameLayout& layout, bool active) {
    // A window DC has its origin at the window's own corner, so the rectangle is moved to 0, 0 and
    // its right and bottom become the width and height used below.
    RECT all = Shifted(layout.window, -layout.window.left, -layout.window.top);
    if (layout.frame == FrameKind::None) return;
    FrameRect(dc, &all, SysBrush(COLOR_WINDOWFRAME));
    if (layout.frame == FrameKind::Thin) return;

    int fx = layout.frameX, fy = layout.frameY;
    int w = all.right, h = all.bottom;
    int band = layout.frame == FrameKind::Sizing
                   ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                   : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // The bands fill only what lies between the two outlines. With fx at 4, column 0 is the outer
    // line, columns 1 and 2 are the band and column 3 is the inner line. The side bands begin
    // where the top one ends.
    FillSys(dc, MakeRect(1, 1, w - 1, fy - 1), band);
    FillSys(dc, MakeRect(1, h - fy + 1, w - 1, h - 1), band);
    FillSys(dc, MakeRect(1, fy - 1, fx - 1, h - fy + 1), band);
    FillSys(dc, MakeRect(w - fx + 1, fy - 1, w - 1, h - fy + 1), band);
    RECT inner = MakeRect(fx - 1, fy - 1, w - fx + 1, h - fy + 1);
    FrameRect(dc, &inner, SysBrush(COLOR_WINDOWFRAME));

    if (layout.frame != FrameKind::Sizing) return;
    // Notches across the border show where the corners' sizing begins.
    int reach = CornerReach(layout);
    // The notches sit on the last pixel BorderHit counts as a corner: reach - 1 from the left, w -
    // reach at the right. Both must keep using CornerReach, or the drawn corners and the sizing
    // ones drift apart.
    for (int x : {reach - 1, w - reach}) {
        VerticalLine(dc, x, 0, fy, COLOR_WINDOWFRAME);
        VerticalLine(dc, x, h - fy, h, COLOR_WINDOWFRAME);
    }
    for (int y : {reach - 1, h - reach}) {
        HorizontalLine(dc, 0, fx, y, COLOR_WINDOWFRAME);
        HorizontalLine(dc, w - fx, w, y, COLOR_WINDOWFRAME);
    }
}

void DrawSysBox(HDC dc, const RECT& box, bool selected) {
    FillSys(dc, box, COLOR_BTNFACE);
    // A bar like the space bar that opens the menu, white with a black shadow.
    int width = (box.right - box.left) * 2 / 3, height = 3;
    int left = box.left + (box.right - box.left - width) / 2;
    int top = box.top + (box.bottom - box.top - height) / 2;
    // The shadow goes first, one pixel down and right, so that the bar painted over it leaves just
    // its lower and right edges showing.
    FillSys(dc, MakeRect(left + 1, top + 1, left + width + 1, top + height + 1), COLOR_WINDOWFRAME);
    FillSys(dc, MakeRect(left, top, left + width, top + height), COLOR_BTNHIGHLIGHT);
    RECT outline = MakeRect(left, top, left + width, top + height);
    FrameRect(dc, &outline, SysBrush(COLOR_BTNSHADOW));
    if (selected)
        PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, DSTINVERT);
    // This column lies just outside the box, so the inversion above leaves it black; the layout
    // starts the title one pixel further on.
    VerticalLine(dc, box.right, box.top, box.bottom, COLOR_WINDOWFRAME);
}

void DrawCaptionButton(HDC dc, const RECT& box, int which, bool maximized, bool pushed) {
    // The separator is the box's own first column, unlike the system-menu box, whose line lies
    // beyond its right edge. The face therefore starts at left + 1.
    VerticalLine(dc, box.left, box.top, box.bottom, COLOR_WINDOWFRAME);
    RECT face = DrawFace(dc, MakeRect(box.left + 1, box.top, box.right, box.bottom), pushed, 2);
    if (pushed) face = MakeRect(face.left - 1, face.top - 1, face.right + 1, face.bottom + 1);
    if (which == HTMINBUTTON) {
        DrawArrow(dc, face, ArrowDirection::Down, COLOR_BTNTEXT);
    } else if (!maximized) {
        DrawArrow(dc, face, ArrowDirection::Up, COLOR_BTNTEXT);
    } else {
        // Restore: an up and a down arrow, one above the other.
        int middle = (face.top + face.bottom) / 2;
        DrawArrow(dc, MakeRect(face.left, face.top, face.right, middle + 1), ArrowDirection::Up,
                  COLOR_BTNTEXT);
        DrawArrow(dc, MakeRect(face.left, middle, face.right, face.bottom), ArrowDirection::Down,
                  COLOR_BTNTEXT);
    }
}

void DrawCaption(HDC dc, Window& window, const FrameLayout& layout, bool active) {
    int dx = -layout.window.left, dy = -layout.window.top;
    RECT bar = Shifted(layout.captionBar, dx, dy);
    FillSys(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    HorizontalLine(dc, bar.left, bar.right, bar.bottom, COLOR_WINDOWFRAME);

    const CaptionHighlight& highlight = CaptionHighlightState();
    // One highlight state serves all windows, so a box is drawn pushed or selected only when the
    // state names this window.
    bool ours = highlight.window == window.handle;
    if (!IsEmptyRect(layout.sysBox))
        DrawSysBox(dc, Shifted(layout.sysBox, dx, dy), ours && highlight.sysBoxSelected);
    if (!IsEmptyRect(layout.minBox))
        DrawCaptionButton(dc, Shifted(layout.minBox, dx, dy), HTMINBUTTON, false,
                          ours && highlight.pushed == HTMINBUTTON);
    if (!IsEmptyRect(layout.maxBox))
        DrawCaptionButton(dc, Shifted(layout.maxBox, dx, dy), HTMAXBUTTON, window.IsMaximized(),
                          ours && highlight.pushed == HTMAXBUTTON);

    RECT title = Shifted(layout.title, dx, dy);
    // Leaving here is harmless to the DC, as nothing has been selected into it yet.
    if (IsEmptyRect(title) || window.text.empty()) return;
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF color =
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // A title wider than its room starts at the left and is cut at the right.
    SIZE size = MeasureText(0, window.text, true);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // Centring an overlong title would cut both ends; 120 pixels of text in a room of 100 is set
    // left and loses its last 20.
    format |= size.cx <= title.right - title.left ? DT_CENTER : DT_LEFT;
    DrawText(dc, window.text.c_str(), static_cast<int>(window.text.size()), &title, format);
    // The caller goes on to paint the menu bar and scroll bars with this same DC, so colour, mode
    // and font are put back.
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
    if (font != 0) SelectObject(dc, font);
}

} // namespace

// Works from the outside in, and the order decides: frame, caption, client area, then the bars and
// the menu.
LRESULT NonClientHitTest(Window& window, POINT p) {
    if (window.IsMinimized())
        return Contains(window.window, p) || Contains(IconItemRect(window), p) ? HTCAPTION
                                                                               : HTNOWHERE;
    if (!Contains(window.window, p)) return HTNOWHERE;
    FrameLayout layout = LayoutFrame(window);
    RECT inside =
        MakeRect(window.window.left + layout.frameX, window.window.top + layout.frameY,
                 window.window.right - layout.frameX, window.window.bottom - layout.frameY);
    if (!Contains(inside, p)) return BorderHit(layout, p);
    if (layout.caption && p.y < layout.captionBar.bottom) {
        if (Contains(layout.sysBox, p)) return HTSYSMENU;
        if (Contains(layout.minBox, p)) return HTMINBUTTON;
        if (Contains(layout.maxBox, p)) return HTMAXBUTTON;
        // Whatever the boxes do not claim is caption, including the line beside the system-menu
        // box.
        return HTCAPTION;
    }
    if (Contains(window.client, p)) return HTCLIENT;
    // Asked before the bars, so a pixel shared with one of them counts as the size box.
    if (Contains(layout.sizeBox, p)) return HTSIZE;
    if (layout.vscroll && Contains(layout.vbar, p)) return HTVSCROLL;
    if (layout.hscroll && Contains(layout.hbar, p)) return HTHSCROLL;
    // The strict comparison leaves out the black line drawn at captionBar.bottom, which is not
    // part of the menu.
    if (HasMenuBar(window) && p.y < window.client.top && p.y > layout.captionBar.bottom)
        return HTMENU;
    return HTNOWHERE;
}

void NonClientPaint(Window& window) {
    if (window.IsMinimized() || !window.IsVisible()) return;
    HDC dc = GetWindowDC(window.handle);
    if (dc == 0) return;
    FrameLayout layout = LayoutFrame(window);
    bool active = window.activeFrame;
    DrawFrame(dc, layout, active);
    if (layout.caption) DrawCaption(dc, window, layout, active);
    PaintMenuBar(dc, window);
    DrawWindowScrollBars(dc, window);
    ReleaseDC(window.handle, dc);
    SceneChanged();
}

// Paints at once rather than through WM_NCPAINT, so the highlight state must be changed before the
// call. It redraws the whole non-client area, not just the box.
void RepaintFrame(Window& window) {
    NonClientPaint(window);
}

} // namespace win16::user
