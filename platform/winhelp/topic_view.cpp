// The text area of the help window (topic_view.h). Its record lives with the window; it keeps
// the layout for the width it was made for and lays the topic out again when the width changes.
#include "winhelp/topic_view.h"

#include "user/control_data.h"
#include "user/nonclient.h"
#include "user/window_internal.h"
#include "winhelp/topic_layout.h"

#include <algorithm>
#include <array>

namespace win16::winhelp {
namespace {

// Shows a topic as positioned pieces of text and turns keys, clicks and the scroll bar into
// scrolling or into requests to the parent. ShowTopicInView stores the topic and calls LayOut,
// which fills the layout in the text's own coordinates. Paint, Click and VisibleJumps then map
// those pieces to the client area through PieceRect, which subtracts the scroll position.
// Scrolling therefore needs no new layout, while a new layout makes the indices into its pieces
// and jumps stale. ScrollTo and UpdateScrollBar keep the position between 0 and ScrollLimit.
constexpr COLORREF kJumpColor = RGB(0, 128, 0);

// Owns one font per FaceKind and its line height, both indexed by the enum's value.
struct Faces {
    std::array<HFONT, kFaceCount> fonts{};
    FaceMetrics metrics[kFaceCount]{};

    Faces() {
        struct Spec {
            int height, weight;
            bool underline;
        };
        // The rows follow FaceKind's order: Text, Bold, Jump, Title. FaceKind::Jump is 2, so it
        // takes the third row, the underlined one. A negative height asks for the height of the
        // characters without internal leading.
        static constexpr Spec specs[kFaceCount] = {{-13, FW_NORMAL, false},
                                                   {-13, FW_BOLD, false},
                                                   {-13, FW_NORMAL, true},
                                                   {-17, FW_BOLD, false}};
        HDC dc = GetDC(0);
        for (int i = 0; i < kFaceCount; ++i) {
            fonts[i] =
                CreateFont(specs[i].height, 0, 0, 0, specs[i].weight, FALSE, specs[i].underline,
                           FALSE, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
            // GetTextMetrics reads the font selected in the DC. The old one goes back in each
            // round, so no font of ours stays selected when the DC is released and the destructor
            // can delete them.
            HGDIOBJ old = SelectObject(dc, fonts[i]);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            metrics[i].lineHeight = tm.tmHeight + tm.tmExternalLeading;
            SelectObject(dc, old);
        }
        ReleaseDC(0, dc);
    }
    ~Faces() {
        for (HFONT font : fonts)
            if (font != 0) DeleteObject(font);
    }
    // A copy would delete the same fonts a second time.
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;
};

struct TopicView final : user::WindowData {
    const Topic* topic = nullptr;
    Faces faces;
    TopicLayout layout;
    // No client width equals -1, so the first WM_SIZE lays out even when the width is 0.
    int laidOutWidth = -1;
    int scroll = 0;
    // An index into layout.jumps, or -1 for none; it holds until the next LayOut.
    int selectedJump = -1; // by the keyboard
};

TopicView* ViewOf(HWND hwnd) {
    return user::FindControlData<TopicView>(hwnd);
}

RECT ClientOf(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return client;
}

// The largest scroll position: a text 500 high in a client area 300 high gives 200, and a text
// that fits gives 0.
int ScrollLimit(const TopicView& view, HWND hwnd) {
    return std::max(0, view.layout.height - ClientOf(hwnd).bottom);
}

// Must run after the text's or the window's height changes. If the limit falls from 200 to 150
// while scroll is 200, scroll becomes 150. The range is set without redrawing, as the position set
// next redraws the bar.
void UpdateScrollBar(TopicView& view, HWND hwnd) {
    int limit = ScrollLimit(view, hwnd);
    view.scroll = std::clamp(view.scroll, 0, limit);
    SetScrollRange(hwnd, SB_VERT, 0, limit, FALSE);
    SetScrollPos(hwnd, SB_VERT, view.scroll, TRUE);
}

void LayOut(TopicView& view, HWND hwnd) {
    int width = ClientOf(hwnd).right;
    // Recorded before the scroll bar is touched, so a WM_SIZE arriving from there would compare
    // with the width in use now.
    view.laidOutWidth = width;
    // The index refers to the jumps about to be replaced.
    view.selectedJump = -1;
    if (view.topic == nullptr) {
        view.layout = TopicLayout{};
        UpdateScrollBar(view, hwnd);
        return;
    }
    HDC dc = GetDC(hwnd);
    // Restores the DC's font after each measurement, so the DC is released as it came. The width
    // is the low word of the extent.
    auto measure = [&](FaceKind face, std::string_view text) {
        HGDIOBJ old = SelectObject(dc, view.faces.fonts[static_cast<int>(face)]);
        DWORD extent = GetTextExtent(dc, text.data(), static_cast<int>(text.size()));
        SelectObject(dc, old);
        return static_cast<int>(LOWORD(extent));
    };
    view.layout = LayOutTopic(*view.topic, width, measure, view.faces.metrics);
    ReleaseDC(hwnd, dc);
    UpdateScrollBar(view, hwnd);
}

// Turns the layout's coordinates into the client's: a piece at y 120, 16 high, with scroll at 100,
// runs from 20 to 36.
RECT PieceRect(const TopicView& view, const Piece& piece) {
    return RECT{static_cast<int16_t>(piece.x), static_cast<int16_t>(piece.y - view.scroll),
                static_cast<int16_t>(piece.x + piece.width),
                static_cast<int16_t>(piece.y - view.scroll + piece.height)};
}

void Paint(HWND hwnd, TopicView& view) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == 0) return;
    RECT client = ClientOf(hwnd);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The ground is filled already; opaque text would paint a box behind each word over whatever
    // it overlaps.
    SetBkMode(dc, TRANSPARENT);
    for (const Piece& piece : view.layout.pieces) {
        RECT r = PieceRect(view, piece);
        // Bottom edges are exclusive, so a piece that ends just where the update area starts needs
        // no drawing.
        if (r.bottom <= ps.rcPaint.top || r.top >= ps.rcPaint.bottom) continue;
        SelectObject(dc, view.faces.fonts[static_cast<int>(piece.face)]);
        SetTextColor(dc, piece.face == FaceKind::Jump ? kJumpColor : RGB(0, 0, 0));
        // The words of a line share its baseline: each face's text sits at the line's bottom.
        int own = view.faces.metrics[static_cast<int>(piece.face)].lineHeight;
        TextOut(dc, r.left, r.bottom - own, piece.text.c_str(),
                static_cast<int>(piece.text.size()));
    }
    if (view.selectedJump >= 0 && GetFocus() == hwnd) {
        // The jump chosen by the keyboard shows inverted, as Windows' help marks it.
        for (size_t index : view.layout.jumps[static_cast<size_t>(view.selectedJump)].pieces) {
            RECT r = PieceRect(view, view.layout.pieces[index]);
            // Comes after the text because it inverts what is already there. BeginPaint clips to
            // the update area, which was just refilled, so a partial repaint doesn't invert old
            // pixels back.
            PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
        }
    }
    // Takes our font out of the DC, since a selected font must not be deleted.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EndPaint(hwnd, &ps);
}

void ScrollTo(HWND hwnd, TopicView& view, int position) {
    int target = std::clamp(position, 0, ScrollLimit(view, hwnd));
    // At either end a further step changes nothing, so nothing is repainted.
    if (target == view.scroll) return;
    view.scroll = target;
    SetScrollPos(hwnd, SB_VERT, view.scroll, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

int LineStep(const TopicView& view) {
    return view.faces.metrics[static_cast<int>(FaceKind::Text)].lineHeight;
}

void Scroll(HWND hwnd, TopicView& view, int code, int thumb) {
    // A page keeps one line of the old view in sight: 300 high with lines of 16 moves 284. In a
    // window 20 high it still moves a full line, 16, rather than 4.
    int page = std::max(LineStep(view), ClientOf(hwnd).bottom - LineStep(view));
    switch (code) {
    case SB_LINEUP: ScrollTo(hwnd, view, view.scroll - LineStep(view)); break;
    case SB_LINEDOWN: ScrollTo(hwnd, view, view.scroll + LineStep(view)); break;
    case SB_PAGEUP: ScrollTo(hwnd, view, view.scroll - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, view, view.scroll + page); break;
    case SB_TOP: ScrollTo(hwnd, view, 0); break;
    case SB_BOTTOM: ScrollTo(hwnd, view, ScrollLimit(view, hwnd)); break;
    case SB_THUMBTRACK:
    // The bar's range is 0 to ScrollLimit in the text's own units, so the thumb's value is the
    // scroll position itself.
    case SB_THUMBPOSITION: ScrollTo(hwnd, view, thumb); break;
    default: break;
    }
}

// Brings the selected jump into sight.
void Reveal(HWND hwnd, TopicView& view) {
    if (view.selectedJump < 0) return;
    const Hotspot& jump = view.layout.jumps[static_cast<size_t>(view.selectedJump)];
    // A jump run with empty text gets a hotspot without pieces.
    if (jump.pieces.empty()) return;
    // A jump that wraps over several lines is judged by its first piece. With scroll 0, height 300
    // and a piece at 400, 16 high, the new position is 124, which puts its bottom at 292, kMargin
    // above the edge.
    const Piece& first = view.layout.pieces[jump.pieces.front()];
    int height = ClientOf(hwnd).bottom;
    if (first.y < view.scroll)
        ScrollTo(hwnd, view, first.y - kMargin);
    else if (first.y + first.height > view.scroll + height)
        ScrollTo(hwnd, view, first.y + first.height - height + kMargin);
}

void Key(HWND hwnd, TopicView& view, int key) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    int count = static_cast<int>(view.layout.jumps.size());
    switch (key) {
    case VK_UP: Scroll(hwnd, view, SB_LINEUP, 0); return;
    case VK_DOWN: Scroll(hwnd, view, SB_LINEDOWN, 0); return;
    case VK_PRIOR: Scroll(hwnd, view, SB_PAGEUP, 0); return;
    case VK_NEXT: Scroll(hwnd, view, SB_PAGEDOWN, 0); return;
    case VK_HOME: Scroll(hwnd, view, SB_TOP, 0); return;
    case VK_END: Scroll(hwnd, view, SB_BOTTOM, 0); return;
    case VK_TAB:
        // Also keeps the modulo below from dividing by zero.
        if (count == 0) return;
        // Stepping back adds count - 1 to stay clear of negative remainders: with 3 jumps,
        // Shift+Tab from 0 gives (0 + 2) % 3 = 2.
        if (view.selectedJump < 0)
            view.selectedJump = shift ? count - 1 : 0;
        else
            view.selectedJump = (view.selectedJump + (shift ? count - 1 : 1)) % count;
        Reveal(hwnd, view);
        // Needed even when Reveal did not scroll, because the inverted mark has moved.
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    // Posted, not sent, so this procedure has returned before the parent handles the close.
    case VK_ESCAPE: PostMessage(GetParent(hwnd), WM_CLOSE, 0, 0); return;
    case VK_RETURN:
        if (view.selectedJump >= 0)
            SendMessage(GetParent(hwnd), kFollowJump, 0,
                        static_cast<LPARAM>(
                            view.layout.jumps[static_cast<size_t>(view.selectedJump)].target));
        return;
    default: return;
    }
}

void Click(HWND hwnd, TopicView& view, POINT p) {
    for (const Hotspot& jump : view.layout.jumps)
        for (size_t index : jump.pieces) {
            RECT r = PieceRect(view, view.layout.pieces[index]);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                // The parent may show another topic during this call and so replace the jumps
                // being looped over; the loop must end here.
                SendMessage(GetParent(hwnd), kFollowJump, 0, static_cast<LPARAM>(jump.target));
                return;
            }
        }
}

LRESULT CALLBACK TopicViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    user::Window* window = user::FindWindowRecord(hwnd);
    if (window == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    TopicView* view = &user::ControlDataOf<TopicView>(*window);
    switch (message) {
    case WM_PAINT: Paint(hwnd, *view); return 0;
    case WM_ERASEBKGND: return TRUE; // WM_PAINT fills the whole area
    case WM_SIZE:
        // A change of height alone keeps the layout and the selected jump, but it moves the scroll
        // limit, hence the update that follows in either case.
        if (ClientOf(hwnd).right != view->laidOutWidth) LayOut(*view, hwnd);
        UpdateScrollBar(*view, hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_VSCROLL: Scroll(hwnd, *view, wParam, LOWORD(lParam)); return 0;
    case WM_KEYDOWN: Key(hwnd, *view, wParam); return 0;
    // Lets Tab, Enter, Escape and the arrows reach Key when the parent runs dialog keyboard
    // handling.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_CHAR:
        // The letters of the window's buttons are the frame's to answer.
        SendMessage(GetParent(hwnd), WM_CHAR, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        Click(hwnd, *view,
              POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
        return 0;
    case WM_SETFOCUS:
    // Paint marks the selected jump only while this window has the focus.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterTopicViewClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = TopicViewProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kTopicViewClass;
    user::RegisterSystemClass(wc);
}

void ShowTopicInView(HWND hwnd, const Topic* topic, int scroll) {
    TopicView* view = ViewOf(hwnd);
    if (view == nullptr) return;
    view->topic = topic;
    // Comes before the clamp, as the limit depends on the new layout. A position noted at another
    // width may lie past the end and is then cut to the limit.
    LayOut(*view, hwnd);
    view->scroll = std::clamp(scroll, 0, ScrollLimit(*view, hwnd));
    UpdateScrollBar(*view, hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

int TopicViewScroll(HWND hwnd) {
    TopicView* view = ViewOf(hwnd);
    return view != nullptr ? view->scroll : 0;
}

// Despite the name, jumps scrolled out of sight are included, with rectangles outside the client
// area. Those without pieces are left out, so a place's index can differ from selectedJump.
std::vector<JumpPlace> VisibleJumps(HWND hwnd) {
    std::vector<JumpPlace> places;
    TopicView* view = ViewOf(hwnd);
    if (view == nullptr) return places;
    for (const Hotspot& jump : view->layout.jumps)
        if (!jump.pieces.empty())
            places.push_back(
                {jump.target, PieceRect(*view, view->layout.pieces[jump.pieces.front()])});
    return places;
}

} // namespace win16::winhelp
