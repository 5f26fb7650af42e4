// What the GDI tests draw on: a memory DC holding a colour bitmap of the display's depth, filled
// white, whose pixels the test then reads; and a display depth changed for one test.
#pragma once

#include <windows.h>

#include "gdi/display.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace gdi_tests {

class Canvas {
  public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : width_(width), height_(height) {
        HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(display);
        bitmap = CreateCompatibleBitmap(display, width, height);
        DeleteDC(display);
        previous_ = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc, previous_);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // How many pixels have the colour, over the whole canvas.
    int Count(COLORREF color) const {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) n += At(x, y) == color;
        return n;
    }
    // The smallest rectangle holding every pixel not of the colour (empty when there is none).
    RECT InkBounds(COLORREF background = RGB(255, 255, 255)) const {
        RECT r{32767, 32767, -1, -1};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != background) {
                    r.left = std::min<int16_t>(r.left, static_cast<int16_t>(x));
                    r.top = std::min<int16_t>(r.top, static_cast<int16_t>(y));
                    r.right = std::max<int16_t>(r.right, static_cast<int16_t>(x + 1));
                    r.bottom = std::max<int16_t>(r.bottom, static_cast<int16_t>(y + 1));
                }
        if (r.right < 0) return RECT{0, 0, 0, 0};
        return r;
    }
    // One row as text, a character a pixel: '.' for white, '#' for black, '?' for other colours.
    std::string Row(int y) const {
        std::string row;
        for (int x = 0; x < width_; ++x) {
            COLORREF c = At(x, y);
            row += c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? '#' : '?';
        }
        return row;
    }

    HDC dc = 0;
    HBITMAP bitmap = 0;

  private:
    int width_, height_;
    HGDIOBJ previous_ = 0;
};

// Makes the display a 16-colour one (or a true-colour one) while it lives.
class ScopedColors {
  public:
    explicit ScopedColors(const char* colors) {
        if (const char* old = std::getenv("POSTLET_COLORS")) old_ = old;
        setenv("POSTLET_COLORS", colors, 1);
        win16::gdi::InitDisplay();
    }
    ~ScopedColors() {
        if (old_.empty())
            unsetenv("POSTLET_COLORS");
        else
            setenv("POSTLET_COLORS", old_.c_str(), 1);
        win16::gdi::InitDisplay();
    }
    ScopedColors(const ScopedColors&) = delete;
    ScopedColors& operator=(const ScopedColors&) = delete;

  private:
    std::string old_;
};

} // namespace gdi_tests
