// The program's windows on a real X desktop, looked at from outside as a window manager, a
// taskbar or a user sees them: the screen is the X screen and follows its changes of size; a
// desktop icon is only its picture and title with the desktop around it; every window carries
// the program's icon, which follows the mail; menus are pop-up menus, dialogs belong to their
// owner, and the window manager (openbox) frames none of them.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"
#include "support/x_client.h"
#include "support/xvfb.h"

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testing_support::EventsOf;
using testing_support::JsonField;
using namespace testing_support::x;

namespace {

constexpr int kMinimize = 0xF020; // SC_MINIMIZE
constexpr int kMaximize = 0xF030; // SC_MAXIMIZE
constexpr int kAbout = 3;         // the system menu's About command
constexpr unsigned long kRootColor = 0x503060;

// An X display with openbox managing it and the root window in a colour of its own, so that
// what shows through a window can be told from what the window draws.
class ManagedDisplay {
  public:
    explicit ManagedDisplay(const std::string& size) : server_(size) {
        TolerateVanishingWindows();
        if (server_.display().empty()) return;
        x_ = XOpenDisplay(server_.display().c_str());
        if (x_ == nullptr) return;
        manager_ = std::make_unique<DisplayProgram>(
            server_.display(), std::vector<std::string>{"openbox", "--sm-disable"});
        managed_ = Within([&] {
            return !Longs(x_, DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
        });
        XSetWindowBackground(x_, DefaultRootWindow(x_), kRootColor);
        XClearWindow(x_, DefaultRootWindow(x_));
        XSync(x_, False);
    }
    ~ManagedDisplay() {
        manager_.reset();
        if (x_ != nullptr) XCloseDisplay(x_);
    }
    bool Ready() const { return x_ != nullptr && managed_; }
    Display* x() const { return x_; }
    const std::string& display() const { return server_.display(); }

  private:
    testing_support::Xvfb server_;
    Display* x_ = nullptr;
    std::unique_ptr<DisplayProgram> manager_;
    bool managed_ = false;
};

bool Missing(std::initializer_list<const char*> programs, std::string& which) {
    for (const char* program : programs)
        if (!testing_support::OnPath(program)) {
            which = program;
            return true;
        }
    return false;
}

std::vector<unsigned long> Atoms(Display* x, Window w, const char* property) {
    return Longs(x, w, property, XA_ATOM);
}

bool HasAtom(Display* x, Window w, const char* property, const char* atom) {
    Atom wanted = XInternAtom(x, atom, False);
    for (unsigned long a : Atoms(x, w, property))
        if (a == wanted) return true;
    return false;
}

// The first mapped window of the program's that `pick` takes, or 0.
Window Find(Display* x, const std::function<bool(Window)>& pick) {
    for (Window w : MappedWindowsOf(x, "postlet"))
        if (pick(w)) return w;
    return 0;
}

// _NET_WM_ICON holds a 32 × 32 picture whose pixels are partly opaque and partly clear.
void ExpectIconPicture(const std::vector<unsigned long>& icon, const std::string& what) {
    ASSERT_EQ(icon.size(), 2u + 32 * 32) << what;
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    int opaque = 0, clear = 0;
    for (size_t i = 2; i < icon.size(); ++i) {
        unsigned long alpha = (icon[i] >> 24) & 0xFF;
        if (alpha == 0xFF) ++opaque;
        if (alpha == 0) ++clear;
    }
    EXPECT_GT(opaque, 100) << what;
    EXPECT_GT(clear, 100) << what;
    EXPECT_EQ(opaque + clear, 32 * 32) << what;
}

TEST(DesktopWindows, AnIconIsItsPictureAndTitleOnTheDesktopAndItsIconFollowsTheMail) {
    std::string missing;
    if (Missing({"Xvfb", "openbox"}, missing))
        GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
    ManagedDisplay screen("1280x800");
    ASSERT_TRUE(screen.Ready()) << "Xvfb with openbox did not start";
    Display* x = screen.x();

    harness_program::Program program;
    program.Config({"MailFile=C:\\INBOX", "PollInterval=5", "SoundOption=3", "Position=100,100",
                    "NoHeaderSize=300,200"});
    program.File("INBOX", "");
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", screen.display(), {"syscommand 61472", "wait 25", "close"});
    });

