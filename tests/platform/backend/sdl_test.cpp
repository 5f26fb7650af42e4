// The SDL backend on a real X server. Each test starts its own Xvfb on a free display, presents
// scenes and reads the X screen back, and feeds input through XTest (and a window manager's close
// request) to see it come back as host events, and shares the CLIPBOARD selection with another X
// client. Without the Xvfb binary the tests are skipped; scripts/setup.sh installs it.
#include "backend/sdl/sdl_backend.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using win16::backend::Backend;
using win16::backend::HostEvent;
using win16::backend::Scene;
using win16::backend::SceneItem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kDesktop = 0x00008080;
constexpr uint32_t kRed = 0x00E01010;
constexpr uint32_t kBlue = 0x001020E0;

using testing_support::OnPath;
using testing_support::Xvfb;

class SdlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
        server_.emplace();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
        Remember("DISPLAY", server_->display().c_str());
        Remember("WAYLAND_DISPLAY", nullptr);
        Remember("SDL_VIDEODRIVER", nullptr);
        x_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        backend_.reset();
        if (x_ != nullptr) XCloseDisplay(x_);
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        server_.reset();
    }
    void Remember(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    Backend& Open() {
        std::string error;
        backend_ = win16::backend::CreateSdlBackend(error);
        EXPECT_NE(backend_, nullptr) << error;
        if (!backend_) throw std::runtime_error(error);
        return *backend_;
    }

    uint32_t ScreenPixel(int x, int y) {
        XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xFFFFFFFF;
        uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0x00FFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    // Lets the backend handle what the server sent (exposures) until the screen shows `pixel` at
    // (x, y), or (with `shows` false) no longer shows it; at most two seconds.
    bool Eventually(int x, int y, uint32_t pixel, bool shows = true) {
        auto deadline = Clock::now() + 2s;
        do {
            backend_->Wait(10ms, {});
            if ((ScreenPixel(x, y) == pixel) == shows) return true;
        } while (Clock::now() < deadline);
        return false;
    }
    // Collects host events until `done` says enough, at most two seconds.
    std::vector<HostEvent> Collect(const std::function<bool(const std::vector<HostEvent>&)>& done) {
        std::vector<HostEvent> all;
        auto deadline = Clock::now() + 2s;
        while (!done(all) && Clock::now() < deadline) {
            for (const HostEvent& e : backend_->Wait(50ms, {})) all.push_back(e);
        }
        return all;
    }

    std::optional<Xvfb> server_;
    Display* x_ = nullptr;
    std::unique_ptr<Backend> backend_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

SceneItem Item(uint32_t id, RECT rect, uint32_t fill) {
    SceneItem item;
    item.id = id;
    item.rect = rect;
    item.title = "Item";
    item.surface =
        std::make_shared<win16::gdi::Surface>(rect.right - rect.left, rect.bottom - rect.top, fill);
    return item;
}

Scene Screen() {
    Scene scene;
    scene.screenWidth = 1024;
    scene.screenHeight = 768;
    scene.desktopColor = kDesktop;
    return scene;
}

bool Has(const std::vector<HostEvent>& events, const std::function<bool(const HostEvent&)>& f) {
    return std::ranges::any_of(events, f);
}

TEST_F(SdlBackendTest, ShowsEachItemAtItsPlaceAndInItsOrder) {
    Backend& backend = Open();
    EXPECT_STREQ(backend.Name(), "sdl");
    Scene scene = Screen();
    scene.items.push_back(Item(1, {100, 120, 180, 170}, kRed));
    scene.items.push_back(Item(2, {150, 140, 260, 220}, kBlue)); // behind the red one
    scene.items[0].active = true;
    backend.Present(scene);
    EXPECT_TRUE(Eventually(101, 121, kRed));
    EXPECT_TRUE(Eventually(179, 169, kRed));
    EXPECT_TRUE(Eventually(170, 150, kRed)) << "the front item covers the one behind";
    EXPECT_TRUE(Eventually(200, 200, kBlue));
    EXPECT_NE(ScreenPixel(99, 121), kRed);
    EXPECT_NE(ScreenPixel(180, 121), kRed);

    // The blue one comes to the front; then the red one moves and the blue one grows.
    std::swap(scene.items[0], scene.items[1]);
    backend.Present(scene);
    EXPECT_TRUE(Eventually(170, 150, kBlue));
    scene.items[1] = Item(1, {400, 300, 440, 330}, kRed);
    scene.items[0] = Item(2, {150, 140, 300, 220}, kBlue);
    backend.Present(scene);
    EXPECT_TRUE(Eventually(420, 310, kRed));
    EXPECT_TRUE(Eventually(110, 130, kRed, false)) << "the red item left its old place";
    EXPECT_TRUE(Eventually(290, 210, kBlue));

    // New pixels on the same surface show on the next present.
    auto surface = std::make_shared<win16::gdi::Surface>(40, 30, kRed);
    surface->At(5, 5) = kBlue;
    scene.items[1].surface = surface;
    backend.Present(scene);
    EXPECT_TRUE(Eventually(405, 305, kBlue));

    // Items that leave the scene take their host windows with them.
    scene.items.erase(scene.items.begin() + 1);
    backend.Present(scene);
    EXPECT_TRUE(Eventually(420, 310, kRed, false));
    EXPECT_TRUE(Eventually(290, 210, kBlue));
}

TEST_F(SdlBackendTest, HostInputComesBackInScreenCoordinates) {
    Backend& backend = Open();
    Scene scene = Screen();
    scene.items.push_back(Item(7, {300, 200, 400, 260}, kRed));
    backend.Present(scene);
    ASSERT_TRUE(Eventually(350, 230, kRed));

    XTestFakeMotionEvent(x_, -1, 330, 215, CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XTestFakeButtonEvent(x_, 3, True, CurrentTime);
    XSync(x_, False);
    auto mouse = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) {
            return h.kind == HostEvent::Kind::ButtonDown && h.button == 2;
        });
    });
    auto at = [](HostEvent::Kind kind, int button) {
        return [=](const HostEvent& h) {
            return h.kind == kind && h.button == button && h.x == 330 && h.y == 215;
        };
    };
    EXPECT_TRUE(Has(mouse, at(HostEvent::Kind::MouseMove, 0)));
    EXPECT_TRUE(Has(mouse, at(HostEvent::Kind::ButtonDown, 1)));
    EXPECT_TRUE(Has(mouse, at(HostEvent::Kind::ButtonUp, 1)));
    EXPECT_TRUE(Has(mouse, at(HostEvent::Kind::ButtonDown, 2))) << "X's button 3 is the right one";
    XTestFakeButtonEvent(x_, 3, False, CurrentTime);

    // Another item's window takes the focus (on an X server without a window manager SDL focuses
    // what it shows); then the window under the pointer gets it back, and a key.
    scene.items.insert(scene.items.begin(), Item(8, {600, 500, 650, 550}, kBlue));
    backend.Present(scene);
    ASSERT_TRUE(Eventually(620, 520, kBlue));
    Window root, child = 0;
    int rootX, rootY, winX, winY;
    unsigned mask;
    XQueryPointer(x_, DefaultRootWindow(x_), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    ASSERT_NE(child, 0u) << "no host window under the item";
    XSetInputFocus(x_, child, RevertToParent, CurrentTime);
    XSync(x_, False);
    auto focus = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::Focus; });
    });
    EXPECT_TRUE(Has(focus, [](const HostEvent& h) {
        return h.kind == HostEvent::Kind::Focus && h.itemId == 7;
    }));

    KeyCode a = XKeysymToKeycode(x_, XK_a);
    KeyCode f5 = XKeysymToKeycode(x_, XK_F5);
    KeyCode back = XKeysymToKeycode(x_, XK_BackSpace);
    for (KeyCode k : {a, f5, back}) {
        XTestFakeKeyEvent(x_, k, True, CurrentTime);
        XTestFakeKeyEvent(x_, k, False, CurrentTime);
    }
    XSync(x_, False);
    auto keys = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) {
            return h.kind == HostEvent::Kind::KeyUp && h.virtualKey == VK_BACK;
        });
    });
    auto key = [](HostEvent::Kind kind, int vk) {
        return [=](const HostEvent& h) { return h.kind == kind && h.virtualKey == vk && !h.alt; };
    };
    auto typed = [](char c) {
        return
            [=](const HostEvent& h) { return h.kind == HostEvent::Kind::Char && h.character == c; };
    };
    EXPECT_TRUE(Has(keys, key(HostEvent::Kind::KeyDown, 'A')));
    EXPECT_TRUE(Has(keys, key(HostEvent::Kind::KeyUp, 'A')));
    EXPECT_TRUE(Has(keys, typed('a')));
    EXPECT_TRUE(Has(keys, key(HostEvent::Kind::KeyDown, VK_F5)));
    EXPECT_TRUE(Has(keys, key(HostEvent::Kind::KeyDown, VK_BACK)));
    EXPECT_TRUE(Has(keys, typed('\b')));

    // A window manager's close request names the item.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = child;
    close.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, child, False, NoEventMask, &close);
    XSync(x_, False);
    auto closed = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::Close; });
    });
    EXPECT_TRUE(Has(closed, [](const HostEvent& h) {
        return h.kind == HostEvent::Kind::Close && h.itemId == 7;
    }));
}

