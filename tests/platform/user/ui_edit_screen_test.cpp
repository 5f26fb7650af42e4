// Edits on a real X screen through the SDL backend: what the X server shows of a window with an
// edit holding a selection, a password edit and the caret is the composed screen, pixel for
// pixel, in both phases of the caret's blink. With POSTLET_TEST_SCREENSHOTS set the window's
// picture is also kept there as edits.png.
#include "ui_fixture.h"

#include "backend/sdl/sdl_backend.h"
#include "gdi/surface.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace ui_tests;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class EditScreenTest : public UiTest {
  protected:
    void SetUp() override {
        if (!testing_support::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        server_.emplace();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
        Remember("DISPLAY", server_->display().c_str());
        Remember("WAYLAND_DISPLAY", nullptr);
        Remember("SDL_VIDEODRIVER", nullptr);
        UiTest::SetUp();
        std::string error;
        auto sdl = win16::backend::CreateSdlBackend(error);
        ASSERT_NE(sdl, nullptr) << error;
        win16::backend::SetCurrent(std::move(sdl));
        x_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        if (server_) {
            UiTest::TearDown();
            win16::backend::SetCurrent(win16::backend::CreateHeadlessBackend());
        }
        if (x_ != nullptr) XCloseDisplay(x_);
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        server_.reset();
    }
    void Remember(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    // The X screen's pixels in `r`, row by row.
    std::vector<uint32_t> XPixels(const RECT& r) {
        int width = r.right - r.left, height = r.bottom - r.top;
        std::vector<uint32_t> out;
        XImage* image =
            XGetImage(x_, DefaultRootWindow(x_), r.left, r.top, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) return out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFF);
        XDestroyImage(image);
        return out;
    }
    static std::vector<uint32_t> Composed(const RECT& r) {
        win16::gdi::Surface screen = win16::user::ComposeScreen();
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(screen.At(x, y));
        return out;
    }
    // Presents the scene and lets the backend handle the server's exposures until the X screen
    // shows in `r` what the scene composes there; at most two seconds.
    bool Shows(const RECT& r) {
        Pump();
        win16::user::PresentScene();
        std::vector<uint32_t> wanted = Composed(r);
        for (auto until = Clock::now() + 2s; Clock::now() < until;) {
            win16::backend::Current().Wait(10ms, {});
            if (XPixels(r) == wanted) return true;
        }
        return false;
    }

    std::optional<testing_support::Xvfb> server_;
    Display* x_ = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EditScreenTest, TheXScreenShowsTheEditsSelectionPasswordAndCaret) {
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 320, 140);
    HWND name = CreateWindow("EDIT", "Selected text", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10,
                             200, 24, parent, static_cast<HMENU>(1), kInstance, nullptr);
    HWND password =
        CreateWindow("EDIT", "secret", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD, 10, 44, 200,
                     24, parent, static_cast<HMENU>(2), kInstance, nullptr);
    ASSERT_NE(password, 0);
    SetFocus(name);
    SendMessage(name, EM_SETSEL, 0, MAKELONG(0, 8));
    RECT window;
    GetWindowRect(parent, &window);
    ASSERT_TRUE(Shows(window)) << "the caret's on phase";
    if (const char* folder = std::getenv("POSTLET_TEST_SCREENSHOTS")) {
        win16::gdi::Surface picture(window.right - window.left, window.bottom - window.top);
        picture.pixels = XPixels(window);
        win16::gdi::WritePng(picture, std::filesystem::path(folder) / "edits.png");
    }
    win16::harness::ClockAdvanceTo(win16::harness::ClockNow() + GetCaretBlinkTime());
    EXPECT_TRUE(Shows(window)) << "the caret's off phase";
}

} // namespace
