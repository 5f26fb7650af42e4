// The main window as the user meets it: its size on a fresh configuration, the hidden icon that
// shows while the pointer rests on its place, and the header list scrolled by keys and by the
// scroll bar.
#include <gtest/gtest.h>

#include <windows.h>

#include "harness/program.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

RECT ParseRect(const std::string& text) {
    int l = 0, t = 0, r = 0, b = 0;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
    return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                static_cast<int16_t>(b)};
}

POINT ParsePoint(const std::string& text) {
    int x = 0, y = 0;
    std::sscanf(text.c_str(), "%d,%d", &x, &y);
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

int AverageCharWidth() {
    HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(display, &tm);
    DeleteDC(display);
    return tm.tmAveCharWidth;
}

TEST(MainWindow, FreshConfigurationSizesTheWindowForItsCaption) {
    struct Case {
        const char* caption;
        int characters; // twelve at least
    };
    const Case cases[] = {{"", 12}, {"Short", 12}, {"A caption of 26 characters", 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Program program;
        program.File("INBOX", "");
        program.Config({"MailFile=C:\\INBOX", std::string("WindowCaption=") + c.caption});
        auto run = program.Run({"close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto windows = EventsOf(run, "window");
        ASSERT_FALSE(windows.empty());
        RECT r = ParseRect(JsonField(windows.front(), "rect"));
        EXPECT_EQ(r.right - r.left, 3 * GetSystemMetrics(SM_CXSIZE) +
                                        c.characters * AverageCharWidth() +
                                        2 * GetSystemMetrics(SM_CXBORDER));
        EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMIN) + 96);
    }
}

TEST(MainWindow, IconFilesWhereTheProgramRunsReplaceTheBuiltInIcons) {
    Program program;
    std::ifstream icon(std::filesystem::path(POSTLET_FIXTURES).parent_path().parent_path() /
                           "resources" / "NOMAIL.ICO",
                       std::ios::binary);
    std::stringstream bytes;
    bytes << icon.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    program.File("NOMAIL.ICO", bytes.str());
    program.File("NEWMAIL.ICO", "no icon in here"); // no icon file: the built-in icon stays
    program.File("INBOX", harness_program::Mailbox(2));
    program.Config({"MailFile=C:\\INBOX"});
    auto run = program.Run({"wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> icons;
    for (const auto& line : EventsOf(run, "icon")) icons.push_back(JsonField(line, "icon"));
    EXPECT_EQ(icons, (std::vector<std::string>{"NOMAIL.ICO", "MAIL_ICON"}));
}

TEST(MainWindow, HiddenIconShowsUnderThePointerAndHidesOnTheFourthTickAway) {
    Program program;
    program.File("INBOX", "");
    program.Config(
        {"MailFile=C:\\INBOX", "HideIcon=TRUE", "LastIconPosition=TRUE", "IconPosition=200,600"});
    // Minimized at once; the pointer comes to the icon's place at 5.5 seconds and leaves it at
    // 7.5 seconds.
    auto run = program.Run({"syscommand SC_MINIMIZE", "wait 5.5", "move 216 616", "wait 2",
                            "move 600 300", "wait 6", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::vector<std::pair<long, std::string>> shows;
    for (const auto& line : EventsOf(run, "window")) {
        long t = harness_program::Time(line);
        if (t > 0 && t < 13000) shows.emplace_back(t, JsonField(line, "show"));
    }
    EXPECT_EQ(shows,
              (std::vector<std::pair<long, std::string>>{{6000, "minimized"}, {11000, "hidden"}}));
    // While hidden the title is blank; shown, it is the mail file's name.
    std::vector<std::pair<long, std::string>> titles;
    for (const auto& line : EventsOf(run, "title")) {
        std::string text = JsonField(line, "text");
        if (titles.empty() || titles.back().second != text)
            titles.emplace_back(harness_program::Time(line), text);
    }
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles[titles.size() - 3], (std::pair<long, std::string>{0, " "}));
    EXPECT_EQ(titles[titles.size() - 2], (std::pair<long, std::string>{6000, "INBOX"}));
    EXPECT_EQ(titles[titles.size() - 1], (std::pair<long, std::string>{11000, " "}));
    // Minimizing hid the window at once.
    bool hiddenAtStart = false;
    for (const auto& line : EventsOf(run, "window"))
        if (harness_program::Time(line) == 0 && JsonField(line, "show") == "hidden" &&
            ParseRect(JsonField(line, "rect")).left == 200)
            hiddenAtStart = true;
    EXPECT_TRUE(hiddenAtStart);
}

TEST(MainWindow, HeaderListScrollsByKeysAndByTheScrollBar) {
    Program program;
    program.File("INBOX", harness_program::Mailbox(30));
    // Wide enough for the list's text, so that no horizontal scroll bar shows.
    program.Config(
        {"MailFile=C:\\INBOX", "ShowHeaders=TRUE", "Position=100,100", "HeaderSize=600,200"});
    auto run = program.Run({"wait 1", program.DumpTo("0.json"), "key DOWN", "key DOWN",
                            program.DumpTo("1.json"), "key PGDN", program.DumpTo("2.json"),
                            "key END", program.DumpTo("3.json"), "key RIGHT", "key HOME",
                            program.DumpTo("4.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::string first = program.Dump("0.json");
    int lineHeight = std::stoi(JsonField(first, "LineHeight"));
    POINT client = ParsePoint(JsonField(first, "ClientSize"));
    int page = client.y / lineHeight;
    int maximum = 3 * 30 - page - 1;
    EXPECT_EQ(JsonField(first, "HeaderViewActive"), "true");
    EXPECT_EQ(std::stoi(JsonField(first, "ScrollLineMax")), maximum);
    EXPECT_EQ(JsonField(first, "ScrollColumnMax"), "0");

    const int expected[] = {0, 2, 2 + page, maximum, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::string dump = program.Dump(std::to_string(i) + ".json");
        EXPECT_EQ(std::stoi(JsonField(dump, "ScrollLine")), expected[i]);
        EXPECT_EQ(JsonField(dump, "ScrollColumn"), "0");
    }

    // A click on the vertical bar's lower arrow scrolls one line; the arrow lies right of the
    // client area at its bottom.
    POINT origin = ParsePoint(JsonField(first, "ClientOrigin"));
    int x = origin.x + client.x + GetSystemMetrics(SM_CXVSCROLL) / 2;
    int y = origin.y + client.y - GetSystemMetrics(SM_CYVSCROLL) / 2;
    Program clicked;
    clicked.File("INBOX", harness_program::Mailbox(30));
    clicked.Config(
        {"MailFile=C:\\INBOX", "ShowHeaders=TRUE", "Position=100,100", "HeaderSize=600,200"});
    std::string click = "click " + std::to_string(x) + " " + std::to_string(y);
    run = clicked.Run({"wait 1", click, "wait 1", click, clicked.DumpTo("clicked.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(JsonField(clicked.Dump("clicked.json"), "ScrollLine"), "2");
}

} // namespace