// The voluntary context switches of the calling thread: every time it went to sleep.
long Sleeps() {
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
}

// The times any thread of this process was put on a CPU: every wake-up, whichever thread it woke.
long ProcessWakeups() {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "schedstat");
        long running = 0, waiting = 0, slices = 0;
        if (stat >> running >> waiting >> slices) total += slices;
    }
    return total;
}

// While USER's capture is on, a release over the desktop comes back in screen coordinates: through
// SDL's capture while an item's window has the keyboard focus, and through the global pointer
// when none has it (the focus taken away to nowhere).
TEST_F(SdlBackendTest, WhileCapturedAReleaseOverTheDesktopComesBack) {
    for (bool focusTaken : {false, true}) {
        SCOPED_TRACE(focusTaken ? "no window has the focus" : "the item's window has the focus");
        Backend& backend = Open();
        Scene scene = Screen();
        scene.items.push_back(Item(7, {300, 200, 400, 260}, kRed));
        scene.items.back().active = true;
        backend.Present(scene);
        ASSERT_TRUE(Eventually(350, 230, kRed));
        if (focusTaken) {
            XSetInputFocus(x_, None, RevertToNone, CurrentTime);
            XSync(x_, False);
            Collect([](const std::vector<HostEvent>& e) {
                return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::Focus; });
            });
        }
        XTestFakeMotionEvent(x_, -1, 330, 215, CurrentTime);
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XSync(x_, False);
        Collect([](const std::vector<HostEvent>& e) {
            return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::ButtonDown; });
        });
        backend.CapturePointer(true);
        XTestFakeMotionEvent(x_, -1, 800, 600, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
        auto events = Collect([](const std::vector<HostEvent>& e) {
            return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::ButtonUp; });
        });
        backend.CapturePointer(false);
        EXPECT_TRUE(Has(events, [](const HostEvent& h) {
            return h.kind == HostEvent::Kind::MouseMove && h.x == 800 && h.y == 600;
        }));
        EXPECT_TRUE(Has(events, [](const HostEvent& h) {
            return h.kind == HostEvent::Kind::ButtonUp && h.button == 1 && h.x == 800 && h.y == 600;
        }));
        backend_.reset();
    }
}

