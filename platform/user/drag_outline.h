// The outline that follows the mouse while a window is moved or sized: four thin strips in
// front of everything, as Windows 3.1 drew its tracking rectangle over the screen. The strips
// are windows of their own; they exist only while a display shows them (a headless screen has
// no one to look at them).
#pragma once

#include <windows.h>

#include <array>

namespace win16::user {

class DragOutline {
  public:
    DragOutline();
    ~DragOutline();
    DragOutline(const DragOutline&) = delete;
    DragOutline& operator=(const DragOutline&) = delete;

    // Shows the outline around `rect` (screen coordinates), or moves it there.
    void Show(const RECT& rect, int thickness);
    void Hide();

  private:
    bool enabled_ = false;
    std::array<HWND, 4> strips_{};
};

// Registers the class of the strips.
constexpr char kOutlineClass[] = "#32772";
void RegisterOutlineClass();

} // namespace win16::user
