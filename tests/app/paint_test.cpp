// What the main window paints, read back pixel by pixel from its surface while the program runs:
// the picture as the largest centred square on the window colour of the mail state, and the
// header list on its background in the sender and subject colours.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/program_run.h"
#include "support/test_support.h"

#include <fstream>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

const COLORREF Grey = RGB(128, 128, 128);
const COLORREF Red = RGB(255, 0, 0);
const COLORREF Blue = RGB(0, 0, 255);
const COLORREF Green = RGB(0, 255, 0);
const COLORREF Magenta = RGB(255, 0, 255);
// ColorList: header background, sender text, subject text, window without mail, with mail.
const char* const Colors = "ColorList=8421504,255,16711680,65280,16711935";

struct Client {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Client Read(const std::filesystem::path& file) {
    Client c;
    std::ifstream in(file);
    in >> c.width >> c.height;
    c.pixels.resize(static_cast<size_t>(c.width * c.height));
    for (auto& p : c.pixels) in >> p;
    return c;
}

// Runs the program on a mailbox with `keys` and captures its client area half a second after
// the first poll.
Client PaintedClient(const std::string& mailbox, const std::vector<std::string>& keys) {
    TempDir dir;
    dir.Write("INBOX", mailbox);
    std::string ini = "[Postlet]\r\nMailFile=C:\\INBOX\r\nPosition=100,100\r\n";
    for (const auto& key : keys) ini += key + "\r\n";
    dir.Write("POSTLET.INI", ini);
    auto script = testing_support::WriteScript(dir, {"wait 1", "close"});
    auto file = dir.path() / "client.txt";
    auto run = program_run::RunProgram(
        {}, {{"POSTLET_DRIVES", "C=" + dir.path().string()}, {"POSTLET_SCRIPT", script.string()}},
        dir.path(), {program_run::Capture(500, file)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return Read(file);
}

std::string Mailbox(int messages) {
    std::string text;
    for (int i = 0; i < messages; ++i)
        text += "From a@example.org Mon Dec 14 09:00:00 2026\nFrom: Someone Writing <a@b.org>\n"
                "Subject: Something To Read\n\nA body long enough to count as new mail.\n\n";
    return text;
}

TEST(Paint, PictureIsACentredSquareOnTheWindowColourOfTheMailState) {
    struct Case {
        const char* name;
        int messages;
        const char* size; // the window's outer size while the picture shows
        COLORREF window;
    };
    const Case cases[] = {
        {"mail, wide window", 2, "NoHeaderSize=300,200", Magenta},
        {"no mail, tall window", 0, "NoHeaderSize=150,320", Green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client = PaintedClient(Mailbox(c.messages), {Colors, c.size});
        ASSERT_GT(client.width, 0);
        bool wide = client.width > client.height;
        int side = wide ? client.height : client.width;
        int left = wide ? (client.width - side) / 2 : 0;
        int top = wide ? 0 : (client.height - side) / 2;
        int ink = 0, inkOutside = 0;
        for (int y = 0; y < client.height; ++y)
            for (int x = 0; x < client.width; ++x) {
                if (client.At(x, y) == c.window) continue;
                ++ink;
                if (x < left || x >= left + side || y < top || y >= top + side) ++inkOutside;
            }
        // The picture's flood-filled surroundings are the window colour too, so whatever is not
        // that colour is the drawing, inside the square.
        EXPECT_GT(ink, side * side / 20);
        EXPECT_EQ(inkOutside, 0);
        EXPECT_EQ(client.At(0, 0), c.window);
        EXPECT_EQ(client.At(client.width - 1, client.height - 1), c.window);
        EXPECT_EQ(client.At(left + 1, top + 1), c.window);
    }
}

TEST(Paint, HeaderListUsesTheHeaderColours) {
    Client client = PaintedClient(Mailbox(2), {Colors, "ShowHeaders=TRUE", "HeaderSize=500,300"});
    ASSERT_GT(client.width, 0);
    HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(display, &tm);
    DeleteDC(display);
    int line = tm.tmHeight + tm.tmExternalLeading;

    // Each entry is three lines: the sender, the subject, an empty line.
    const COLORREF lineColour[] = {Red, Blue, Grey, Red, Blue, Grey};
    for (int l = 0; l < 6; ++l) {
        SCOPED_TRACE(l);
        int counts[2] = {0, 0}; // red pixels, blue pixels
        for (int y = l * line; y < (l + 1) * line; ++y)
            for (int x = 0; x < client.width; ++x) {
                counts[0] += client.At(x, y) == Red;
                counts[1] += client.At(x, y) == Blue;
            }
        EXPECT_EQ(counts[0] > 0, lineColour[l] == Red);
        EXPECT_EQ(counts[1] > 0, lineColour[l] == Blue);
    }
    // The text starts one character width in, on the list's background.
    for (int y = 0; y < 3 * line; ++y) EXPECT_EQ(client.At(0, y), Grey);
    EXPECT_EQ(client.At(client.width - 1, client.height - 1), Grey);
}

} // namespace
