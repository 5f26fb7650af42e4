// The header list: sender display names, the Set operations, the ring of a poll with dropped
// messages, the sort of FinishPoll and the resets.
#include "mail/headerlist.h"

#include "app/programstate.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/scanner.h"
#include "sound/wavbase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The two arrays as the start-up allocates them: zero-filled global blocks, locked.
class HeaderListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSettings_ = Settings;
        ResetProgramState();
        for (int i = 0; i < 2; ++i) {
            handles_[i] = GlobalAlloc(GHND, HEADER_CAPACITY * sizeof(HeaderEntry));
            ASSERT_NE(handles_[i], 0);
        }
        HeaderList.shown = static_cast<HeaderEntry*>(GlobalLock(handles_[0]));
        HeaderList.work = static_cast<HeaderEntry*>(GlobalLock(handles_[1]));
        ASSERT_NE(HeaderList.shown, nullptr);
        ASSERT_NE(HeaderList.work, nullptr);
        Settings.SoundOption = SoundBeep;
    }
    void TearDown() override {
        // Forgets a message a test left prepared, so the next test starts a fresh poll.
        ResetMailState();
        HeaderList.shown = nullptr;
        HeaderList.work = nullptr;
        for (HGLOBAL handle : handles_) {
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
        Settings = savedSettings_;
        FreeWAVBase();
    }

    std::vector<int> ShownOrdinals() const {
        std::vector<int> ordinals;
        for (int i = 0; i < HeaderList.count; ++i) ordinals.push_back(HeaderList.shown[i].ordinal);
        return ordinals;
    }

    HGLOBAL handles_[2] = {};
    SETTINGS savedSettings_;
};

std::vector<int> Range(int first, int last) {
    std::vector<int> values;
    for (int i = first; i <= last; ++i) values.push_back(i);
    return values;
}

std::string Name(const char* value) {
    std::string copy = value;
    char name[51];
    std::memset(name, 0xCC, sizeof(name));
    DisplayName(copy.data(), name, 50);
    return name;
}

struct NameCase {
    const char* value;
    const char* expected;
};

TEST(DisplayName, TakesTheNameOutOfEveryForm) {
    const NameCase cases[] = {
        // address (Name)
        {"john@example.org (John Smith)", "John Smith"},
        {"john@example.org (( \t John Smith ) )", "John Smith"},
        {"john@example.org (John Smith", "John Smith"},
        {"(John) john@example.org", "John"},
        {"\"Quoted\" <q@example.org> (Comment)", "Comment"},
        // "Name" <address>
        {"\"John Smith\" <john@example.org>", "John Smith"},
        {"John Smith <john@example.org>", "John Smith"},
        {" \"John Smith\"\t <john@example.org>  ", "John Smith"},
        {"\"\" <john@example.org>", ""},
        {"<john@example.org>", "john@example.org"},
        {"<>", ""},
        {"John<john@example.org>", "John<john@example.org"},
        {"john@example.org>", "john@example.org"},
        // address {Name}
        {"john@example.org {John Smith}", "John Smith"},
        {"{John Smith}", "John Smith"},
        {"john@example.org){John}", "john@example.org"},
        {"john@example.org}", "john@example.org"},
        // anything else, as it stands
        {"john@example.org", "john@example.org"},
        {"<john@example.org", "<john@example.org"},
        {"", ""},
        // decoded after extraction, and cut
        {"=?ISO-8859-1?Q?Andr=E9?= <andre@example.org>", "Andr\xE9"},
        {"a@example.org (=?UTF-8?B?SsO8cmc=?=)", "J\xFCrg"},
        {"<abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz@example.org>",
         "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"},
    };
    for (const auto& c : cases) EXPECT_EQ(Name(c.value), c.expected) << "value: " << c.value;
}