    // The icon stands in the first cell along the bottom of the X screen, 800 rows high.
    Window icon = 0;
    Placement at;
    bool found = Within([&] {
        icon = Find(x, [&](Window w) { return PlacementOf(x, w).y >= 700; });
        if (icon != 0) at = PlacementOf(x, icon);
        return icon != 0 && at.y == 800 - 75 + 6;
    });
    EXPECT_TRUE(found) << "no icon at the bottom of the screen";
    std::vector<unsigned long> noMailIcon;
    if (found) {
        std::this_thread::sleep_for(500ms); // the icon is painted and shaped
        win16::gdi::Surface shown = ScreenPicture(x);
        auto pixel = [&](int px, int py) { return shown.At(at.x + px, at.y + py); };
        // The title is wider than the 32-pixel icon centred above it: beside the icon the root
        // window shows, and so it does where the icon's own picture is clear.
        int margin = (at.width - 32) / 2;
        ASSERT_GT(margin, 2) << "the title is no wider than the icon";
        int besideIcon = 0, clearInIcon = 0, drawnInIcon = 0;
        for (int py = 0; py < 32; ++py) {
            for (int px = 0; px < margin; ++px)
                besideIcon +=
                    pixel(px, py) == kRootColor && pixel(at.width - 1 - px, py) == kRootColor;
            for (int px = margin; px < margin + 32; ++px)
                (pixel(px, py) == kRootColor ? clearInIcon : drawnInIcon)++;
        }
        EXPECT_EQ(besideIcon, margin * 32) << "the icon's window is a box around the icon";
        EXPECT_GT(clearInIcon, 50) << "the icon's clear pixels do not show the desktop";
        EXPECT_GT(drawnInIcon, 100) << "the icon's picture does not show";
        // The title's box is the window's, not the desktop's.
        int titleRow = at.height - 4, inTitle = 0;
        for (int px = 0; px < at.width; ++px) inTitle += pixel(px, titleRow) != kRootColor;
        EXPECT_EQ(inTitle, at.width) << "the title does not show across the window";

        EXPECT_EQ(Longs(x, icon, "_NET_FRAME_EXTENTS", XA_CARDINAL),
                  (std::vector<unsigned long>{0, 0, 0, 0}));
        EXPECT_TRUE(HasAtom(x, icon, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
        noMailIcon = Longs(x, icon, "_NET_WM_ICON", XA_CARDINAL);
        ExpectIconPicture(noMailIcon, "the no-mail icon");
        KeepScreenshot(x, "desktop-icon.png", Placement{0, 600, 320, 200});
    }

    // Mail arrives: the icon's window carries the mail picture.
    program.File("INBOX", harness_program::Mailbox(2));
    std::vector<unsigned long> mailIcon;
    EXPECT_TRUE(Within([&] {
        Window now = Find(x, [&](Window w) { return PlacementOf(x, w).y >= 700; });
        mailIcon = now != 0 ? Longs(x, now, "_NET_WM_ICON", XA_CARDINAL) : mailIcon;
        return !mailIcon.empty() && mailIcon != noMailIcon;
    })) << "_NET_WM_ICON did not change with the mail";
    if (!mailIcon.empty() && mailIcon != noMailIcon) {
        ExpectIconPicture(mailIcon, "the mail icon");
        KeepScreenshot(x, "desktop-icon-mail.png", Placement{0, 600, 320, 200});
    }
    runner.join();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto icons = EventsOf(run, "icon");
    ASSERT_GE(icons.size(), 2u);
    EXPECT_NE(JsonField(icons.back(), "icon"), JsonField(icons.front(), "icon"));
}

TEST(DesktopWindows, MenusAreMenusDialogsBelongToTheirOwnerAndNoneIsFramed) {
    std::string missing;
    if (Missing({"Xvfb", "openbox"}, missing))
        GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
    ManagedDisplay screen("1024x768");
    ASSERT_TRUE(screen.Ready()) << "Xvfb with openbox did not start";
    Display* x = screen.x();

    harness_program::Program program;
    program.Config(
        {"MailFile=C:\\INBOX", "SoundOption=3", "Position=100,100", "NoHeaderSize=300,200"});
    program.File("INBOX", "");
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", screen.display(),
                            {"wait 1", "syscommand 3", "wait 8", "key ESCAPE", "wait 1",
                             "key ALT+SPACE", "wait 8", "key ESCAPE", "wait 1", "close"});
    });
    auto typed = [&](Window w, const char* type) {
        return HasAtom(x, w, "_NET_WM_WINDOW_TYPE", type);
    };
    auto unframed = [&](Window w) {
        return Longs(x, w, "_NET_FRAME_EXTENTS", XA_CARDINAL) ==
               std::vector<unsigned long>{0, 0, 0, 0};
    };

    // The About dialog: a dialog transient for the main window, both unframed.
    Window main = 0, dialog = 0;
    EXPECT_TRUE(Within([&] {
        main = Find(x, [&](Window w) { return typed(w, "_NET_WM_WINDOW_TYPE_NORMAL"); });
        dialog = Find(x, [&](Window w) { return typed(w, "_NET_WM_WINDOW_TYPE_DIALOG"); });
        return main != 0 && dialog != 0 && unframed(main) && unframed(dialog);
    })) << "no unframed main window and dialog";
    if (dialog != 0) {
        Window owner = 0;
        EXPECT_NE(XGetTransientForHint(x, dialog, &owner), 0);
        EXPECT_EQ(owner, main) << "the dialog does not belong to the main window";
        EXPECT_NE(Name(x, dialog).find("About"), std::string::npos) << Name(x, dialog);
        ExpectIconPicture(Longs(x, dialog, "_NET_WM_ICON", XA_CARDINAL), "the dialog's icon");
        KeepScreenshot(x, "about-dialog-on-desktop.png", Placement{0, 0, 560, 440});
    }

    // The system menu: a pop-up menu that the manager leaves alone, above the main window.
    Window menu = 0;
    EXPECT_TRUE(Within([&] {
        return (menu = Find(
                    x, [&](Window w) { return typed(w, "_NET_WM_WINDOW_TYPE_POPUP_MENU"); })) != 0;
    })) << "no pop-up menu";
    if (menu != 0) {
        XWindowAttributes a;
        ASSERT_NE(XGetWindowAttributes(x, menu, &a), 0);
        EXPECT_TRUE(a.override_redirect) << "the window manager manages the menu";
        EXPECT_TRUE(HasAtom(x, menu, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
        // The root's children run bottom to top: the menu comes after the main window's frame.
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        int menuAt = -1, mainAt = -1;
        ASSERT_NE(XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count), 0);
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == menu) menuAt = static_cast<int>(i);
            Window r, p, *c = nullptr;
            unsigned int n = 0;
            // The main window or the frame openbox put it in.
            if (children[i] == main) mainAt = static_cast<int>(i);
            if (XQueryTree(x, children[i], &r, &p, &c, &n) != 0) {
                for (unsigned int j = 0; j < n; ++j)
                    if (c[j] == main) mainAt = static_cast<int>(i);
                if (c != nullptr) XFree(c);
            }
        }
        if (children != nullptr) XFree(children);
        EXPECT_GT(menuAt, mainAt) << "the menu is below its owner";
        KeepScreenshot(x, "system-menu-on-desktop.png", Placement{0, 0, 560, 440});
    }
    runner.join();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The Xephyr window on the host display: the nested screen is its size.
