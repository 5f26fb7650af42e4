// The header view's scroll ranges and scrolling, its drawing of the entries that meet the paint
// rectangle, and the pictures' flood-filled backgrounds, on in-memory bitmaps.
#include "app/program_window.h"

#include "app/pictures.h"

#include <algorithm>

namespace {

// Supplies the drawing surface and the list contents. The tests call the view's functions directly
// and then read its scroll globals, the window's scroll bars or single pixels.
class HeaderView : public ProgramWindow {
  protected:
    // A colour bitmap of the display's kind selected into a memory DC, filled with `fill`.
    struct Canvas {
        HDC dc = 0;
        HBITMAP bitmap = 0;
        HGDIOBJ previous = 0;
        // The bitmap is made compatible with the display and not with the memory DC, because a new
        // memory DC holds a monochrome bitmap and would yield another one without colours.
        Canvas(int width, int height, COLORREF fill) {
            HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
            dc = CreateCompatibleDC(display);
            bitmap = CreateCompatibleBitmap(display, width, height);
            DeleteDC(display);
            previous = SelectObject(dc, bitmap);
            HBRUSH brush = CreateSolidBrush(fill);
            RECT all = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        }
        // The old bitmap goes back first, since a bitmap cannot be deleted while it is selected
        // into a DC. The handles are freed here, so a Canvas must not be copied.
        ~Canvas() {
            SelectObject(dc, previous);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        // Pixels of `color` in the rows from `top` to `bottom` (not included).
        int Count(COLORREF color, int top, int bottom, int width) const {
            // Only exact matches count, so a pixel blended between text and background is not
            // taken for either.
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < width; ++x) n += GetPixel(dc, x, y) == color;
            return n;
        }
        // Searches column by column from the left, so the first hit is the smallest x in any row;
        // -1 means that the area is blank.
        int LeftmostInk(COLORREF background, int width, int height) const {
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y)
                    if (GetPixel(dc, x, y) != background) return x;
            return -1;
        }
    };

    // Wide letters give both lines of an entry plenty of ink. The remaining fields of the entries
    // are left as they are.
    void Entries(int count) {
        HeaderList.count = HeaderList.total = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i) {
            lstrcpy(HeaderList.shown[i].from, "WWWWWWWW");
            lstrcpy(HeaderList.shown[i].subject, "MMMMMMMM");
        }
    }
};

TEST_F(HeaderView, ScrollRangesFollowTheListAndTheClientArea) {
    // An entry takes three lines, so the vertical maximum is 3 * entries - lines - 1, and the
    // horizontal one is 51 - columns; neither goes below 0. With 100 entries and 1 line that is
    // 300 - 1 - 1 = 298. The horizontal range does not depend on the entries: an empty list at 10
    // columns still gives 41.
    struct Case {
        int entries, lines, columns; // the client area in lines and average characters
        int16_t lineMax, columnMax;
    };
    const Case cases[] = {
        {2, 10, 40, 0, 11},   // 6 lines fit; 51 - 40 characters to scroll
        {10, 10, 40, 19, 11}, // 30 - 10 - 1
        {10, 10, 60, 19, 0},  // wider than the text
        {100, 1, 51, 298, 0}, {0, 5, 10, 0, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        Entries(c.entries);
        SetScrollRanges(c.columns * CharWidth, c.lines * LineHeight);
        EXPECT_EQ(ScrollLineMax, c.lineMax);
        EXPECT_EQ(ScrollColumnMax, c.columnMax);
        // Neither value can be a right answer, so GetScrollRange has to fill in both.
        int minimum = -1, maximum = -1;
        GetScrollRange(MainWindow, SB_VERT, &minimum, &maximum);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, c.lineMax);
    }
    // Positions beyond a new maximum are lowered to it.
    Entries(10);
    SetScrollRanges(40 * CharWidth, 10 * LineHeight);
    // Both positions start at the maximum of the present range. The larger area below lowers the
    // maxima to 30 - 20 - 1 = 9 and 51 - 45 = 6, and the scroll bars' thumbs must follow the
    // variables.
    ScrollLine = 19;
    ScrollColumn = 11;
    SetScrollRanges(45 * CharWidth, 20 * LineHeight);
    EXPECT_EQ(ScrollLine, 9);
    EXPECT_EQ(ScrollColumn, 6);
    EXPECT_EQ(GetScrollPos(MainWindow, SB_VERT), 9);
    EXPECT_EQ(GetScrollPos(MainWindow, SB_HORZ), 6);
}