TEST_F(HeaderListTest, NewEntryPreparesTheRingSlot) {
    HeaderList.work[7].soundIndex = 3;
    HeaderEntry* entry = NewEntry(7, 107, 0x12345678);
    EXPECT_EQ(entry, &HeaderList.work[7]);
    EXPECT_EQ(entry->ordinal, 107);
    EXPECT_EQ(entry->sortKey, 0x12345678u);
    EXPECT_STREQ(entry->from, "<no from>");
    EXPECT_STREQ(entry->subject, "<no subject>");
    // The slot's earlier sound belongs to another message: a message without a sender plays none.
    EXPECT_EQ(entry->soundIndex, -2);

    // A message dropped after its sound was chosen leaves no trace: the slot is prepared again.
    entry->soundIndex = 5;
    lstrcpy(entry->from, "dropped");
    entry = NewEntry(7, 107, 0);
    EXPECT_EQ(entry->soundIndex, -2);
    EXPECT_STREQ(entry->from, "<no from>");
}

struct LineCase {
    const char* line;
    const char* expected;
};

TEST_F(HeaderListTest, SetFromAndSetSubjectTurnLinesIntoText) {
    const LineCase senders[] = {
        {"From: \"Ann Lee\" <ann@example.org>\r\n", "Ann Lee"},
        {"From:ann@example.org (Ann)", "Ann"},
        {"From: \t \r\n", ""},
        {"From:", ""},
        {"From:\t=?ISO-8859-1?Q?Ren=E9?= <r@example.org> \n", "Ren\xE9"},
    };
    for (const auto& c : senders) {
        HeaderEntry* entry = NewEntry(0, 0, 0);
        std::string line = c.line;
        SetFrom(entry, line.data(), TRUE);
        EXPECT_STREQ(entry->from, c.expected) << "line: " << c.line;
    }
    const std::string eighty(80, 's');
    const LineCase subjects[] = {
        {"Subject: Hello there  \r\n", "Hello there"},
        {"Subject:\t \tTabs first", "Tabs first"},
        {"Subject:", ""},
        {"Subject: =?ISO-8859-1?Q?Caf=E9?= =?ISO-8859-1?Q?_ouvert?=", "Caf\xE9 ouvert"},
    };
    for (const auto& c : subjects) {
        HeaderEntry* entry = NewEntry(0, 0, 0);
        std::string line = c.line;
        SetSubject(entry, line.data());
        EXPECT_STREQ(entry->subject, c.expected) << "line: " << c.line;
    }
    HeaderEntry* entry = NewEntry(0, 0, 0);
    std::string line = "Subject: " + eighty;
    SetSubject(entry, line.data());
    EXPECT_EQ(std::string(entry->subject), eighty.substr(0, 50));
}

TEST_F(HeaderListTest, TextFromSourcesIsStoredUnchangedOrReplacedByThePlaceholder) {
    HeaderEntry* entry = NewEntry(0, 0, 0);
    SetFromText(entry, nullptr);
    SetSubjectText(entry, nullptr);
    EXPECT_STREQ(entry->from, "<no from>");
    EXPECT_STREQ(entry->subject, "<no subject>");

    const std::string encoded = "  =?ISO-8859-1?Q?x?= " + std::string(60, 'y');
    SetFromText(entry, encoded.c_str());
    SetSubjectText(entry, "");
    EXPECT_EQ(std::string(entry->from), encoded.substr(0, 50));
    EXPECT_STREQ(entry->subject, "");
}

