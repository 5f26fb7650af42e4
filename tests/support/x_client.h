// A test's look at an X display from outside, as a window manager or a pager looks: window
// properties, the managed windows, the screen's pixels, and waiting for the display to settle.
#pragma once

#include "gdi/surface.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support::x {

using namespace std::chrono_literals;

// Windows come and go while a test looks: a request about one that has just gone is answered as
// about a window without properties, instead of ending the test.
inline void TolerateVanishingWindows() {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// A 32-bit property's items, as Xlib hands them out (as longs); empty when the window lacks it.
inline std::vector<unsigned long> Longs(Display* x, Window w, const char* property, Atom type) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 1 << 20, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32)
        out.assign(reinterpret_cast<unsigned long*>(data),
                   reinterpret_cast<unsigned long*>(data) + count);
    if (data != nullptr) XFree(data);
    return out;
}

inline std::string Name(Display* x, Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(x, w, &name) != 0 && name != nullptr) out = name;
    if (name != nullptr) XFree(name);
    return out;
}

// Polls until `done` holds or the time is up; answers whether it held.
inline bool Within(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The mapped top-level windows of the program whose WM_CLASS names it `program` ("postlet"),
// as the root's children (a window manager's frames in between are looked through).
inline std::vector<Window> MappedWindowsOf(Display* x, const std::string& program) {
    std::vector<Window> found;
    std::function<void(Window, int)> walk = [&](Window w, int depth) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, w, &root, &parent, &children, &count) == 0) return;
        for (unsigned int i = 0; i < count; ++i) {
            XClassHint hint{};
            bool ours = false;
            if (XGetClassHint(x, children[i], &hint) != 0) {
                ours = hint.res_name != nullptr && program == hint.res_name;
                if (hint.res_name != nullptr) XFree(hint.res_name);
                if (hint.res_class != nullptr) XFree(hint.res_class);
            }
            XWindowAttributes a;
            if (ours && XGetWindowAttributes(x, children[i], &a) != 0 && a.map_state == IsViewable)
                found.push_back(children[i]);
            else if (!ours && depth < 2)
                walk(children[i], depth + 1);
        }
        if (children != nullptr) XFree(children);
    };
    walk(DefaultRootWindow(x), 0);
    return found;
}

// A window's rectangle on the screen: left, top, width, height.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};
inline Placement PlacementOf(Display* x, Window w) {
    XWindowAttributes a;
    if (XGetWindowAttributes(x, w, &a) == 0) return {};
    Window child;
    int sx = 0, sy = 0;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &sx, &sy, &child);
    return Placement{sx, sy, a.width, a.height};
}

// The screen as it shows now (0xRRGGBB pixels).
inline win16::gdi::Surface ScreenPicture(Display* x) {
    const int width = DisplayWidth(x, DefaultScreen(x)),
              height = DisplayHeight(x, DefaultScreen(x));
    win16::gdi::Surface picture(width, height);
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            picture.pixels[py * width + px] =
                static_cast<uint32_t>(XGetPixel(image, px, py) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

// A program on the display (a window manager, a client), ended with the object.
class DisplayProgram {
  public:
    DisplayProgram(const std::string& display, std::vector<std::string> argv) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~DisplayProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    DisplayProgram(const DisplayProgram&) = delete;
    DisplayProgram& operator=(const DisplayProgram&) = delete;

  private:
    pid_t pid_ = -1;
};

// With POSTLET_TEST_SCREENSHOTS set to a folder, keeps the screen there as it shows now, or the
// part of it that `area` gives (cut at the screen's edges).
inline void KeepScreenshot(Display* x, const std::string& name, Placement area = {}) {
    const char* folder = std::getenv("POSTLET_TEST_SCREENSHOTS");
    if (folder == nullptr) return;
    win16::gdi::Surface screen = ScreenPicture(x);
    if (area.width <= 0 || area.height <= 0) area = Placement{0, 0, screen.width, screen.height};
    int left = std::max(area.x, 0), top = std::max(area.y, 0);
    int right = std::min(area.x + area.width, screen.width);
    int bottom = std::min(area.y + area.height, screen.height);
    if (left >= right || top >= bottom) return;
    win16::gdi::Surface part(right - left, bottom - top);
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) part.At(px - left, py - top) = screen.At(px, py);
    std::filesystem::create_directories(folder);
    win16::gdi::WritePng(part, std::filesystem::path(folder) / name);
}

} // namespace testing_support::x