// Another client's window taking the focus is told as focus to item 0; the focus coming back to
// the active item's window is told as well, since USER then has no active window.
TEST_F(SdlBackendTest, FocusGoneToAnotherClientAndBackIsTold) {
    Backend& backend = Open();
    Scene scene = Screen();
    scene.items.push_back(Item(7, {300, 200, 400, 260}, kRed));
    scene.items.back().active = true;
    backend.Present(scene);
    ASSERT_TRUE(Eventually(350, 230, kRed));
    Window own = 0;
    for (int i = 0; i < 40 && own == 0; ++i) {
        backend.Wait(50ms, {});
        int revert = 0;
        XGetInputFocus(x_, &own, &revert);
        if (own == PointerRoot || own == None) own = 0;
    }
    ASSERT_NE(own, 0u) << "the active item's window never got the focus";

    Window other = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 600, 100, 100, 100, 0, 0, 0);
    XMapWindow(x_, other);
    XSync(x_, False);
    ASSERT_TRUE(Eventually(650, 150, 0));
    XSetInputFocus(x_, other, RevertToNone, CurrentTime);
    XSync(x_, False);
    auto away = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::Focus; });
    });
    EXPECT_TRUE(Has(away, [](const HostEvent& h) {
        return h.kind == HostEvent::Kind::Focus && h.itemId == 0;
    }));

    XSetInputFocus(x_, own, RevertToNone, CurrentTime);
    XSync(x_, False);
    auto back = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::Focus; });
    });
    EXPECT_TRUE(Has(back, [](const HostEvent& h) {
        return h.kind == HostEvent::Kind::Focus && h.itemId == 7;
    }));
    XDestroyWindow(x_, other);
}

