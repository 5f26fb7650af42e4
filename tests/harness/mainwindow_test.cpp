// The main window as the user meets it: its size on a fresh configuration, the hidden icon that
// shows while the pointer rests on its place, and the header list scrolled by keys and by the
// scroll bar.
#include <gtest/gtest.h>

#include <windows.h>

#include "harness/program.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

// The geometry keys of the configuration file, as the text stands there.
std::map<std::string, std::string> GeometryKeys(const std::filesystem::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        if (key == "Position" || key == "IconPosition" || key == "HeaderSize" ||
            key == "NoHeaderSize")
            keys[key] = line.substr(equals + 1);
    }
    return keys;
}

// The sizes are stored as a window rectangle's right - left + 1 and bottom - top + 1; a start
// that sizes the window by them and an exit that stores them again change nothing, in either
// view, and a fresh configuration keeps the sizes its first run chose.
TEST(MainWindow, TenStartsAndExitsLeaveTheGeometryKeysAsTheyWere) {
    struct Case {
        const char* view;
        int messages;
        std::vector<std::string> keys; // empty geometry: a fresh configuration
    };
    // The icon's position is read back only with LastIconPosition.
    const std::vector<std::string> geometry = {"Position=100,120", "LastIconPosition=TRUE",
                                               "IconPosition=40,600", "HeaderSize=600,250",
                                               "NoHeaderSize=300,200"};
    auto with = [&](std::vector<std::string> keys) {
        keys.insert(keys.end(), geometry.begin(), geometry.end());
        return keys;
    };
    const Case cases[] = {
        {"picture", 0, with({"MailFile=C:\\INBOX"})},
        {"picture with mail", 2, with({"MailFile=C:\\INBOX", "WindowAction=0"})},
        {"header list", 2, with({"MailFile=C:\\INBOX", "ShowHeaders=TRUE"})},
        {"header list brought to the top", 2,
         with({"MailFile=C:\\INBOX", "ShowHeaders=TRUE", "WindowAction=0"})},
        {"fresh configuration", 0, {"MailFile=C:\\INBOX"}},
        {"fresh configuration, header list", 2, {"MailFile=C:\\INBOX", "ShowHeaders=TRUE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Program program;
        program.File("INBOX", harness_program::Mailbox(c.messages));
        program.Config(c.keys);
        const auto file = program.folder() / "POSTLET.INI";
        auto expected = GeometryKeys(file);
        for (int start = 1; start <= 10; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            auto run = program.Run({"wait 1", "close"});
            ASSERT_EQ(run.exitCode, 0) << run.output;
            auto keys = GeometryKeys(file);
            ASSERT_EQ(keys.size(), 4u);
            if (expected.empty()) expected = keys;
            EXPECT_EQ(keys, expected);
        }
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

// With TrayIcon as well the hidden icon has no tray icon to stand in for it (none while no mail
// shows), so its place on the desktop reveals it all the same.
TEST(MainWindow, HiddenIconShowsUnderThePointerAndHidesOnTheFourthTickAway) {
    for (const char* tray : {"TrayIcon=FALSE", "TrayIcon=TRUE"}) {
        SCOPED_TRACE(tray);
        Program program;
        program.File("INBOX", "");
        program.Config({"MailFile=C:\\INBOX", "HideIcon=TRUE", "LastIconPosition=TRUE",
                        "IconPosition=200,600", tray});
        // Minimized at once; the pointer comes to the icon's place at 5.5 seconds and leaves it
        // at 7.5 seconds.
        auto run = program.Run({"syscommand SC_MINIMIZE", "wait 5.5", "move 216 616", "wait 2",
                                "move 600 300", "wait 6", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;

        std::vector<std::pair<long, std::string>> shows;
        for (const auto& line : EventsOf(run, "window")) {
            long t = harness_program::Time(line);
            if (t > 0 && t < 13000) shows.emplace_back(t, JsonField(line, "show"));
        }
        EXPECT_EQ(shows, (std::vector<std::pair<long, std::string>>{{6000, "minimized"},
                                                                    {11000, "hidden"}}));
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
        // The revealed icon is the desktop's: the tray is never asked.
        EXPECT_TRUE(EventsOf(run, "trayicon").empty());
    }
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
