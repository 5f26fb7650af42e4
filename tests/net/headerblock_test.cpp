// The header block parser: dates of "Received:" lines, line reading and joining, the choice of
// header lines and the read mark, and the growth of the header block.
#include "net/headerblock.h"

#include "net_fixture.h"

#include <cstring>
#include <string>

namespace {

// One row of the date table. The six numbers are compared only when parsed is TRUE, so the zeros
// in the FALSE rows are fillers and not expected output.
struct DateCase {
    const char* line;
    BOOL parsed;
    int year, month, day, hour, minute, second;
};

// The rows pin the year rule: 05 gives 2005, 70 gives 1970 and 96 gives 1996, while three-digit
// 100 stays 100. Missing seconds give 0, but a date needs a ";" before it, a known month in any
// letter case, a year, and both hour and minute.
const DateCase DateCases[] = {
    {"Received: from a by b; Tue, 4 Jun 1996 10:22:05 +0200", TRUE, 1996, 6, 4, 10, 22, 5},
    {"Received: from a; 4 jun 96 10:22", TRUE, 1996, 6, 4, 10, 22, 0},
    {"Received: x;4 JUN 05 23:59:58 (comment)", TRUE, 2005, 6, 4, 23, 59, 58},
    {"Received: x; 31 Dec 2069 1:2:3", TRUE, 2069, 12, 31, 1, 2, 3},
    {"Received: x; 1 Jan 70 0:0", TRUE, 1970, 1, 1, 0, 0, 0},
    {"Received: x; 1 Jan 100 0:0", TRUE, 100, 1, 1, 0, 0, 0},
    {"Received: from a by b id 12 Tue, 4 Jun 1996 10:22:05", FALSE, 0, 0, 0, 0, 0, 0},
    {"Received: from a; 4 Jux 1996 10:22:05", FALSE, 0, 0, 0, 0, 0, 0},
    {"Received: from a; Tue", FALSE, 0, 0, 0, 0, 0, 0},
    {"Received: from a; 4 Jun", FALSE, 0, 0, 0, 0, 0, 0},
    {"Received: from a; 4 Jun 1996", FALSE, 0, 0, 0, 0, 0, 0},
    {"Received: from a; 4 Jun 1996 10", FALSE, 0, 0, 0, 0, 0, 0},
    {"Received: from a; 4 J", FALSE, 0, 0, 0, 0, 0, 0},
    // A day written with many digits is kept in 8 bits (10^21 is a multiple of 256); nothing
    // overflows.
    {"Received: ; 1000000000000000000004 Jun 1996 10:22", TRUE, 1996, 6, 4, 10, 22, 0},
};

TEST(ReceivedDate, TableOfLines) {
    for (const DateCase& c : DateCases) {
        SCOPED_TRACE(c.line);
        // The output starts with odd non-zero values, so a field the parser forgets to set is
        // caught: "10:22" without seconds must give second 0, not the leftover 7.
        MailDateTime when = {{77, 7, 7}, {7, 7, 7}};
        ASSERT_EQ(ParseReceivedDate(c.line, &when), c.parsed);
        if (!c.parsed) continue;
        EXPECT_EQ(when.date.year, c.year);
        EXPECT_EQ(when.date.month, c.month);
        EXPECT_EQ(when.date.day, c.day);
        EXPECT_EQ(when.time.hour, c.hour);
        EXPECT_EQ(when.time.minute, c.minute);
        EXPECT_EQ(when.time.second, c.second);
    }
}

TEST(MailDateCompare, DateBeforeTime) {
    MailDateTime zero = {};
    MailDateTime a = {{1996, 6, 4}, {10, 22, 5}};
    // One day later but at midnight, so b has the later date and the earlier time. The combined
    // comparison must let the date decide, while the time-only comparison ranks a above b.
    MailDateTime b = {{1996, 6, 5}, {0, 0, 0}};
    EXPECT_EQ(CompareMailDateTime(&a, &zero), 1);
    EXPECT_EQ(CompareMailDateTime(&a, &b), -1);
    EXPECT_EQ(CompareMailDateTime(&b, &a), 1);
    EXPECT_EQ(CompareMailDateTime(&a, &a), 0);
    EXPECT_EQ(CompareMailDate(&a.date, &b.date), -1);
    EXPECT_EQ(CompareMailTime(&a.time, &b.time), 1);
    MailDateTime c = a;
    c.time.second = 6;
    EXPECT_EQ(CompareMailTime(&c.time, &a.time), 1);
    c.date.month = 5;
    EXPECT_EQ(CompareMailDate(&c.date, &a.date), -1);
}

TEST(HeaderLines, CopyCutsAt255AndSkipsLineEnds) {
    std::string block = std::string(300, 'x') + "\r\n\r\nnext\n";
    // The spare bytes and the 0xCC fill reveal a write past the terminator: 255 characters plus
    // the zero end at index 255, and index 256 must keep its fill.
    char line[HEADER_LINE_SIZE + 8];
    std::memset(line, 0xCC, sizeof line);
    DWORD position = 0;
    EXPECT_EQ(CopyHeaderLine(line, block.data(), block.size(), &position), 255);
    EXPECT_EQ(line[255], 0);
    EXPECT_EQ(static_cast<unsigned char>(line[256]), 0xCC);
    EXPECT_EQ(position, 255u);
    // The cut left the position inside the run of 300, so this call returns the remaining 45. The
    // following call returns "next" directly, because the line ends and the blank line between
    // them are skipped.
    EXPECT_EQ(CopyHeaderLine(line, block.data(), block.size(), &position), 45);
    EXPECT_EQ(CopyHeaderLine(line, block.data(), block.size(), &position), 4);
    EXPECT_STREQ(line, "next");
    EXPECT_EQ(position, block.size());
}

TEST(HeaderLines, JoinsContinuationsWithinTheLimit) {
    std::string block = "Subject: a\r\n \t b\r\n\tc\r\nFrom: x\r\n";
    char line[HEADER_LINE_SIZE];
    DWORD position = 0;
    int used = CopyHeaderLine(line, block.data(), block.size(), &position);
    // Each continuation's leading blanks shrink to one space: "Subject: a" has 10 characters, and
    // " b" and " c" bring it to 14. The position must stop at the "From:" line, which the next
    // copy reads.
    used = JoinContinuationLines(line, used, block.data(), block.size(), &position);
    EXPECT_STREQ(line, "Subject: a b c");
    EXPECT_EQ(used, 14);
    CopyHeaderLine(line, block.data(), block.size(), &position);
    EXPECT_STREQ(line, "From: x");

    // The first line is 9 + 240 = 249 characters, which leaves room for 6 more: the joining space
    // and five of the forty b's. The position stays short of the block's end.
    std::string longBlock = "Subject: " + std::string(240, 'a') + "\r\n " + std::string(40, 'b');
    position = 0;
    used = CopyHeaderLine(line, longBlock.data(), longBlock.size(), &position);
    used = JoinContinuationLines(line, used, longBlock.data(), longBlock.size(), &position);
    EXPECT_EQ(used, 255);
    EXPECT_EQ(std::strlen(line), 255u);
    EXPECT_LT(position, longBlock.size());
}

class HeaderBlockParse : public NetBuffersTest {
  protected:
    BOOL Parse(const std::string& text, const MailDateTime& seen, MailDateTime* now) {
        // A fresh entry for each call keeps the sender, subject and sound index of an earlier
        // parse out of the next check; entry_ points at the latest one.
        entry_ = NewEntry(0, 1, 0);
        return ParseHeaderBytes(entry_, text.data(), text.size(), &seen, now);
    }
    HeaderEntry* entry_ = nullptr;
};

TEST_F(HeaderBlockParse, FillsSenderSubjectAndNewestDate) {
    MailDateTime seen = {};
    MailDateTime now = {};
    // The first "Received:" date sits on a continuation line, so joining must come before date
    // parsing. The later 2020 date in the second "Received:" line must not win, "FROM:" does not
    // match, and the first subject is kept over the second.
    std::string header = "+OK 120 octets\r\n"
                         "Received: from relay\r\n"
                         "\tby host; Tue, 4 Jun 1996 10:22:05 +0200\r\n"
                         "Received: from older; 1 Jan 2020 00:00:00\r\n"
                         "FROM: ignored\r\n"
                         "From: \"Ann Smith\" <ann@example.org>\r\n"
                         "Subject: Hello\r\n"
                         " world\r\n"
                         "Subject: second\r\n"
                         "\r\n.\r\n";
    EXPECT_TRUE(Parse(header, seen, &now));
    EXPECT_STREQ(entry_->from, "Ann Smith");
    EXPECT_STREQ(entry_->subject, "Hello world");
    EXPECT_EQ(now.date.year, 1996);
    EXPECT_EQ(now.date.day, 4);
    EXPECT_EQ(now.time.second, 5);
}

TEST_F(HeaderBlockParse, NewOnlyWhenLaterThanSeen) {
    Settings.SoundOption = SoundWAVBase;
    const std::string header = "Received: x; 4 Jun 1996 10:22:05\r\nFrom: a@b\r\nSubject: s\r\n";
    // Exactly the date in the header, so the comparison gives 0 and the message does not count as
    // new. Lowering the second to 4 below makes the same header new.
    MailDateTime seen = {{1996, 6, 4}, {10, 22, 5}};
    MailDateTime now = seen;
    Parse(header, seen, &now);
    EXPECT_EQ(entry_->soundIndex, -2) << "an equal date is not new";

    seen.time.second = 4;
    now = {{1997, 1, 1}, {0, 0, 0}};
    Parse(header, seen, &now);
    EXPECT_EQ(entry_->soundIndex, -1) << "new, no WAVBase entry matches";
    EXPECT_EQ(now.date.year, 1997) << "newestNow only moves forward";

    // A sender line before the first "Received:" line is not new yet.
    Parse("From: a@b\r\nReceived: x; 4 Jun 1999 10:22:05\r\n", seen, &now);
    EXPECT_EQ(entry_->soundIndex, -2);
    EXPECT_EQ(now.date.year, 1999);

    // Without ";" the date is not parsed: not new.
    Parse("Received: from x 4 Jun 2001 10:22:05\r\nFrom: a@b\r\n", seen, &now);
    EXPECT_EQ(entry_->soundIndex, -2);
}

TEST_F(HeaderBlockParse, ReadMarkUnderTheUnreadFilter) {
    const MailDateTime seen = {};
    MailDateTime now = {};
    const std::string read = "Status: RO\r\nFrom: a\r\nSubject: s\r\n";
    const std::string unread = "Status: O\r\nFrom: a\r\nSubject: s\r\n";
    EXPECT_TRUE(Parse(read, seen, &now)) << "the filter is off";
    // The same bytes now give the opposite result, as the parser reads this setting on each call.
    // An R in the status rejects the message, while "O" alone keeps it.
    Settings.UnreadOnly = 1;
    EXPECT_FALSE(Parse(read, seen, &now));
    EXPECT_TRUE(Parse(unread, seen, &now));
    EXPECT_STREQ(entry_->subject, "s");
    EXPECT_TRUE(Parse("From: a\r\nSubject: s\r\nStatus: r\r\n", seen, &now));
}

TEST_F(HeaderBlockParse, PlaceholdersAndLongLines) {
    const MailDateTime seen = {};
    MailDateTime now = {};
    EXPECT_TRUE(Parse("X-Other: 1\r\n\r\n", seen, &now));
    EXPECT_STREQ(entry_->from, "<no from>");
    EXPECT_STREQ(entry_->subject, "<no subject>");
    EXPECT_TRUE(Parse("", seen, &now));
    EXPECT_STREQ(entry_->from, "<no from>");
    // The rest of a 300-character subject is a line of its own and is ignored.
    std::string subject = "Subject: " + std::string(291, 's') + "\r\nFrom: f\r\n";
    EXPECT_TRUE(Parse(subject, seen, &now));
    // Two cuts apply: the line is cut at 255 characters, and the entry then keeps only 50
    // characters of the subject.
    EXPECT_EQ(std::string(entry_->subject), std::string(50, 's'));
    EXPECT_STREQ(entry_->from, "f");
}

TEST_F(NetBuffersTest, HeaderBlockGrowsByDoublingAndReturnsToTheInitialBlock) {
    std::string read(4096, 'h');
    ResetHeaderBlock();
    EXPECT_EQ(HeaderBlock.start, InitialHeaderBlock);
    AppendHeaderBytes(read.data(), 4096);
    EXPECT_EQ(HeaderBlock.capacity, 4096u);
    // The first 4096 bytes filled the initial block exactly without growth; this append needs
    // 8192. The next adds 1808 for a total of 10000, which forces 16384.
    AppendHeaderBytes(read.data(), 4096);
    EXPECT_EQ(HeaderBlock.capacity, 8192u);
    read.assign(10000 - 8192, 't');
    AppendHeaderBytes(read.data(), read.size());
    EXPECT_EQ(HeaderBlock.capacity, 16384u);
    ASSERT_EQ(HeaderBlock.length, 10000u);
    EXPECT_EQ(HeaderBlock.start[0], 'h');
    // Bytes on both sides of the 8192 boundary show that growing kept the earlier contents and
    // appended the new ones right after them.
    EXPECT_EQ(HeaderBlock.start[8191], 'h');
    EXPECT_EQ(HeaderBlock.start[8192], 't');
    ReleaseHeaderBlock();
    EXPECT_EQ(HeaderBlock.start, InitialHeaderBlock);
    EXPECT_EQ(HeaderBlock.capacity, 4096u);
    EXPECT_EQ(HeaderBlock.length, 0u);
}

TEST_F(NetBuffersTest, HeaderBlockStopsAt64K) {
    std::string read(4096, 'r');
    ResetHeaderBlock();
    // Twenty reads offer 81920 bytes, more than the limit. The excess is dropped, and length and
    // capacity both end at the limit.
    for (int i = 0; i < 20; ++i) AppendHeaderBytes(read.data(), read.size());
    EXPECT_EQ(HeaderBlock.capacity, HEADER_BLOCK_LIMIT);
    EXPECT_EQ(HeaderBlock.length, HEADER_BLOCK_LIMIT);
    // HeaderBlock is shared between tests, so the grown block is given back here.
    ReleaseHeaderBlock();
}

} // namespace