TEST_F(SdlBackendTest, WaitSleepsUntilItsTimeoutOrAnFd) {
    Backend& backend = Open();
    backend.Present(Screen()); // nothing on the screen: the program is all hidden
    backend.Wait(0ms, {});

    auto start = Clock::now();
    long before = Sleeps();
    auto events = backend.Wait(300ms, {});
    long sleeps = Sleeps() - before;
    auto elapsed = Clock::now() - start;
    EXPECT_TRUE(events.empty());
    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, 2s);
    EXPECT_LT(sleeps, 20) << "a wait that sleeps in short steps is a busy wait";

    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Backend::WaitFd fds[] = {{ends[0], true, false}};
    start = Clock::now();
    before = Sleeps();
    backend.Wait(300ms, fds);
    sleeps = Sleeps() - before;
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_FALSE(fds[0].readyRead);
    EXPECT_LT(sleeps, 20) << "watching fds sleeps as well";

    std::thread writer([&] {
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(::write(ends[1], "x", 1), 1);
    });
    start = Clock::now();
    backend.Wait(10s, fds);
    auto woke = Clock::now() - start;
    writer.join();
    EXPECT_TRUE(fds[0].readyRead);
    EXPECT_LT(woke, 5s);
    ::close(ends[0]);
    ::close(ends[1]);

    // An idle loop waits on the same fds time after time: the watch goes on from wait to wait,
    // so a wait wakes the process about once, not the watcher thread twice more besides.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    fds[0] = {ends[0], true, false};
    backend.Wait(10ms, fds);
    long wakeupsBefore = ProcessWakeups();
    for (int i = 0; i < 10; ++i) backend.Wait(50ms, fds);
    EXPECT_LT(ProcessWakeups() - wakeupsBefore, 20) << "ten waits on the same fds";

    // The same fd number closed and opened again is another file, which the watch must see. The
    // old pipe's writing end stays open, so nothing ends the watch of the old reading end.
    int oldNumber = ends[0];
    int oldWriter = ends[1];
    ::close(ends[0]);
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(ends[0], oldNumber) << "the lowest free number comes back";
    fds[0] = {ends[0], true, false};
    std::thread late([&] {
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(::write(ends[1], "y", 1), 1);
    });
    start = Clock::now();
    backend.Wait(10s, fds);
    woke = Clock::now() - start;
    late.join();
    EXPECT_TRUE(fds[0].readyRead);
    EXPECT_LT(woke, 5s);
    ::close(ends[0]);
    ::close(ends[1]);
    ::close(oldWriter);
}

