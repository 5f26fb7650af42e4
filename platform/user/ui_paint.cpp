// The shared drawing vocabulary of the frame, the menus and the controls (see ui_paint.h).
#include "user/ui_paint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace win16::user {
namespace {

// An information context of the display with `font` selected, for measuring.
class MeasuringContext {
  public:
    // Font 0 stands for the stock system font. When CreateIC fails, dc_ stays 0 and nothing is
    // selected, so users must test dc() before measuring.
    explicit MeasuringContext(HFONT font) : dc_(CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        HGDIOBJ chosen = font != 0 ? font : GetStockObject(SYSTEM_FONT);
        if (dc_ != 0) previous_ = SelectObject(dc_, chosen);
    }
    // The earlier font goes back in before the context is deleted, so the caller's font is not
    // left selected anywhere.
    ~MeasuringContext() {
        if (dc_ == 0) return;
        if (previous_ != 0) SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    // A copy would delete the same context a second time.
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;
    HDC dc() const { return dc_; }

  private:
    HDC dc_ = 0;
    HGDIOBJ previous_ = 0;
};

} // namespace

// Values are clamped to 16 bits rather than cut off: 40000 becomes 32767, where a bare cast would
// wrap it to -25536.
RECT MakeRect(int left, int top, int right, int bottom) {
    auto cut = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    return RECT{cut(left), cut(top), cut(right), cut(bottom)};
}

RECT Shifted(const RECT& r, int dx, int dy) {
    return MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Right and bottom are exclusive, so a point on the edge between two touching rectangles belongs
// to just one of them.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// An empty or inverted rectangle paints nothing, which lets the line helpers be called with spans
// that have shrunk away.
void FillSys(HDC dc, const RECT& rect, int colorIndex) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    FillRect(dc, &rect, SysBrush(colorIndex));
}

void HorizontalLine(HDC dc, int left, int right, int y, int colorIndex) {
    FillSys(dc, MakeRect(left, y, right, y + 1), colorIndex);
}

void VerticalLine(HDC dc, int x, int top, int bottom, int colorIndex) {
    FillSys(dc, MakeRect(x, top, x + 1, bottom), colorIndex);
}

// Returns the area left for the contents. With depth 2, a face of 0,0,20,20 gives 2,2,18,18 when
// raised and 2,2,20,20 when pushed; depth plays no part in the pushed case.
RECT DrawFace(HDC dc, const RECT& rect, bool pushed, int depth) {
    FillSys(dc, rect, COLOR_BTNFACE);
    int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    if (pushed) {
        // A pushed face keeps only a shadow along its top and left; its contents move by a pixel.
        HorizontalLine(dc, l, r, t, COLOR_BTNSHADOW);
        VerticalLine(dc, l, t, b, COLOR_BTNSHADOW);
        return MakeRect(l + 2, t + 2, r, b);
    }
    // Each ring stops its light lines one pixel short and starts its dark lines one pixel late, so
    // the diagonal pixels at the top right and bottom left keep the face colour.
    for (int i = 0; i < depth; ++i) {
        HorizontalLine(dc, l, r - i - 1, t + i, COLOR_BTNHIGHLIGHT);
        VerticalLine(dc, l + i, t, b - i - 1, COLOR_BTNHIGHLIGHT);
        HorizontalLine(dc, l + i + 1, r, b - 1 - i, COLOR_BTNSHADOW);
        VerticalLine(dc, r - 1 - i, t + i + 1, b, COLOR_BTNSHADOW);
    }
    return MakeRect(l + depth, t + depth, r - depth, b - depth);
}

// Builds the triangle from one-pixel lines, widening from the tip. A 16 by 16 face gives base 9
// and 5 rows of 1, 3, 5, 7 and 9 pixels; the "| 1" keeps the base odd so that the tip is centred.
void DrawArrow(HDC dc, const RECT& rect, ArrowDirection direction, int colorIndex) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    bool vertical = direction == ArrowDirection::Up || direction == ArrowDirection::Down;
    // The triangle's base is about half the face, its height half the base.
    int base = std::max(3, (std::min(width, height) / 2) | 1);
    int rows = (base + 1) / 2;
    int cx = rect.left + width / 2, cy = rect.top + height / 2;
    for (int i = 0; i < rows; ++i) {
        int half = i; // row i spans 2i + 1 pixels
        if (vertical) {
            int y = direction == ArrowDirection::Up ? cy - rows / 2 + i : cy + rows / 2 - i;
            HorizontalLine(dc, cx - half, cx + half + 1, y, colorIndex);
        } else {
            int x = direction == ArrowDirection::Left ? cx - rows / 2 + i : cx + rows / 2 - i;
            VerticalLine(dc, x, cy - half, cy + half + 1, colorIndex);
        }
    }
}