TEST_F(HeaderView, ScrollStepsAreClampedToTheRange) {
    Entries(10);
    SetScrollRanges(40 * CharWidth, 10 * LineHeight); // 0..19 and 0..11
    RECT client;
    GetClientRect(MainWindow, &client);
    // A page is taken from the window's real client area, not from the 10 lines given to
    // SetScrollRanges, and is at least one line.
    int page = std::max(1, client.bottom / LineHeight);
    struct Step {
        UINT message;
        WPARAM code;
        int thumb;
        int16_t line, column; // after the step
    };
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEUP, 0, 0, 0},
        {WM_VSCROLL, SB_LINEDOWN, 0, 1, 0},
        {WM_VSCROLL, SB_PAGEDOWN, 0, static_cast<int16_t>(std::min(19, 1 + page)), 0},
        {WM_VSCROLL, SB_BOTTOM, 0, 19, 0},
        {WM_VSCROLL, SB_LINEDOWN, 0, 19, 0},
        {WM_VSCROLL, SB_THUMBTRACK, 7, 7, 0},
        {WM_VSCROLL, SB_THUMBPOSITION, 3, 7, 0},
        {WM_VSCROLL, SB_TOP, 0, 0, 0},
        {WM_HSCROLL, SB_PAGERIGHT, 0, 0, 8},
        {WM_HSCROLL, SB_PAGERIGHT, 0, 0, 11},
        {WM_HSCROLL, SB_LINELEFT, 0, 0, 10},
        // Dragging the horizontal thumb scrolls on release only.
        {WM_HSCROLL, SB_THUMBTRACK, 2, 0, 10},
        {WM_HSCROLL, SB_THUMBPOSITION, 2, 0, 2},
        {WM_HSCROLL, SB_PAGELEFT, 0, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.message << " " << s.code);
        if (s.message == WM_VSCROLL)
            VerticalScroll(MainWindow, s.code, MAKELPARAM(s.thumb, 0));
        else
            HorizontalScroll(MainWindow, s.code, MAKELPARAM(s.thumb, 0));
        EXPECT_EQ(ScrollLine, s.line);
        EXPECT_EQ(ScrollColumn, s.column);
    }
    // While the scanner rebuilds the list nothing scrolls.
    ScanBusy = 1;
    // The line is 0 after the steps, so a scroll to the bottom that was carried out would show as
    // 19.
    VerticalScroll(MainWindow, SB_BOTTOM, 0);
    EXPECT_EQ(ScrollLine, 0);
}

