// The program left running for weeks: the tick count wraps to 0 after 2^32 ms (49.7 days), and
// the poll timer, the script's wait and the mail it finds go on as before the wrap.
#include <gtest/gtest.h>

#include "app/program_run.h"
#include "support/test_support.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using testing_support::EventsOf;
using testing_support::JsonField;
using testing_support::TempDir;

namespace {

constexpr uint64_t kSecond = 1000;
constexpr uint64_t kHour = 3600 * kSecond;
constexpr uint64_t kDay = 24 * kHour;
constexpr uint64_t kWrap = uint64_t{1} << 32;

std::string Message(const std::string& sender, const std::string& subject) {
    std::string m = "From " + sender + "@example.org Mon Dec 14 09:00:00 2026\n" +
                    "From: " + sender + " <" + sender + "@example.org>\n" + "Subject: " + subject +
                    "\n\n";
    return m + std::string(150, 'x') + "\n\n"; // more than the 120 bytes that count as new mail
}

std::vector<long> ReadNumbers(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<long> numbers;
    for (long n; in >> n;) numbers.push_back(n);
    return numbers;
}

TEST(TickWrap, SixtyDaysOfHourlyPollsFindMailBeforeAndAfterTheWrap) {
    TempDir dir;
    auto inbox = dir.Write("INBOX", Message("alice", "Day zero"));
    dir.Write("POSTLET.INI", "[Postlet]\r\nMailFile=C:\\INBOX\r\nPollInterval=3600\r\n");
    auto dump = dir.path() / "after.json";
    auto rss = dir.path() / "rss.txt";
    auto script = testing_support::WriteScript(
        dir, {"wait " + std::to_string(56 * kDay / kSecond), "dump " + dump.string(),
              "wait " + std::to_string(4 * kDay / kSecond), "close"});
    // New mail half an hour before the polls of day 30 and of day 55, the second after the wrap;
    // the resident size on day 2 and on day 59.
    const uint64_t before = 30 * kDay + kHour / 2, after = 55 * kDay + kHour / 2;
    ASSERT_GT(after, kWrap);
    auto run = program_run::RunProgram(
        {}, {{"POSTLET_DRIVES", "C=" + dir.path().string()}, {"POSTLET_SCRIPT", script.string()}},
        dir.path(),
        {program_run::Rss(2 * kDay, rss),
         program_run::Append(before, inbox, Message("bob", "Day 30")),
         program_run::Append(after, inbox, Message("carol", "Day 55")),
         program_run::Rss(59 * kDay, rss)},
        // Five million timer ticks: well within this in a plain build, slower with sanitizers.
        280);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::vector<uint64_t> beeps;
    for (const auto& line : EventsOf(run, "sound"))
        beeps.push_back(std::stoull(JsonField(line, "t")));
    EXPECT_EQ(beeps, (std::vector<uint64_t>{0, before + kHour / 2, after + kHour / 2}));
    auto exits = EventsOf(run, "exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(std::stoull(JsonField(exits[0], "t")), 60 * kDay)
        << "the script's wait crossed the wrap";

    std::ifstream in(dump);
    std::string state;
    std::getline(in, state);
    EXPECT_EQ(JsonField(state, "count"), "3");
    EXPECT_NE(state.find("\"subject\":\"Day 55\""), std::string::npos) << state;

    // Eight weeks of polling keep nothing: the size on day 59 is that of day 2, give or take
    // what the allocator holds on to.
    auto sizes = ReadNumbers(rss);
    ASSERT_EQ(sizes.size(), 2u);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in quarantine, so the size grows without a leak; its
    // leak checker watches for leaks in that build instead.
    GTEST_SKIP() << "resident size under AddressSanitizer";
#endif
    EXPECT_LE(sizes[1], sizes[0] + 256) << "kB";
}

} // namespace
