// USER's drawing helpers on top of GDI: FillRect, FrameRect, DrawFocusRect, DrawText and the system
// colours of the Windows 3.1 default colour scheme. They use only GDI's public calls, as USER does.
#include <windows.h>

#include "user/ui_paint.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// The "Windows Default" colour scheme of Windows 3.1, indexed by COLOR_ value.
constexpr std::array<COLORREF, COLOR_BTNHIGHLIGHT + 1> kSystemColors = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(192, 192, 192), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};

// Fills with a brush, or with a system colour given as COLOR_ value + 1 as a class background
// may be, without disturbing the DC's own brush.
BOOL PaintWith(HDC dc, HBRUSH brush, int x, int y, int width, int height) {
    HBRUSH temporary = 0;
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1)
        brush = temporary = CreateSolidBrush(GetSysColor(brush - 1));
    HGDIOBJ previous = SelectObject(dc, brush);
    BOOL done = FALSE;
    if (previous != 0) {
        done = PatBlt(dc, x, y, width, height, PATCOPY);
        SelectObject(dc, previous);
    }
    if (temporary != 0) DeleteObject(temporary);
    return done;
}

// One character of DrawText's text after the "&" prefixes are taken out.
struct Shown {
    char c = 0;
    bool underline = false;
};
using ShownLine = std::vector<Shown>;

// Measures and draws the lines of one DrawText call.
class TextLayout {
  public:
    TextLayout(HDC dc, UINT format) : dc_(dc), format_(format) {
        GetTextMetrics(dc, &metrics_);
        tabStop_ = 8 * (metrics_.tmAveCharWidth > 0 ? metrics_.tmAveCharWidth : 1);
    }

    int LineHeight() const { return metrics_.tmHeight; }

    int Advance(char c) {
        auto i = static_cast<unsigned char>(c);
        if (widths_[i] < 0) widths_[i] = LOWORD(GetTextExtent(dc_, &c, 1));
        return widths_[i];
    }

    bool ExpandsTab(char c) const { return c == '\t' && (format_ & DT_EXPANDTABS); }

    // The x after drawing `c` at `x` (relative to the line's start).
    int Next(int x, char c) {
        return ExpandsTab(c) ? (x / tabStop_ + 1) * tabStop_ : x + Advance(c);
    }

    int Width(const ShownLine& line, size_t from, size_t to) {
        int x = 0;
        for (size_t i = from; i < to; ++i) x = Next(x, line[i].c);
        return x;
    }

    void Draw(const ShownLine& line, int left, int top) {
        std::string run;
        int x = 0, runStart = 0;
        auto flush = [&] {
            if (!run.empty())
                TextOut(dc_, left + runStart, top, run.data(), static_cast<int>(run.size()));
            run.clear();
        };
        for (const Shown& s : line) {
            int next = Next(x, s.c);
            if (ExpandsTab(s.c)) {
                flush();
                runStart = next;
            } else {
                if (run.empty()) runStart = x;
                run += s.c;
            }
            if (s.underline) Underline(left + x, top, Advance(s.c));
            x = next;
        }
        flush();
    }

  private:
    // The mnemonic's underline, one pixel below the baseline in the text colour.
    void Underline(int x, int top, int width) {
        HBRUSH brush = CreateSolidBrush(GetTextColor(dc_));
        HGDIOBJ previous = SelectObject(dc_, brush);
        PatBlt(dc_, x, top + metrics_.tmAscent + 1, width, 1, PATCOPY);
        SelectObject(dc_, previous);
        DeleteObject(brush);
    }

    HDC dc_;
    UINT format_;
    TEXTMETRIC metrics_{};
    int tabStop_ = 8;
    std::array<int, 256> widths_ = [] {
        std::array<int, 256> a{};
        a.fill(-1);
        return a;
    }();
};

// Takes the "&" prefixes out: "&&" shows one "&", "&x" shows x underlined, and a last lone "&"
// shows nothing.
ShownLine ShownText(const char* text, int count, bool prefixes) {
    ShownLine shown;
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (prefixes && c == '&') {
            if (i + 1 >= count) break;
            char next = text[++i];
            shown.push_back(Shown{next, next != '&'});
            continue;
        }
        shown.push_back(Shown{c, false});
    }
    return shown;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Breaks a paragraph between words so that each line fits `width`; a word wider than a line is