TEST_F(HeaderListTest, SetFromMatchesTheRawValueUnderTheWAVBaseOption) {
    ASSERT_TRUE(AddWAVBaseEntry("ann@example.org", "ann.wav"));
    ASSERT_TRUE(AddWAVBaseEntry("=?iso", "encoded.wav"));
    const int annIndex = MatchSound("ann@example.org");
    const int encodedIndex = MatchSound("=?iso");
    ASSERT_GE(annIndex, 0);
    ASSERT_GE(encodedIndex, 0);

    struct SoundCase {
        const char* line;
        BOOL isNew;
        int expected;
    };
    const SoundCase cases[] = {
        // The address in brackets is matched, though the display name leaves it out.
        {"From: Ann Lee <ANN@example.org>", TRUE, annIndex},
        {"From: Ann Lee <ann@example.org>", FALSE, -2},
        {"From: =?ISO-8859-1?Q?Ren=E9?=", TRUE, encodedIndex},
        {"From: bob@example.org", TRUE, -1},
        {"From: bob@example.org", FALSE, -2},
    };
    Settings.SoundOption = SoundWAVBase;
    for (const auto& c : cases) {
        HeaderEntry* entry = NewEntry(0, 0, 0);
        entry->soundIndex = 99;
        std::string line = c.line;
        SetFrom(entry, line.data(), c.isNew);
        EXPECT_EQ(entry->soundIndex, c.expected) << c.line << " new " << c.isNew;
    }

    // Under another sound option the index is left as it was.
    Settings.SoundOption = SoundCustom;
    HeaderEntry* entry = NewEntry(0, 0, 0);
    entry->soundIndex = 99;
    std::string line = "From: ann@example.org";
    SetFrom(entry, line.data(), TRUE);
    EXPECT_EQ(entry->soundIndex, 99);
}

TEST_F(HeaderListTest, AnEmptyPollStillChangesTheLayout) {
    HeaderList.count = 5;
    HeaderList.total = 5;
    HeaderEntry* previousWork = HeaderList.work;
    HeaderEntry* previousShown = HeaderList.shown;
    FinishPoll(0);
    EXPECT_EQ(HeaderList.count, 0);
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(HeaderList.layoutChanged, 1);
    // The arrays trade roles instead of copying records.
    EXPECT_EQ(HeaderList.shown, previousWork);
    EXPECT_EQ(HeaderList.work, previousShown);
}

// A source in the manner of the disk scanner: ordinals count the kept messages from 0, a dropped
// message gives its ordinal and position back, and FinishPoll gets the last ordinal plus one.
// Answers the subjects it stored for the kept messages, in reading order.
std::vector<std::string> ScanMessages(int messages, const std::set<int>& dropped) {
    std::vector<std::string> kept;
    int ordinal = -1;
    for (int m = 0; m < messages; ++m) {
        ++ordinal;
        HeaderEntry* entry = NewEntry(ordinal % 100, static_cast<int16_t>(ordinal), 0);
        char subject[32];
        std::snprintf(subject, sizeof(subject), "Subject: message %d", m);
        SetSubject(entry, subject);
        if (dropped.count(m) != 0)
            --ordinal;
        else
            kept.push_back(subject + 9);
    }
    FinishPoll(ordinal + 1);
    return kept;
}