Window NestedScreenWindow(Display* host) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(host, DefaultRootWindow(host), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        if (Name(host, children[i]).rfind("Xephyr", 0) == 0) found = children[i];
    if (children != nullptr) XFree(children);
    return found;
}

TEST(DesktopWindows, TheScreenIsTheDisplaysAndFollowsItsChangesOfSize) {
    std::string missing;
    if (Missing({"Xvfb", "Xephyr"}, missing))
        GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb host("1400x1000");
    ASSERT_FALSE(host.display().empty()) << "Xvfb did not start";
    testing_support::Xephyr nested(host.display(), "900x640");
    ASSERT_FALSE(nested.display().empty()) << "Xephyr did not start";
    TolerateVanishingWindows();
    Display* outside = XOpenDisplay(host.display().c_str());
    Display* x = XOpenDisplay(nested.display().c_str());
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(x, nullptr);
    Window frame = 0;
    ASSERT_TRUE(Within([&] { return (frame = NestedScreenWindow(outside)) != 0; }));

    harness_program::Program program;
    program.Config(
        {"MailFile=C:\\INBOX", "SoundOption=3", "Position=100,100", "NoHeaderSize=300,200"});
    program.File("INBOX", "");
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn(
            "sdl", nested.display(),
            {"syscommand 61488", "until screen", "wait 1", "syscommand 61472", "wait 1", "close"});
    });
    // Maximized, the window covers the 900 × 640 screen with its sizing frame beyond the edges.
    bool maximized = Within([&] {
        return Find(x, [&](Window w) {
                   Placement p = PlacementOf(x, w);
                   return p.x == -4 && p.y == -4 && p.width == 908 && p.height == 648;
               }) != 0;
    });
    EXPECT_TRUE(maximized) << "the window was not maximized to the screen";
    // The user makes the screen larger, as a monitor's new mode would.
    XResizeWindow(outside, frame, 1000, 700);
    XSync(outside, False);
    bool followed = Within([&] {
        return Find(x, [&](Window w) {
                   Placement p = PlacementOf(x, w);
                   return p.x == -4 && p.y == -4 && p.width == 1008 && p.height == 708;
               }) != 0;
    });
    EXPECT_TRUE(followed) << "the maximized window did not follow the screen";
    if (followed) {
        std::this_thread::sleep_for(500ms); // painted at its new size
        KeepScreenshot(outside, "screen-followed.png", PlacementOf(outside, frame));
    }
    runner.join();
    XCloseDisplay(x);
    XCloseDisplay(outside);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto screens = EventsOf(run, "screen");
    ASSERT_EQ(screens.size(), 1u) << run.output;
    EXPECT_NE(screens[0].find("\"width\":1000"), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find("\"height\":700"), std::string::npos) << screens[0];
    std::vector<std::string> shown;
    for (const auto& line : EventsOf(run, "window"))
        shown.push_back(JsonField(line, "show") + " " + JsonField(line, "rect"));
    // Maximized on the first screen and on the larger one; then an icon at the new bottom.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "maximized -4,-4,904,644"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "maximized -4,-4,1004,704"), shown.end());
    auto icon = std::find_if(shown.rbegin(), shown.rend(),
                             [](const std::string& s) { return s.rfind("minimized ", 0) == 0; });
    ASSERT_NE(icon, shown.rend());
    EXPECT_NE(icon->find(",631,"), std::string::npos) << *icon;
}

