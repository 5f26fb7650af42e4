// The main window's client area. The header view lists every waiting message in three text lines
// (sender, subject, an empty line) in the header colours, with scroll bars when the list does not
// fit; only the entries that meet the paint rectangle are drawn, and scrolling moves the pixels
// already there. Otherwise the window shows its picture as the largest centred square on the
// window colour. While the scanner rebuilds the list nothing reads it: the picture paints instead
// and scroll requests go to default processing.
#include "app/headerview.h"

#include "app/mainwindow.h"
#include "app/winmain.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"

#include <win16/harness.h>

// DrawHeaders places the first entry by three line heights each but steps down by LineHeight and
// then EntryGap, so this must be two line heights or later entries drift from their rows.
int16_t EntryGap = 0;
int16_t TextWidth = 0;
int16_t ScrollLine = 0;
int16_t ScrollLineMax = 0;
int16_t ScrollColumn = 0;
int16_t ScrollColumnMax = 0;

namespace {

void HideScrollBars(HWND window) {
    SetScrollRange(window, SB_VERT, 0, 0, TRUE);
    SetScrollRange(window, SB_HORZ, 0, 0, TRUE);
}

// A step clamped so that the position stays within 0 and the maximum.
int ClampStep(int step, int position, int maximum) {
    if (step < -position) step = -position;
    if (step > maximum - position) step = maximum - position;
    return step;
}

// Counts whole lines only, 100 pixels at 16 a line being 6, and gives at least 1 so that a page
// key still moves in a very low window.
int PageLines(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    int lines = LineHeight > 0 ? (client.bottom - client.top) / LineHeight : 1;
    return lines < 1 ? 1 : lines;
}

// Tells the harness which list the window shows, so a journal without a screen reads what the
// user sees; the harness writes only a changed list.
void JournalHeaders(BOOL listShown) {
    // The pointers lead straight into the list's entries. With the picture showing, count stays 0,
    // which reports an empty list.
    const char* senders[HEADER_CAPACITY];
    const char* subjects[HEADER_CAPACITY];
    int count = 0;
    for (; listShown && HeaderList.shown != nullptr && count < HeaderList.count &&
           count < HEADER_CAPACITY;
         ++count) {
        senders[count] = HeaderList.shown[count].from;
        subjects[count] = HeaderList.shown[count].subject;
    }
    JournalShownHeaders(count, senders, subjects);
}

} // namespace

void PaintMainWindow(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush;
    if (HeaderViewActive() && !ScanBusy) {
        // Only an iconic window with an unchanged layout skips this. It has to come before
        // DrawHeaders, because it may lower the two scroll positions passed there.
        if (HeaderList.layoutChanged || !IsIconic(window)) {
            SetScrollRanges(client.right, client.bottom);
            HeaderList.layoutChanged = 0;
        }
        brush = CreateSolidBrush(Settings.ColorList[ColorHeaderBack]);
        FillRect(dc, &client, brush);
        DrawHeaders(dc, &ps.rcPaint, ScrollLine, ScrollColumn);
    } else {
        HideScrollBars(window);
        // The colour follows the class icon that ShowMail and ShowNoMail set, not the mail state
        // itself.
        BOOL mail = GetClassWord(window, GCW_HICON) == MailIcon;
        brush = CreateSolidBrush(Settings.ColorList[mail ? ColorMailBack : ColorNoMailBack]);
        FillRect(dc, &client, brush);
        DrawPicture(dc, CurrentPicture);
    }
    EndPaint(window, &ps);
    DeleteObject(brush);
    JournalHeaders(HeaderViewActive() && !ScanBusy);
}

void SetScrollRanges(int width, int height) {
    int lines = LineHeight > 0 ? height / LineHeight : 0;
    // Ten entries make 30 lines; with 10 lines visible the maximum is 30 - 10 - 1 = 19. The 1 is
    // the empty line after the last subject, which need not be scrolled into view.
    int maximum = 3 * HeaderList.count - lines - 1;
    ScrollLineMax = static_cast<int16_t>(maximum < 0 ? 0 : maximum);
    if (ScrollLine > ScrollLineMax) ScrollLine = ScrollLineMax;

    maximum = CharWidth > 0 ? (TextWidth - width) / CharWidth : 0;
    ScrollColumnMax = static_cast<int16_t>(maximum < 0 ? 0 : maximum);
    if (ScrollColumn > ScrollColumnMax) ScrollColumn = ScrollColumnMax;

    // The range is set without redrawing, so the bar is drawn once, with the new position.
    SetScrollRange(MainWindow, SB_VERT, 0, ScrollLineMax, FALSE);
    SetScrollPos(MainWindow, SB_VERT, ScrollLine, TRUE);
    SetScrollRange(MainWindow, SB_HORZ, 0, ScrollColumnMax, FALSE);
    SetScrollPos(MainWindow, SB_HORZ, ScrollColumn, TRUE);
}