TEST_F(HeaderListTest, DroppedMessagesNeverDisplaceKeptOnes) {
    struct DropCase {
        const char* name;
        int messages;
        std::set<int> dropped;
    };
    std::set<int> lastTwenty;
    for (int m = 130; m < 150; ++m) lastTwenty.insert(m);
    std::set<int> scattered = {3, 99, 100, 101, 120, 148, 149};
    const DropCase cases[] = {
        {"none dropped", 150, {}},
        {"the 101st dropped after 100 kept", 101, {100}},
        {"the last dropped", 150, {149}},
        {"the last twenty dropped", 150, lastTwenty},
        {"scattered drops", 150, scattered},
        {"every message dropped", 150,
         [] {
             std::set<int> all;
             for (int m = 0; m < 150; ++m) all.insert(m);
             return all;
         }()},
        {"fewer than 100, the last dropped", 40, {39}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> kept = ScanMessages(c.messages, c.dropped);
        const int total = static_cast<int>(kept.size());
        EXPECT_EQ(HeaderList.total, total) << c.name;
        const int count = total > 100 ? 100 : total;
        ASSERT_EQ(HeaderList.count, count) << c.name;
        EXPECT_EQ(ShownOrdinals(), Range(total - count, total - 1)) << c.name;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(HeaderList.shown[i].subject, kept[total - count + i]) << c.name << " #" << i;
    }
}

TEST_F(HeaderListTest, ANetworkPollThatReadsOnlyTheLastHundredListsThemAll) {
    // 150 messages on the server, the last 100 read: positions count the messages read, the
    // ordinals are the server's numbers, and FinishPoll gets the server's total.
    for (int i = 0; i < 100; ++i) {
        HeaderEntry* entry = NewEntry(i, static_cast<int16_t>(50 + i), 0);
        SetSubjectText(entry, std::to_string(50 + i).c_str());
    }
    FinishPoll(150);
    EXPECT_EQ(HeaderList.total, 150);
    ASSERT_EQ(HeaderList.count, 100);
    EXPECT_EQ(ShownOrdinals(), Range(50, 149));
    EXPECT_STREQ(HeaderList.shown[99].subject, "149");

    // A total beyond 16 bits shows the largest count the field holds.
    for (int i = 0; i < 100; ++i) NewEntry(i, static_cast<int16_t>(i), 0);
    FinishPoll(40000);
    EXPECT_EQ(HeaderList.total, 32767);
    EXPECT_EQ(HeaderList.count, 100);
}

TEST_F(HeaderListTest, FinishPollSortsByKeyThenReadingOrder) {
    // Two files: the newer one read first. Messages of one file keep their reading order.
    const DWORD older = 0x2A210000, newer = 0x2A220000;
    const DWORD keys[] = {newer, newer, older, older, older};
    struct SortCase {
        WORD reverse;
        std::vector<int> expected;
    };
    const SortCase cases[] = {{0, {2, 3, 4, 0, 1}}, {1, {1, 0, 4, 3, 2}}};
    for (const auto& c : cases) {
        Settings.ReverseSort = c.reverse;
        for (int i = 0; i < 5; ++i) NewEntry(i, static_cast<int16_t>(i), keys[i]);
        FinishPoll(5);
        EXPECT_EQ(ShownOrdinals(), c.expected) << "ReverseSort " << c.reverse;
    }

    // Sources without keys list in reading order, or in reverse; the unsigned comparison of keys
    // puts a key with its top bit set last.
    Settings.ReverseSort = 0;
    for (int i = 0; i < 4; ++i) NewEntry(i, static_cast<int16_t>(i), i == 0 ? 0x80000000u : 0);
    FinishPoll(4);
    EXPECT_EQ(ShownOrdinals(), (std::vector<int>{1, 2, 3, 0}));

    // ResortShown re-sorts what is shown under the new setting.
    Settings.ReverseSort = 1;
    HeaderList.layoutChanged = 0;
    ResortShown();
    EXPECT_EQ(ShownOrdinals(), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(HeaderList.layoutChanged, 1);
}

TEST_F(HeaderListTest, ResetsEmptyTheList) {
    for (int i = 0; i < 3; ++i) NewEntry(i, static_cast<int16_t>(i), 0);
    FinishPoll(3);

    HeaderList.layoutChanged = 0;
    ClearShown();
    EXPECT_EQ(HeaderList.count, 0);
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(HeaderList.layoutChanged, 0);

    HeaderList.count = 3;
    HeaderList.total = 3;
    previousCount = 7;
    MailPresent = 1;
    MailStamp = 12345;
    PollCountdown = 17;
    ResetMailState();
    EXPECT_EQ(HeaderList.count, 0);
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(HeaderList.layoutChanged, 1);
    EXPECT_EQ(previousCount, 0);
    EXPECT_EQ(MailPresent, 0);
    EXPECT_EQ(MailStamp, 0u);
    EXPECT_EQ(PollCountdown, 0);
}

} // namespace
