// Mail in today's character sets as a user meets it: a mailbox of UTF-8, ISO-8859, KOI8-R and raw
// 8-bit headers lists its senders and subjects in the code page the system runs with, the
// journal and the dump give them as UTF-8 of what shows, and on a real display the header view
// draws the characters themselves.
#include <gtest/gtest.h>

#include "gdi/surface.h"
#include "harness/charset_mail.h"
#include "harness/program.h"
#include "support/test_support.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using harness_program::Entries;
using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

using namespace std::chrono_literals;

TEST(Charsets, AMailboxListsItsHeadersInEachCodePage) {
    for (const auto& list : charset_mail::Expected()) {
        SCOPED_TRACE(list.codePage);
        Program program;
        program.File("INBOX", charset_mail::Mailbox());
        program.Config({"MailFile=C:\\INBOX", "SoundOption=3"});
        program.Environment("POSTLET_CODEPAGE", list.codePage);
        auto run = program.Run({"wait 2", program.DumpTo("polled.json"), "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Entries(program.Dump("polled.json")), list.entries);
    }
}

TEST(Charsets, AnUnusableCodePageIsReportedAndTheSystemRunsWith1252) {
    Program program;
    program.File("INBOX", charset_mail::Mailbox());
    program.Config({"MailFile=C:\\INBOX", "SoundOption=3"});
    program.Environment("POSTLET_CODEPAGE", "866");
    auto run = program.Run({"wait 2", program.DumpTo("polled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("POSTLET_CODEPAGE=866"), std::string::npos) << run.output;
    EXPECT_EQ(Entries(program.Dump("polled.json")), charset_mail::Expected()[0].entries);
}

// The configuration file is the code page's own text: a caption written in 1251 shows in
// Cyrillic, and the journal's title event and the dump's setting say so in UTF-8.
TEST(Charsets, JournalAndDumpGiveWhatShowsAsUtf8) {
    Program program;
    program.File("INBOX", "");
    program.Config({"MailFile=C:\\INBOX", "WindowCaption=\xCF\xEE\xF7\xF2\xE0"}); // Почта
    program.Environment("POSTLET_CODEPAGE", "1251");
    auto run = program.Run({"wait 1", program.DumpTo("state.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto titles = EventsOf(run, "title");
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(JsonField(titles.front(), "text").find("Почта"), std::string::npos) << titles.front();
    EXPECT_EQ(JsonField(program.Dump("state.json"), "WindowCaption"), "Почта");
}

// The pixels of a rectangle of the X screen, 0xRRGGBB.
std::vector<uint32_t> Capture(Display* x, int left, int top, int width, int height) {
    std::vector<uint32_t> pixels;
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, px, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

constexpr int kLeft = 100, kTop = 100, kWidth = 420, kHeight = 110;

// What the X screen shows of the program's window while it lists a mailbox of one message with
// `subject`, the system running with `codePage`: the window's place once it has changed from
// the empty screen and stayed the same for half a second. With POSTLET_TEST_SCREENSHOTS set
// the picture is also kept there as `name`.png.
std::vector<uint32_t> HeaderViewOnScreen(Display* x, const std::string& display,
                                         const std::string& codePage, const std::string& subject,
                                         const std::string& name) {
    Program program;
    // The body makes the file large enough to count as new mail.
    program.File("INBOX", "From a@example.org Mon Dec 14 09:00:00 2026\nFrom: Postlet Test "
                          "<a@example.org>\nSubject: " +
                              subject + "\n\n" + std::string(200, '.') + "\n");
    program.Config({"MailFile=C:\\INBOX", "SoundOption=3", "ShowHeaders=TRUE", "Position=100,100",
                    "HeaderSize=420,110"});
    program.Environment("POSTLET_CODEPAGE", codePage);
    std::vector<uint32_t> empty = Capture(x, kLeft, kTop, kWidth, kHeight);
    std::atomic<bool> done{false};
    testing_support::RunResult run;
    std::thread runner([&] {
        run = program.RunOn("sdl", display,
                            {"wait 1", program.DumpTo("shown.json"), "wait 2", "close"});
        done = true;
    });
    std::vector<uint32_t> shown, last;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
        std::vector<uint32_t> now = Capture(x, kLeft, kTop, kWidth, kHeight);
        if (now != empty && now == last) {
            shown = now;
            break;
        }
        last = now;
    }
    runner.join();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(JsonField(program.Dump("shown.json"), "HeaderViewActive"), "true") << name;
    EXPECT_FALSE(shown.empty()) << "the window never settled on the screen\n" << run.output;
    if (const char* folder = std::getenv("POSTLET_TEST_SCREENSHOTS"); folder && !shown.empty()) {
        win16::gdi::Surface picture(kWidth, kHeight);
        picture.pixels = shown;
        win16::gdi::WritePng(picture, std::filesystem::path(folder) / (name + ".png"));
    }
    return shown;
}

// The header view draws each character of the code page as itself: "Grüße aus Köln" under 1252
// and "Привет" under 1251 are not the question marks that a code page without them would show.
TEST(Charsets, TheHeaderViewDrawsTheCharactersOnTheXScreen) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    auto shown = [&](const char* codePage, const char* subject, const char* name) {
        return HeaderViewOnScreen(x, server.display(), codePage, subject, name);
    };
    const char* cyrillic = "=?UTF-8?B?0J/RgNC40LLQtdGC?="; // Привет
    EXPECT_NE(shown("1252", "=?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=", "header-view-1252"),
              shown("1252", "Gr??e aus K?ln", "header-view-1252-marks"));
    EXPECT_NE(shown("1251", cyrillic, "header-view-1251"),
              shown("1251", "??????", "header-view-1251-marks"));
    // The same subject under 1252, which lacks every letter of it: six question marks.
    EXPECT_EQ(shown("1252", cyrillic, "header-view-1252-cyrillic"),
              shown("1252", "??????", "header-view-1252-marks-only"));
    XCloseDisplay(x);
}

} // namespace