void DrawHeaders(HDC dc, const RECT* paint, int scrollLine, int scrollColumn) {
    if (LineHeight <= 0 || HeaderList.shown == nullptr) return;
    SetBkMode(dc, TRANSPARENT);
    POINT edges[2] = {{paint->left, paint->top}, {paint->right, paint->bottom}};
    DPtoLP(dc, edges, 2);
    // With 16 units a line, scrollLine 4 and a paint rectangle from 32 to 96, the rows are 2 to 6;
    // first is 6 / 3 = 2 and last is 10 / 3 + 1 = 4, so entries 2 and 3 are drawn, starting at y =
    // (6 - 4) * 16 = 32. The end is exclusive and cut to the count.
    int top = edges[0].y / LineHeight;
    int bottom = edges[1].y / LineHeight;
    int first = (top + scrollLine) / 3;
    if (first < 0) first = 0;
    int last = (bottom + scrollLine) / 3 + 1;
    if (last > HeaderList.count) last = HeaderList.count;

    int x = (1 - scrollColumn) * CharWidth;
    int y = (3 * first - scrollLine) * LineHeight;
    for (int i = first; i < last; ++i) {
        const HeaderEntry& entry = HeaderList.shown[i];
        SetTextColor(dc, Settings.ColorList[ColorFromText]);
        TextOut(dc, x, y, entry.from, lstrlen(entry.from));
        y += LineHeight;
        SetTextColor(dc, Settings.ColorList[ColorSubjectText]);
        TextOut(dc, x, y, entry.subject, lstrlen(entry.subject));
        y += EntryGap;
    }
}

void DrawPicture(HDC dc, HBITMAP picture) {
    if (picture == 0) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture);
    // Both contexts need the same mapping mode, as sizes converted in one are used in the other.
    SetMapMode(memory, GetMapMode(dc));

    BITMAP bm = {};
    GetObject(picture, sizeof bm, &bm);
    POINT size = {bm.bmWidth, bm.bmHeight};
    DPtoLP(dc, &size, 1);
    RECT client;
    GetClientRect(MainWindow, &client);
    POINT corners[2] = {{0, 0}, {client.right, client.bottom}};
    DPtoLP(memory, corners, 2);
    int width = corners[1].x - corners[0].x;
    int height = corners[1].y - corners[0].y;

    // A client area of 300 by 200 gets a square of 200 at x = 50; one of 200 by 300 gets it at y =
    // 50.
    if (width > height)
        StretchBlt(dc, (width - height) / 2, 0, height, height, memory, 0, 0, size.x, size.y,
                   SRCCOPY);
    else
        StretchBlt(dc, 0, (height - width) / 2, width, width, memory, 0, 0, size.x, size.y,
                   SRCCOPY);
    // The bitmap has to leave the context before that is deleted; it stays the caller's and is not
    // freed here.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

LRESULT VerticalScroll(HWND window, WPARAM wParam, LPARAM lParam) {
    if (ScanBusy) return DefWindowProc(window, WM_VSCROLL, wParam, lParam);
    int step = 0;
    switch (wParam) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -PageLines(window); break;
    case SB_PAGEDOWN: step = PageLines(window); break;
    // The thumb's position is absolute, in the low word of lParam, so the step is its distance
    // from ScrollLine.
    case SB_THUMBTRACK: step = static_cast<int16_t>(LOWORD(lParam)) - ScrollLine; break;
    case SB_TOP: step = -ScrollLine; break;
    case SB_BOTTOM: step = ScrollLineMax - ScrollLine; break;
    default: break;
    }
    step = ClampStep(step, ScrollLine, ScrollLineMax);
    if (step != 0) {
        // The new position must be stored before UpdateWindow, whose paint reads ScrollLine. Going
        // down 3 lines of 16 moves the pixels by -48.
        ScrollLine = static_cast<int16_t>(ScrollLine + step);
        ScrollWindow(window, 0, -step * LineHeight, nullptr, nullptr);
        SetScrollPos(window, SB_VERT, ScrollLine, TRUE);
        UpdateWindow(window);
    }
    return 0;
}

LRESULT HorizontalScroll(HWND window, WPARAM wParam, LPARAM lParam) {
    if (ScanBusy) return DefWindowProc(window, WM_HSCROLL, wParam, lParam);
    int step = 0;
    switch (wParam) {
    case SB_LINELEFT: step = -1; break;
    case SB_LINERIGHT: step = 1; break;
    // A page sideways is a fixed 8 columns, whatever the window's width.
    case SB_PAGELEFT: step = -8; break;
    case SB_PAGERIGHT: step = 8; break;
    // Dragging the thumb scrolls when it is released.
    case SB_THUMBPOSITION: step = static_cast<int16_t>(LOWORD(lParam)) - ScrollColumn; break;
    default: break;
    }
    step = ClampStep(step, ScrollColumn, ScrollColumnMax);
    if (step != 0) {
        ScrollColumn = static_cast<int16_t>(ScrollColumn + step);
        ScrollWindow(window, -step * CharWidth, 0, nullptr, nullptr);
        SetScrollPos(window, SB_HORZ, ScrollColumn, TRUE);
    }
    return 0;
}

void ScrollKey(HWND window, WPARAM key) {
    if (ScanBusy || !HeaderViewActive()) return;
    UINT message = WM_VSCROLL;
    WPARAM code;
    switch (key) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_LEFT:
        // The arrow keys move sideways by the 8-column page, but vertically by one line.
        message = WM_HSCROLL;
        code = SB_PAGELEFT;
        break;
    case VK_RIGHT:
        message = WM_HSCROLL;
        code = SB_PAGERIGHT;
        break;
    default: return;
    }
    // Going through the window's scroll messages gives keys the same clamping as the bars. lParam
    // can be 0 because no thumb code is sent.
    SendMessage(window, message, code, 0);
}
