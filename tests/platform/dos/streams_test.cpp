// DOS streams: text and binary reading, positions, push-back, writing, and what cannot be opened.
#include "dos_fixture.h"

#include <dos.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class DosStreams : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        MapC();
    }

    // Every piece _fgets hands out with a buffer of `size`, each with the _ftell after it.
    std::vector<std::pair<std::string, long>> Pieces(std::string_view content, int size,
                                                     const char* mode = "rt") {
        Write("file.txt", content);
        DOSFILE* file = _fsopen("C:\\FILE.TXT", mode, SH_DENYNO);
        EXPECT_NE(file, nullptr);
        std::vector<std::pair<std::string, long>> pieces;
        if (file == nullptr) return pieces;
        std::vector<char> buffer(static_cast<size_t>(size));
        while (_fgets(buffer.data(), size, file) != nullptr)
            pieces.emplace_back(buffer.data(), _ftell(file));
        EXPECT_EQ(_fclose(file), 0);
        return pieces;
    }

    std::string Read(const char* relative) {
        std::ifstream in(root() / relative, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

using Lines = std::vector<std::pair<std::string, long>>;

TEST_F(DosStreams, TextModeLines) {
    EXPECT_EQ(Pieces("ab\r\ncd\r\n", 256), (Lines{{"ab\n", 4}, {"cd\n", 8}}));
    EXPECT_EQ(Pieces("ab\r\ncd\r\n", 256, "r"), (Lines{{"ab\n", 4}, {"cd\n", 8}}));
    EXPECT_EQ(Pieces("a\rb\nc\r\r\n", 256), (Lines{{"a\rb\n", 4}, {"c\r\n", 8}}));
    EXPECT_EQ(Pieces("no final newline", 256), (Lines{{"no final newline", 16}}));
    EXPECT_EQ(Pieces("ends in CR\r", 256), (Lines{{"ends in CR\r", 11}}));
    EXPECT_EQ(Pieces("\n\n", 256), (Lines{{"\n", 1}, {"\n", 2}}));
    EXPECT_EQ(Pieces("", 256), Lines{});
    // Ctrl-Z ends the text, and stays unread.
    EXPECT_EQ(Pieces("ab\r\n\x1A"
                     "cd\r\n",
                     256),
              (Lines{{"ab\n", 4}}));
    EXPECT_EQ(Pieces("ab\x1A"
                     "cd",
                     256),
              (Lines{{"ab", 2}}));
}

TEST_F(DosStreams, BinaryModeKeepsEveryByte) {
    EXPECT_EQ(Pieces("ab\r\n\x1A"
                     "cd\r\n",
                     256, "rb"),
              (Lines{{"ab\r\n", 4},
                     {"\x1A"
                      "cd\r\n",
                      9}}));
}

TEST_F(DosStreams, LongLinesComeOutInPieces) {
    std::string line(600, 'x');
    EXPECT_EQ(Pieces(line + "\r\nnext\r\n", 256), (Lines{{std::string(255, 'x'), 255},
                                                         {std::string(255, 'x'), 510},
                                                         {std::string(90, 'x') + "\n", 602},
                                                         {"next\n", 608}}));
    // A CR LF split by the piece limit is still one line end.
    EXPECT_EQ(Pieces("abc\r\n", 4), (Lines{{"abc", 3}, {"\n", 5}}));
    // Size 1 holds only the terminator and reads nothing.
    Write("one.txt", "abc");
    DOSFILE* file = _fsopen("C:\\ONE.TXT", "rt", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    char buffer[4] = "zzz";
    EXPECT_EQ(_fgets(buffer, 1, file), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(_ftell(file), 0);
    _fclose(file);
}

TEST_F(DosStreams, LinesAcrossTheReadBuffer) {
    // CR LF pairs and lines that straddle the 64 KB buffer, and a file of many buffers.
    std::string content(65535, 'x');
    content += "\r\ny\r\n";
    EXPECT_EQ(Pieces(content, 70000),
              (Lines{{std::string(65535, 'x') + "\n", 65537}, {"y\n", 65540}}));

    std::string big, expected;
    for (int i = 0; i < 60000; ++i) {
        std::string line =
            "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.');
        big += line + "\r\n";
        expected += line + "\n";
    }
    auto pieces = Pieces(big, 256);
    ASSERT_EQ(pieces.size(), 60000u);
    std::string joined;
    for (const auto& p : pieces) joined += p.first;
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(pieces.back().second, static_cast<long>(big.size()));
}

TEST_F(DosStreams, BlockReads) {
    std::string content;
    for (int i = 0; i < 30000; ++i) content += "row " + std::to_string(i) + "\r\n";
    Write("rows.txt", content);
    // Binary: a small read through the stream's buffer, then one larger than it straight from
    // the file, and the rest; the position follows.
    DOSFILE* file = _fsopen("C:\\ROWS.TXT", "rb", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    std::string read(content.size() + 10, '\0');
    EXPECT_EQ(_fread(read.data(), 1, 10, file), 10u);
    EXPECT_EQ(_ftell(file), 10);
    EXPECT_EQ(_fread(read.data() + 10, 1, 200000, file), 200000u);
    EXPECT_EQ(_ftell(file), 200010);
    size_t rest = content.size() - 200010;
    EXPECT_EQ(_fread(read.data() + 200010, 1, rest + 10, file), rest);
    EXPECT_EQ(read.substr(0, content.size()), content);
    EXPECT_EQ(_fread(read.data(), 1, 1, file), 0u) << "at the end";
    _fclose(file);
    // Text mode translates CR LF and stops at a Ctrl-Z; whole items only.
    Write("text.txt", "ab\r\ncd\x1A"
                      "ef");
    file = _fsopen("C:\\TEXT.TXT", "rt", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    char items[8] = {};
    EXPECT_EQ(_fread(items, 2, 4, file), 2u);
    EXPECT_EQ(std::string(items, 5), "ab\ncd");
    _fclose(file);
}

TEST_F(DosStreams, PushBack) {
    Write("mail.txt", "From: a\r\n\tb\r\n\r\nX");
    DOSFILE* file = _fsopen("C:\\MAIL.TXT", "rt", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    char line[256];
    ASSERT_NE(_fgets(line, sizeof line, file), nullptr);
    EXPECT_EQ(_ftell(file), 9);
    EXPECT_EQ(_fgetc(file), '\t');
    EXPECT_EQ(_ftell(file), 10);
    EXPECT_EQ(_ungetc('\t', file), '\t');
    EXPECT_EQ(_ftell(file), 9);
    EXPECT_EQ(_ungetc('Q', file), DOS_EOF); // one level only
    ASSERT_NE(_fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "\tb\n");
    EXPECT_EQ(_ftell(file), 13);
    // A line end read from CR LF goes back to where the CR began.
    EXPECT_EQ(_fgetc(file), '\n');
    EXPECT_EQ(_ftell(file), 15);
    EXPECT_EQ(_ungetc('\n', file), '\n');
    EXPECT_EQ(_ftell(file), 13);
    EXPECT_EQ(_fgetc(file), '\n');
    EXPECT_EQ(_fgetc(file), 'X');
    EXPECT_EQ(_fgetc(file), DOS_EOF);
    EXPECT_EQ(_ungetc(DOS_EOF, file), DOS_EOF);
    // After the end a pushed character is read once more, then the end again.
    EXPECT_EQ(_ungetc('X', file), 'X');
    EXPECT_EQ(_ftell(file), 15);
    EXPECT_EQ(_fgets(line, sizeof line, file), line);
    EXPECT_STREQ(line, "X");
    EXPECT_EQ(_fgets(line, sizeof line, file), nullptr);
    EXPECT_EQ(_fclose(file), 0);

    Write("bin.txt", "ab");
    file = _fsopen("C:\\BIN.TXT", "rb", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(_ungetc('z', file), 'z'); // before anything was read
    EXPECT_EQ(_ftell(file), 0);
    EXPECT_EQ(_fgetc(file), 'z');
    EXPECT_EQ(_fgetc(file), 'a');
    EXPECT_EQ(_ftell(file), 1);
    _fclose(file);
}

TEST_F(DosStreams, Writing) {
    DOSFILE* file = _fsopen("C:\\NewFile.txt", "wt", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(_fputs("a\nb\n", file), 0);
    EXPECT_EQ(_ftell(file), 6);
    EXPECT_EQ(_fgetc(file), DOS_EOF); // not open for reading
    EXPECT_EQ(_fclose(file), 0);
    EXPECT_EQ(Read("NewFile.txt"), "a\r\nb\r\n"); // the name keeps the case given

    file = _fsopen("C:\\NEWFILE.TXT", "a", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(_ftell(file), 6);
    EXPECT_EQ(_fputs("c\n", file), 0);
    EXPECT_EQ(_fclose(file), 0);
    EXPECT_EQ(Read("NewFile.txt"), "a\r\nb\r\nc\r\n");

    file = _fsopen("C:\\newfile.txt", "wb", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    char line[8];
    EXPECT_EQ(_fgets(line, sizeof line, file), nullptr); // not open for reading
    std::string big(200000, 'q');
    big += '\n';
    EXPECT_EQ(_fputs(big.c_str(), file), 0);
    EXPECT_EQ(_fclose(file), 0);
    EXPECT_EQ(Read("NewFile.txt"), big);
}

TEST_F(DosStreams, WhatCannotBeOpened) {
    MakeFolder("folder");
    Write("there.txt", "x");
    EXPECT_EQ(_fsopen("C:\\FOLDER", "r", SH_DENYNO), nullptr);
    EXPECT_EQ(_fsopen("C:\\FOLDER", "w", SH_DENYNO), nullptr);
    EXPECT_EQ(_fsopen("C:\\MISSING.TXT", "rt", SH_DENYNO), nullptr);
    EXPECT_EQ(_fsopen("C:\\NOFOLDER\\NEW.TXT", "w", SH_DENYNO), nullptr);
    for (const char* mode : {"r+", "rw", "x", "", "rtb", "wx"})
        EXPECT_EQ(_fsopen("C:\\THERE.TXT", mode, SH_DENYNO), nullptr) << mode;
    EXPECT_EQ(_fsopen("C:\\THERE.TXT", "r", 0x77), nullptr);
    for (int share : {SH_COMPAT, SH_DENYRW, SH_DENYWR, SH_DENYRD, SH_DENYNO}) {
        DOSFILE* file = _fsopen("C:\\THERE.TXT", "r", share);
        EXPECT_NE(file, nullptr) << share;
        _fclose(file);
    }
    ASSERT_EQ(mkfifo((root() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(_fsopen("C:\\PIPE", "r", SH_DENYNO), nullptr); // answers at once, does not wait
    EXPECT_EQ(_fclose(nullptr), DOS_EOF);
    DOSFILE* file = _fsopen("C:\\THERE.TXT", "r", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(_fclose(file), 0);
    EXPECT_EQ(_fclose(file), DOS_EOF); // a second close is refused, not a crash
}

} // namespace