void DrawCheckMark(HDC dc, const RECT& rect, int colorIndex) {
    // A tick: a short stroke down to the right, then a long one up to the right, two pixels thick.
    int height = rect.bottom - rect.top;
    int size = std::min(rect.right - rect.left, height);
    // The mark is about three units wide and two high. In a 16 by 16 box at 0,0 the unit is 4, the
    // short stroke starts at x 2, and the long one runs from x 6 to 14.
    int unit = std::max(2, size / 4);
    int x = rect.left + (rect.right - rect.left - 3 * unit) / 2;
    int y = rect.top + (height - 2 * unit) / 2 + unit;
    for (int i = 0; i < unit; ++i) VerticalLine(dc, x + i, y + i - 1, y + i + 1, colorIndex);
    int bottomX = x + unit, bottomY = y + unit - 1;
    for (int i = 0; i <= 2 * unit; ++i)
        VerticalLine(dc, bottomX + i, bottomY - i - 1, bottomY - i + 1, colorIndex);
}

// Inverts pixels instead of painting a colour, so where the device holds colours exactly, a second
// call with the same rectangle removes the frame.
void DrawFocusFrame(HDC dc, const RECT& rect) {
    int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    if (r < l || b < t) return;
    // Every other pixel along the outline, walked once round so that no pixel is met twice.
    int step = 0;
    // The step is counted even for a pixel that GetPixel cannot read, such as a clipped one, so
    // the dots fall in the same places however much is visible.
    auto visit = [dc, &step](int x, int y) {
        if (step++ % 2 != 0) return;
        COLORREF c = GetPixel(dc, x, y);
        if (c != CLR_INVALID) SetPixel(dc, x, y, (~c) & 0x00FFFFFF);
    };
    for (int x = l; x <= r; ++x) visit(x, t);
    for (int y = t + 1; y <= b; ++y) visit(r, y);
    // In a frame one pixel high the way back would run over the top row again and could undo its
    // dots; the test before the left side does the same for a frame one pixel wide.
    if (b > t)
        for (int x = r - 1; x >= l; --x) visit(x, b);
    if (r > l)
        for (int y = b - 1; y > t; --y) visit(l, y);
}

// The metrics stay all zero when no context could be made, so a caller that divides by them must
// check first.
TEXTMETRIC FontMetrics(HFONT font) {
    TEXTMETRIC metrics{};
    MeasuringContext context(font);
    if (context.dc() != 0) GetTextMetrics(context.dc(), &metrics);
    return metrics;
}

TEXTMETRIC SystemFontMetrics() {
    return FontMetrics(0);
}

int AverageCharWidth(HFONT font) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    MeasuringContext context(font);
    if (context.dc() == 0) return 0;
    DWORD extent = GetTextExtent(context.dc(), kLetters, 52);
    // Rounds the width of the 52 letters to the nearest whole average: 390 / 26 is 15, and (15 +
    // 1) / 2 gives 8 for a true 7.5.
    return (LOWORD(extent) / 26 + 1) / 2;
}

// A width of 0 or less measures a single line; a positive one wraps at words and lets the height
// grow. DT_CALCRECT only adjusts the rectangle and draws nothing.
SIZE MeasureText(HFONT font, std::string_view text, bool noPrefix, int width) {
    MeasuringContext context(font);
    std::string copy(text);
    RECT r = MakeRect(0, 0, width > 0 ? width : 0x3FFF, 0);
    UINT format =
        DT_CALCRECT | (noPrefix ? DT_NOPREFIX : 0) | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    if (context.dc() == 0) return SIZE{0, 0};
    DrawText(context.dc(), copy.c_str(), static_cast<int>(copy.size()), &r, format);
    return SIZE{static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top)};
}

// Halves round away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. The product is 64 bits
// wide so it cannot overflow, but a quotient beyond int is cut by the final cast. The -1 for a
// zero divisor can also be a genuine result.
int MulDivRound(int a, int b, int c) {
    if (c == 0) return -1;
    long long product = static_cast<long long>(a) * b;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Gives the mnemonic in upper case, or 0 if there is none: "R&&D &Save" yields 'S'. The bound i +
// 1 < size ignores a trailing "&" and is also right for empty text, where size - 1 would wrap.
char MnemonicOf(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i; // "&&" shows one ampersand
            continue;
        }
        // toupper is undefined for negative values, so characters above 127 must pass through
        // unsigned char.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

} // namespace win16::user