// broken between characters, so that no text is lost. Blanks at a break are dropped.
void WrapParagraph(TextLayout& layout, const ShownLine& paragraph, int width,
                   std::vector<ShownLine>& lines) {
    size_t start = 0;
    const size_t n = paragraph.size();
    if (n == 0) {
        lines.emplace_back();
        return;
    }
    while (start < n) {
        size_t end = start; // the line is [start, end)
        size_t scan = start;
        while (scan < n) {
            size_t wordEnd = scan;
            while (wordEnd < n && IsBlank(paragraph[wordEnd].c)) ++wordEnd;
            while (wordEnd < n && !IsBlank(paragraph[wordEnd].c)) ++wordEnd;
            if (layout.Width(paragraph, start, wordEnd) > width && end > start) break;
            if (layout.Width(paragraph, start, wordEnd) > width) {
                // A single word too wide for the line: as many characters as fit, at least one.
                end = start + 1;
                while (end < wordEnd && layout.Width(paragraph, start, end + 1) <= width) ++end;
                scan = end;
                break;
            }
            end = scan = wordEnd;
        }
        size_t trimmed = end;
        while (trimmed > start && IsBlank(paragraph[trimmed - 1].c)) --trimmed;
        lines.emplace_back(paragraph.begin() + static_cast<ptrdiff_t>(start),
                           paragraph.begin() + static_cast<ptrdiff_t>(trimmed));
        start = end;
        while (start < n && IsBlank(paragraph[start].c)) ++start;
    }
}

std::vector<ShownLine> Lines(TextLayout& layout, const ShownLine& text, UINT format, int width) {
    std::vector<ShownLine> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(text);
        return lines;
    }
    ShownLine paragraph;
    auto finish = [&] {
        if (format & DT_WORDBREAK)
            WrapParagraph(layout, paragraph, width, lines);
        else
            lines.push_back(paragraph);
        paragraph.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i].c;
        if (c == '\r' || c == '\n') {
            // CR LF (or LF CR) ends one line, as does a lone CR or LF.
            char pair = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1].c == pair) ++i;
            finish();
            continue;
        }
        paragraph.push_back(text[i]);
    }
    finish();
    return lines;
}

} // namespace

DWORD WINAPI GetSysColor(int index) {
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
    return kSystemColors[static_cast<size_t>(index)];
}

int WINAPI FillRect(HDC dc, const RECT FAR* rect, HBRUSH brush) {
    if (rect == nullptr) return FALSE;
    return PaintWith(dc, brush, rect->left, rect->top, rect->right - rect->left,
                     rect->bottom - rect->top);
}

int WINAPI FrameRect(HDC dc, const RECT FAR* rect, HBRUSH brush) {
    if (rect == nullptr) return FALSE;
    const RECT& r = *rect;
    // An empty rectangle has no frame; the frame is one logical unit wide, inside the rectangle.
    if (r.right <= r.left || r.bottom <= r.top) return FALSE;
    int width = r.right - r.left, height = r.bottom - r.top;
    BOOL done = PaintWith(dc, brush, r.left, r.top, width, 1);
    if (done && height > 1) {
        PaintWith(dc, brush, r.left, r.bottom - 1, width, 1);
        PaintWith(dc, brush, r.left, r.top + 1, 1, height - 2);
        PaintWith(dc, brush, r.right - 1, r.top + 1, 1, height - 2);
    }
    return done;
}

int WINAPI DrawText(HDC dc, LPCSTR text, int count, RECT FAR* rect, UINT format) {
    if (text == nullptr || rect == nullptr) return 0;
    if (count == -1) count = lstrlen(text);
    if (count < 0) return 0;
    TextLayout layout(dc, format);
    if (layout.LineHeight() <= 0) return 0;
    ShownLine shown = ShownText(text, count, (format & DT_NOPREFIX) == 0);
    std::vector<ShownLine> lines = Lines(layout, shown, format, rect->right - rect->left);
    int lineHeight = layout.LineHeight();
    int height = lineHeight * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const ShownLine& line : lines)
            widest = std::max(widest, layout.Width(line, 0, line.size()));
        rect->right = static_cast<int16_t>(rect->left + widest);
        rect->bottom = static_cast<int16_t>(rect->top + height);
        return height;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    int saved = 0;
    if ((format & DT_NOCLIP) == 0) {
        saved = SaveDC(dc);
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    }
    for (const ShownLine& line : lines) {
        int width = layout.Width(line, 0, line.size());
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - width;
        layout.Draw(line, left, top);
        top += lineHeight;
    }
    if (saved != 0) RestoreDC(dc, saved);
    return height;
}

void WINAPI DrawFocusRect(HDC dc, const RECT FAR* rect) {
    if (rect != nullptr) win16::user::DrawFocusFrame(dc, *rect);
}
