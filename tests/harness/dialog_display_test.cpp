// The Setup, Login, About, Colours, WAVBase and Add dialogs and MAPI.DLL's logon dialog on a
// real display: Postlet runs with
// the SDL backend on an X server of the test's own, and the X screen shows each dialog drawn in the
// "Helv" stand-in, with its active caption and its face. The pictures are kept in the build's
// screenshots folder (docs/screenshots/ holds the ones looked at for the README).
#include <gtest/gtest.h>

#include "gdi/surface.h"
#include "harness/program.h"
#include "support/mail_store.h"
#include "support/test_support.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing_support::EventsOf;
using testing_support::JsonField;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

win16::gdi::Surface Capture(Display* x, const Rect& r) {
    win16::gdi::Surface picture(r.width(), r.height());
    XImage* image = XGetImage(x, DefaultRootWindow(x), r.left, r.top, r.width(), r.height(),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    for (int y = 0; y < r.height(); ++y)
        for (int px = 0; px < r.width(); ++px)
            picture.At(px, y) = XGetPixel(image, px, y) & 0xFFFFFF;
    XDestroyImage(image);
    return picture;
}

std::map<uint32_t, int> Colours(const win16::gdi::Surface& picture, int top, int bottom) {
    std::map<uint32_t, int> count;
    for (int y = top; y < bottom && y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) ++count[picture.At(x, y)];
    return count;
}

// An active caption across the top, and below it the dialog's white face with black text and
// grey buttons.
bool Drawn(const win16::gdi::Surface& picture) {
    auto caption = Colours(picture, 4, 20);
    auto body = Colours(picture, 24, picture.height - 4);
    int area = picture.width * (picture.height - 28);
    return caption[0x000080] > picture.width * 8 && body[0xFFFFFF] > area / 3 &&
           body[0xC0C0C0] > 500 && body[0x000000] > 300;
}

// An MS Mail source whose stored password MAPI.DLL refuses, so that the library asks for it in
// its logon dialog as the program starts.
void WithMapiLogon(harness_program::Program& program) {
    const auto windows = program.folder() / "WINDOWS";
    test_mail_store::MakeMaildir(program.folder() / "Maildir");
    EXPECT_TRUE(test_mail_store::WriteMapiProfile(windows, "Mail", "C:\\Maildir", "secret"));
    program.Environment("POSTLET_WINDIR", windows.string());
}

// The rectangle of the last window that the script's steps showed, from a headless run of a
// program of its own.
Rect DialogRect(const std::vector<std::string>& keys, const std::string& inbox,
                const std::vector<std::string>& steps, const std::vector<std::string>& after,
                void (*prepare)(harness_program::Program&)) {
    harness_program::Program program;
    program.File("INBOX", inbox);
    program.Config(keys);
    if (prepare != nullptr) prepare(program);
    std::vector<std::string> script = steps;
    script.insert(script.end(), after.begin(), after.end());
    script.push_back("close");
    auto run = program.Run(script);
    Rect r;
    for (const auto& line : EventsOf(run, "window")) {
        if (JsonField(line, "show") != "normal") continue;
        std::sscanf(JsonField(line, "rect").c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right,
                    &r.bottom);
    }
    return r;
}

TEST(DialogDisplay, TheDialogsAreDrawnOnTheXScreen) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        int messages; // in the inbox
        // Keys before the shared ones, what the program needs beyond them, and the steps that
        // close the dialog after the picture (a dialog open at the end is closed by "close").
        std::vector<std::string> keys = {};
        void (*prepare)(harness_program::Program&) = nullptr;
        std::vector<std::string> after = {};
    };
    const Case cases[] = {
        {"setup-dialog", {"syscommand 2"}, 0},
        {"login-dialog", {"syscommand 2", "control 125 click", "control 147 click"}, 0},
        {"about-dialog", {"syscommand 3"}, 0},
        {"about-dialog-mail", {"syscommand 3"}, 2},
        {"colors-dialog", {"syscommand 2", "control 144 click"}, 0},
        {"wavbase-dialog", {"syscommand 2", "control 139 click", "control 145 click"}, 0},
        {"wavset-dialog",
         {"syscommand 2", "control 139 click", "control 145 click", "control 108 click",
          "control 101 settext Smith", "control 102 settext C:\\SOUNDS\\SMITH.WAV"},
         0},
        // A typed password, shown as asterisks; OK then logs on.
        {"mapi-logon-dialog",
         {"control 102 settext secret"},
         0,
         {"MessageSource=2", "Login=Mail", "Password=" + harness_program::StoredPassword("wrong")},
         WithMapiLogon,
         {"control 1 click"}},
    };
    const std::vector<std::string> keys = {"MailFile=C:\\INBOX",
                                           "Position=40,40",
                                           "SoundOption=1",
                                           "SoundFile=C:\\INBOX",
                                           "WindowCaption=Inbox",
                                           "Login=postlet",
                                           "MailHost=mail.example.org",
                                           "IMAPMailBox=INBOX",
                                           "WAVBaseDefault=C:\\SOUNDS\\MAIL.WAV",
                                           "[WAVBase]",
                                           "smith@example.org#C:\\SOUNDS\\SMITH.WAV=",
                                           "Jones#$SOUNDS$\\JONES.WAV=",
                                           "Bulletin#C:\\SOUNDS\\NEWS.WAV="};
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    std::filesystem::create_directories(POSTLET_SCREENSHOTS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string inbox = harness_program::Mailbox(c.messages);
        // The case's keys take the place of the shared ones of the same name.
        std::vector<std::string> caseKeys = c.keys;
        for (const auto& key : keys) {
            auto named = [&](const std::string& own) {
                return own.substr(0, own.find('=')) == key.substr(0, key.find('='));
            };
            if (std::none_of(c.keys.begin(), c.keys.end(), named)) caseKeys.push_back(key);
        }
        harness_program::Program program;
        program.File("INBOX", inbox);
        program.Config(caseKeys);
        if (c.prepare != nullptr) c.prepare(program);
        Rect r = DialogRect(caseKeys, inbox, c.steps, c.after, c.prepare);
        ASSERT_GT(r.width(), 0);
        std::vector<std::string> script = c.steps;
        script.push_back("wait 6");
        script.insert(script.end(), c.after.begin(), c.after.end());
        script.push_back("close");
        testing_support::RunResult run;
        std::thread runner([&] { run = program.RunOn("sdl", server.display(), script); });
        win16::gdi::Surface picture;
        bool drawn = false;
        auto deadline = std::chrono::steady_clock::now() + 6s;
        while (!drawn && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(300ms);
            picture = Capture(x, r);
            drawn = Drawn(picture);
        }
        // A moment more, so that every control has painted.
        std::this_thread::sleep_for(500ms);
        picture = Capture(x, r);
        runner.join();
        std::filesystem::path file =
            std::filesystem::path(POSTLET_SCREENSHOTS) / (std::string(c.name) + ".png");
        EXPECT_TRUE(win16::gdi::WritePng(picture, file));
        EXPECT_TRUE(drawn) << "the dialog never showed; see " << file << "\n" << run.output;
        // About's icon frame stands on the have-mail colour (yellow by default) while mail is
        // present, and on the no-mail colour (white) otherwise.
        if (std::string(c.name).rfind("about", 0) == 0) {
            int yellow = Colours(picture, 0, picture.height)[0xFFFF00];
            if (c.messages > 0)
                EXPECT_GT(yellow, 600) << file;
            else
                EXPECT_LT(yellow, 50) << file;
        }
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    XCloseDisplay(x);
}

} // namespace