// A window of the process's can go while a request about it is on its way on another connection:
// SDL wakes a main thread that waits for events by an X event sent to one of its windows over a
// connection of its own, and the window may be destroyed in between. Xlib's own answer to the
// server's BadWindow is to end the process; a window that has gone must not end the program.
// Here another connection of the process sends to a window that has just been destroyed.
TEST_F(SdlBackendTest, AnXErrorForAWindowThatHasGoneDoesNotEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Backend& backend = Open();
            backend.Present(Screen());
            Display* other = XOpenDisplay(nullptr);
            if (other == nullptr) std::exit(2);
            Window gone =
                XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
            XDestroyWindow(other, gone);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = gone;
            event.xclient.format = 32;
            XSendEvent(other, gone, False, NoEventMask, &event);
            XSync(other, False);
            XCloseDisplay(other);
            backend.Wait(10ms, {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlBackendTest, ScreenModeShowsTheComposedScreenInOneWindow) {
    Remember("POSTLET_SDL_SCREEN", "1");
    Backend& backend = Open();
    Scene scene = Screen();
    scene.screenWidth = 640;
    scene.screenHeight = 480;
    scene.items.push_back(Item(3, {20, 30, 60, 70}, kRed));
    scene.items[0].active = true;
    backend.Present(scene);

    // Find the one host window and where the server put it.
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::optional<std::pair<int, int>> origin;
    auto deadline = Clock::now() + 2s;
    while (!origin && Clock::now() < deadline) {
        backend.Wait(10ms, {});
        XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable &&
                a.width == 640 && a.height == 480) {
                origin = {a.x, a.y};
            }
        }
        if (children) XFree(children);
    }
    ASSERT_TRUE(origin) << "no host window of the screen's size";
    auto [ox, oy] = *origin;
    EXPECT_TRUE(Eventually(ox + 5, oy + 5, kDesktop));
    EXPECT_TRUE(Eventually(ox + 40, oy + 50, kRed));

    XTestFakeMotionEvent(x_, -1, ox + 25, oy + 35, CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
    auto mouse = Collect([](const std::vector<HostEvent>& e) {
        return Has(e, [](const HostEvent& h) { return h.kind == HostEvent::Kind::ButtonUp; });
    });
    EXPECT_TRUE(Has(mouse, [](const HostEvent& h) {
        return h.kind == HostEvent::Kind::ButtonDown && h.x == 25 && h.y == 35;
    })) << "the window's own coordinates are the screen's";
}

// Another X client's side of the CLIPBOARD selection: it asks for the text as UTF-8 and reads
// what the owner answers, or owns the selection itself and answers every request with its text.
std::optional<std::string> ReadClipboard(Display* x, Backend& backend) {
    Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    Atom property = XInternAtom(x, "POSTLET_TEST_CLIP", False);
    // The owner's claim reaches the server with its next flush.
    for (auto until = Clock::now() + 2s;
         XGetSelectionOwner(x, clipboard) == None && Clock::now() < until;)
        backend.Wait(10ms, {});
    ::Window requester = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(x, clipboard, utf8, property, requester, CurrentTime);
    XFlush(x);
    std::optional<std::string> text;
    auto deadline = Clock::now() + 2s;
    // The owner answers from its event loop, which the backend's Wait runs.
    for (bool answered = false; !answered && Clock::now() < deadline;) {
        backend.Wait(10ms, {});
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type != SelectionNotify || e.xselection.requestor != requester) continue;
            answered = true;
            if (e.xselection.property == None) break;
            Atom type;
            int format;
            unsigned long count, left;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, requester, property, 0, 1 << 16, True, AnyPropertyType, &type,
                                   &format, &count, &left, &data) == Success &&
                data != nullptr) {
                text = std::string(reinterpret_cast<char*>(data), count);
                XFree(data);
            }
        }
    }
    XDestroyWindow(x, requester);
    return text;
}

class ClipboardOwner {
  public:
    ClipboardOwner(const std::string& display, std::string utf8) : text_(std::move(utf8)) {
        x_ = XOpenDisplay(display.c_str());
        if (x_ == nullptr) return;
        window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(x_, "CLIPBOARD", False);
        XSetSelectionOwner(x_, clipboard_, window_, CurrentTime);
        XSync(x_, False);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ClipboardOwner() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (x_ != nullptr) XCloseDisplay(x_);
    }
    bool Owns() const { return x_ != nullptr; }

  private:
    void Serve() {
        Atom targets = XInternAtom(x_, "TARGETS", False);
        Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
        while (!stop_) {
            if (XPending(x_) == 0) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = e.xselectionrequest;
            XSelectionEvent answer{};
            answer.type = SelectionNotify;
            answer.requestor = request.requestor;
            answer.selection = request.selection;
            answer.target = request.target;
            answer.time = request.time;
            answer.property = request.property != None ? request.property : request.target;
            if (request.target == targets) {
                Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(x_, request.requestor, answer.property, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(offered), 3);
            } else {
                XChangeProperty(x_, request.requestor, answer.property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()),
                                static_cast<int>(text_.size()));
            }
            XSendEvent(x_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
            XFlush(x_);
        }
    }

    std::string text_;
    Display* x_ = nullptr;
    ::Window window_ = 0;
    Atom clipboard_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST_F(SdlBackendTest, TheClipboardIsTheHostsClipboard) {
    Backend& backend = Open();
    // What the layer puts there, in the code page, another client reads as UTF-8.
    backend.SetClipboardText(std::string("Gr\xfc\xdf"
                                         "e"));
    EXPECT_EQ(ReadClipboard(x_, backend), std::optional<std::string>("Gr\xc3\xbc\xc3\x9f"
                                                                     "e"));
    EXPECT_EQ(backend.ClipboardText(), std::optional<std::string>("Gr\xfc\xdf"
                                                                  "e"));

    // What another client owns, the layer reads in the code page.
    ClipboardOwner other(server_->display(), "Stra\xc3\x9f"
                                             "e");
    ASSERT_TRUE(other.Owns());
    EXPECT_EQ(backend.ClipboardText(), std::optional<std::string>("Stra\xdf"
                                                                  "e"));
}

} // namespace