TEST(DesktopWindows, PostletScreenStillFixesTheScreen) {
    if (!testing_support::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testing_support::Xvfb server("1280x800");
    ASSERT_FALSE(server.display().empty());
    harness_program::Program program;
    program.Config({"MailFile=C:\\INBOX", "SoundOption=3"});
    program.File("INBOX", "");
    program.Environment("POSTLET_SCREEN", "800x600");
    auto run = program.RunOn("sdl", server.display(), {"syscommand 61488", "wait 1", "close"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto windows = EventsOf(run, "window");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(JsonField(windows.back(), "rect"), "-4,-4,804,604");
}

} // namespace

namespace {

TEST(DesktopWindows, TheOneWindowOfTheScreenModeIsTheScreenAndCarriesTheIcon) {
    if (!testing_support::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    TolerateVanishingWindows();
    testing_support::Xvfb server("1280x800");
    ASSERT_FALSE(server.display().empty());
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    harness_program::Program program;
    program.Config({"MailFile=C:\\INBOX", "SoundOption=3", "Position=100,100"});
    program.File("INBOX", "");
    program.Environment("POSTLET_SDL_SCREEN", "1");
    testing_support::RunResult run;
    std::thread runner([&] { run = program.RunOn("sdl", server.display(), {"wait 6", "close"}); });
    Window screen = 0;
    EXPECT_TRUE(Within([&] {
        return (screen = Find(x, [&](Window w) {
                    Placement p = PlacementOf(x, w);
                    return p.width == 1280 && p.height == 800;
                })) != 0;
    })) << "no window the size of the X screen";
    if (screen != 0) {
        EXPECT_TRUE(Within([&] { return !Longs(x, screen, "_NET_WM_ICON", XA_CARDINAL).empty(); }));
        ExpectIconPicture(Longs(x, screen, "_NET_WM_ICON", XA_CARDINAL), "the screen's icon");
    }
    runner.join();
    XCloseDisplay(x);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

} // namespace