TEST_F(HeaderView, OnlyEntriesMeetingThePaintRectangleAreDrawn) {
    // Each text line has its own colour, so the from and subject lines of an entry can be found
    // separately by counting pixels.
    const COLORREF White = RGB(255, 255, 255), Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255);
    Settings.ColorList[ColorFromText] = Red;
    Settings.ColorList[ColorSubjectText] = Blue;
    Entries(4);
    const int width = 300, lines = 12;
    struct Case {
        int firstLine, lastLine; // the paint rectangle, in lines
        int scrollLine;
        bool drawn[4];
    };
    const Case cases[] = {
        {0, 12, 0, {true, true, true, true}},
        {3, 4, 0, {false, true, false, false}},
        {0, 1, 3, {false, true, false, false}},
        {6, 12, 6, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.firstLine << "-" << c.lastLine << " at " << c.scrollLine);
        Canvas canvas(width, lines * LineHeight, White);
        RECT paint = {0, static_cast<int16_t>(c.firstLine * LineHeight), width,
                      static_cast<int16_t>(c.lastLine * LineHeight)};
        DrawHeaders(canvas.dc, &paint, c.scrollLine, 0);
        for (int i = 0; i < 4; ++i) {
            int fromTop = (3 * i - c.scrollLine) * LineHeight;
            int reds = fromTop >= 0 ? canvas.Count(Red, fromTop, fromTop + LineHeight, width) : 0;
            int blues = fromTop + LineHeight >= 0
                            ? canvas.Count(Blue, std::max(0, fromTop + LineHeight),
                                           fromTop + 2 * LineHeight, width)
                            : 0;
            EXPECT_EQ(blues > 0, c.drawn[i]) << "entry " << i;
            if (fromTop >= 0) {
                EXPECT_EQ(reds > 0, c.drawn[i]) << "entry " << i;
            }
        }
    }
    // The text starts one average character in, and the column moves it left.
    for (int column : {0, 1}) {
        Canvas canvas(width, 3 * LineHeight, White);
        RECT paint = {0, 0, width, static_cast<int16_t>(3 * LineHeight)};
        DrawHeaders(canvas.dc, &paint, 0, column);
        int left = canvas.LeftmostInk(White, width, 3 * LineHeight);
        // At column 0 the ink must begin within the second character cell, at column 1 within the
        // first. The spare width of one character allows for the blank edge of the letter. A blank
        // canvas gives -1 and fails here.
        EXPECT_GE(left, (1 - column) * CharWidth);
        EXPECT_LT(left, (1 - column) * CharWidth + CharWidth);
    }
}

TEST_F(HeaderView, PicturesAreFloodFilledAroundTheDrawing) {
    const COLORREF White = RGB(255, 255, 255), Black = RGB(0, 0, 0), Green = RGB(0, 255, 0);
    // A white bitmap with a black ring around (32, 77): the ring encloses a white area there.
    Canvas art(96, 96, White);
    HBRUSH black = CreateSolidBrush(Black);
    // FrameRect draws a border one pixel wide and leaves out the right and bottom edges, so the
    // ring covers x 20 to 44 and y 65 to 89. That puts (20, 70) on its left side and (32, 77)
    // inside.
    RECT ring = {20, 65, 45, 90};
    FrameRect(art.dc, &ring, black);
    DeleteObject(black);
    SelectObject(art.dc, art.previous); // the bitmap is free to be selected elsewhere

    struct Case {
        bool isMailBitmap;
        COLORREF inside;
    };
    // The same picture is prepared twice, and only whether its handle equals MailBitmap differs.
    // The fill from outside stops at the ring; the enclosed area turns green for the mail bitmap
    // alone.
    for (const auto& c : {Case{false, White}, Case{true, Green}}) {
        SCOPED_TRACE(c.isMailBitmap);
        MailBitmap = c.isMailBitmap ? art.bitmap : 0;
        // The result is a bitmap separate from the one passed in, and the caller deletes it.
        HBITMAP picture = PreparePicture(art.bitmap, Green);
        ASSERT_NE(picture, 0);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ previous = SelectObject(dc, picture);
        // The two background points lie at the left and right edges, so the fill must have gone
        // round the ring and not only coloured a corner.
        EXPECT_EQ(GetPixel(dc, 0, 0), Green);
        EXPECT_EQ(GetPixel(dc, 95, 10), Green);
        EXPECT_EQ(GetPixel(dc, 20, 70), Black);
        EXPECT_EQ(GetPixel(dc, 32, 77), c.inside);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(picture);
    }
    // The global must not keep the handle of a bitmap that is deleted with the canvas at the end
    // of the test.
    MailBitmap = 0;
    // The loaded bitmap itself is left as it was.
    art.previous = SelectObject(art.dc, art.bitmap);
    EXPECT_EQ(GetPixel(art.dc, 0, 0), White);
}

} // namespace
