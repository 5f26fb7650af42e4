// Painting costs of the software GDI: the header view's text (two TextOut calls a message with
// the system font, as the header view paints a sender and a subject line) on a 400x600 memory
// bitmap, the picture stretched from its 96x96 bitmap into a 400x400 square, and the flood fill
// that recolours a picture's surroundings. Every benchmark draws on memory DCs only, so no window
// system is needed.
#include "gdi/display.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A memory DC with a bitmap of the display's depth, as the program's pictures have.
struct MemoryBitmap {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    MemoryBitmap(int width, int height) {
        HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(display);
        bitmap = CreateCompatibleBitmap(display, width, height);
        DeleteDC(display);
        previous = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, width, height, WHITENESS);
    }
    ~MemoryBitmap() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
};

// 100 messages, each a sender line and a subject line. All 200 lines are drawn inside the
// bitmap (their rows wrap around), so every glyph is really blended: this is the dearest case,
// a full repaint of a view whose every line is visible.
void BM_PaintHeaderLines(benchmark::State& state) {
    MemoryBitmap canvas(400, 600);
    std::vector<std::string> from, subject;
    for (int i = 0; i < 100; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "Anna Schmidt %d <anna%d@example.org>", i, i);
        from.emplace_back(line);
        std::snprintf(line, sizeof line, "Re: Meeting notes for the week %d, agenda", i);
        subject.emplace_back(line);
    }
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    SetBkMode(canvas.dc, TRANSPARENT);
    const int lineHeight = tm.tmHeight, rows = 600 / lineHeight - 1;
    for (auto _ : state) {
        PatBlt(canvas.dc, 0, 0, 400, 600, WHITENESS);
        for (int i = 0; i < 100; ++i) {
            int line = (2 * i) % rows;
            SetTextColor(canvas.dc, RGB(0, 0, 128));
            TextOut(canvas.dc, tm.tmAveCharWidth, line * lineHeight, from[i].data(),
                    static_cast<int>(from[i].size()));
            SetTextColor(canvas.dc, RGB(128, 0, 0));
            TextOut(canvas.dc, tm.tmAveCharWidth, (line + 1) * lineHeight, subject[i].data(),
                    static_cast<int>(subject[i].size()));
        }
        benchmark::DoNotOptimize(GetPixel(canvas.dc, 10, 10));
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_PaintHeaderLines)->Unit(benchmark::kMicrosecond);

void BM_StretchPicture(benchmark::State& state) {
    MemoryBitmap picture(96, 96);
    for (int y = 0; y < 96; y += 8) PatBlt(picture.dc, 0, y, 96, 4, BLACKNESS);
    MemoryBitmap window(400, 400);
    for (auto _ : state) {
        StretchBlt(window.dc, 0, 0, 400, 400, picture.dc, 0, 0, 96, 96, SRCCOPY);
        benchmark::DoNotOptimize(GetPixel(window.dc, 200, 200));
    }
    state.SetItemsProcessed(state.iterations() * 400 * 400);
}
BENCHMARK(BM_StretchPicture)->Unit(benchmark::kMicrosecond);

void BM_FloodFillPicture(benchmark::State& state) {
    MemoryBitmap picture(96, 96);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (auto _ : state) {
        state.PauseTiming();
        SelectObject(picture.dc, white);
        PatBlt(picture.dc, 0, 0, 96, 96, PATCOPY);
        SelectObject(picture.dc, black);
        PatBlt(picture.dc, 20, 20, 56, 56, PATCOPY);
        SelectObject(picture.dc, teal);
        state.ResumeTiming();
        ExtFloodFill(picture.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE);
    }
    SelectObject(picture.dc, white);
    DeleteObject(teal);
    state.SetItemsProcessed(state.iterations() * (96 * 96 - 56 * 56));
}
BENCHMARK(BM_FloodFillPicture)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    win16::gdi::InitDisplay();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
