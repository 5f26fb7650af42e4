// Kept folder tables and remembered resolutions: what the DOS calls answer after a folder changes
// between two calls, and that a folder left alone is not read again.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace win16::dos;
namespace fs = std::filesystem;

namespace {

// Long enough for the host to give a later change a later stamp: a clock tick is at most 10 ms.
constexpr auto kShortSettle = std::chrono::milliseconds(30);

class FolderTables : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        Write("BOX/Inbox.mbx", "1");
        Write("BOX/long-name-file.txt", "22");
        Write("BOX/a.txt", "333");
        Write("BOX/mutt", "#!/bin/sh\n");
        Write("BOX/Sub/x.txt", "old");
        MapC();
        SetFolderSettleTime(kShortSettle);
    }
    void TearDown() override {
        SetFolderWatching(true);
        SetFolderSettleTime(std::chrono::seconds(2));
        DosTest::TearDown();
    }

    // Waits until the folders' last changes lie further back than the settle time, so that
    // their tables are kept.
    void Settle() {
        auto newest = std::chrono::system_clock::time_point{};
        for (const char* folder : {"", "BOX", "BOX/Sub", "BIG"}) {
            struct stat status {};
            if (::stat((root() / folder).c_str(), &status) != 0) continue;
            for (const auto& t : {status.st_ctim, status.st_mtim})
                newest = std::max(newest, std::chrono::system_clock::time_point{
                                              std::chrono::seconds(t.tv_sec) +
                                              std::chrono::nanoseconds(t.tv_nsec)});
        }
        std::this_thread::sleep_until(newest + 2 * kShortSettle);
    }

    // The short names of a search of C:\BOX, with their sizes ("A.TXT=3").
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        find_t found;
        for (unsigned rc = _dos_findfirst("C:\\BOX\\*.*", _A_NORMAL | _A_SUBDIR, &found); rc == 0;
             rc = _dos_findnext(&found))
            names.push_back(std::string(found.name) + "=" + std::to_string(found.size));
        return names;
    }

    // The host path (below C:'s folder) that each DOS name reaches, "-" for none.
    std::vector<std::string> Lookups(const std::vector<std::string>& dosNames, Lookup mode) {
        std::vector<std::string> hosts;
        for (const auto& name : dosNames) {
            auto host = DosToHost(name, mode);
            hosts.push_back(host ? fs::relative(*host, root()).string() : "-");
        }
        return hosts;
    }

    // What all the calls answer: the listing, the lookups of existing entries, those of entries
    // to create, and whether a file opens by its DOS name.
    std::string Answers(const std::vector<std::string>& dosNames) {
        std::string out;
        for (const auto& name : Listing()) out += name + " ";
        out += "|";
        for (const auto& host : Lookups(dosNames, Lookup::Existing)) out += " " + host;
        out += " |";
        for (const auto& host : Lookups(dosNames, Lookup::Creatable)) out += " " + host;
        out += " |";
        for (const auto& name : dosNames) {
            DOSFILE* file = _fsopen(name.c_str(), "rb", SH_DENYNO);
            out += file != nullptr ? " open" : " -";
            if (file != nullptr) _fclose(file);
        }
        return out;
    }
};

TEST_F(FolderTables, ChangesBetweenTwoCallsAreSeen) {
    const std::string longAlias = "C:\\BOX\\" + ShortAlias("long-name-file.txt");
    const std::string renamedAlias = "C:\\BOX\\" + ShortAlias("long-name-gone.txt");
    const std::vector<std::string> names = {"C:\\BOX\\INBOX.MBX",  "C:\\box\\inbox.mbx",
                                            "C:\\BOX\\NEW.TXT",    "C:\\BOX\\SUB\\..\\A.TXT",
                                            "C:\\BOX\\SUB\\X.TXT", longAlias,
                                            renamedAlias,          "C:\\BOX\\MUTT.EXE",
                                            "C:\\box\\Inbox.mbx"};
    struct Case {
        const char* what;
        std::function<void(const fs::path& box)> change;
    } cases[] = {
        {"a file created", [](const fs::path& box) { std::ofstream(box / "new.txt") << "4444"; }},
        {"a file deleted", [](const fs::path& box) { fs::remove(box / "Inbox.mbx"); }},
        {"a file renamed",
         [](const fs::path& box) { fs::rename(box / "Inbox.mbx", box / "x.mbx"); }},
        {"a case variant created",
         [](const fs::path& box) { std::ofstream(box / "INBOX.MBX") << "55555"; }},
        {"a long name renamed",
         [](const fs::path& box) {
             fs::rename(box / "long-name-file.txt", box / "long-name-gone.txt");
         }},
        {"a folder replaced by another of another case",
         [](const fs::path& box) {
             fs::rename(box / "Sub", box / "Old");
             fs::create_directory(box / "SUB");
             std::ofstream(box / "SUB" / "X.TXT") << "new!";
         }},
        {"a file grown", [](const fs::path& box) { std::ofstream(box / "a.txt") << "333333"; }},
        {"an execute bit set",
         [](const fs::path& box) {
             fs::permissions(box / "mutt", fs::perms::owner_exec, fs::perm_options::add);
         }},
    };
    // Watched, as a local folder is, and under the stamp rule, as on a network share.
    for (bool watching : {true, false}) {
        SCOPED_TRACE(watching ? "watched" : "stamp rule");
        SetFolderWatching(watching);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts from the same folder.
            fs::path box = root() / "BOX";
            fs::remove_all(box);
            fs::remove_all(root() / "fresh");
            Write("fresh/Inbox.mbx", "1");
            Write("fresh/long-name-file.txt", "22");
            Write("fresh/a.txt", "333");
            Write("fresh/mutt", "#!/bin/sh\n");
            Write("fresh/Sub/x.txt", "old");
            fs::rename(root() / "fresh", box);
            Settle();

            std::string before = Answers(names);
            EXPECT_EQ(WatchedFolders() > 0, watching);
            uint64_t reads = FolderReads();
            EXPECT_EQ(Answers(names), before);
            EXPECT_EQ(FolderReads(), reads) << "a folder left alone is read again";

            c.change(box);
            std::string after = Answers(names);
            // The same answers as a process that never saw the folder before.
            ForgetAllFolders();
            EXPECT_EQ(after, Answers(names));
            EXPECT_NE(after, before);
        }
    }
}

// Before and after, spelt out for the changes whose answers matter most.
TEST_F(FolderTables, AnswersAfterTheChange) {
    Settle();
    const std::vector<std::string> names = {"C:\\BOX\\INBOX.MBX", "C:\\box\\inbox.mbx",
                                            "C:\\BOX\\NEW.TXT"};
    EXPECT_EQ(Lookups(names, Lookup::Existing),
              (std::vector<std::string>{"BOX/Inbox.mbx", "BOX/Inbox.mbx", "-"}));
    EXPECT_EQ(Lookups(names, Lookup::Creatable),
              (std::vector<std::string>{"BOX/Inbox.mbx", "BOX/Inbox.mbx", "BOX/NEW.TXT"}));

    // A case variant that sorts first, and a file whose name a DOS program types differently.
    Write("BOX/INBOX.MBX", "x");
    Write("BOX/new.txt", "x");
    EXPECT_EQ(Lookups(names, Lookup::Existing),
              (std::vector<std::string>{"BOX/INBOX.MBX", "BOX/INBOX.MBX", "BOX/new.txt"}));
    EXPECT_EQ(Lookups(names, Lookup::Creatable),
              (std::vector<std::string>{"BOX/INBOX.MBX", "BOX/INBOX.MBX", "BOX/new.txt"}));

    Settle();
    fs::remove(root() / "BOX" / "INBOX.MBX");
    fs::remove(root() / "BOX" / "new.txt");
    EXPECT_EQ(Lookups(names, Lookup::Creatable),
              (std::vector<std::string>{"BOX/Inbox.mbx", "BOX/Inbox.mbx", "BOX/NEW.TXT"}));
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"INBOX.MBX=1", "SUB=0", "A.TXT=3",
                                        ShortAlias("long-name-file.txt") + "=2", "MUTT=10"}));
}

// A folder large enough that its statuses are asked for in parts: every entry is reported once,
// with its own size, and a change between two searches shows in the next.
TEST_F(FolderTables, ALargeFolderIsSearchedWhole) {
    constexpr int kFiles = 3001;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "F%04d.TXT", i);
        return std::string(text);
    };
    for (int i = 0; i < kFiles; ++i) Write("BIG/" + name(i), std::string(i % 7, 'x'));
    auto search = [] {
        std::map<std::string, uint32_t> sizes;
        find_t found;
        for (unsigned rc = _dos_findfirst("C:\\BIG\\F*.TXT", _A_NORMAL, &found); rc == 0;
             rc = _dos_findnext(&found))
            EXPECT_TRUE(sizes.emplace(found.name, found.size).second) << found.name;
        return sizes;
    };
    std::map<std::string, uint32_t> expected;
    for (int i = 0; i < kFiles; ++i) expected[name(i)] = i % 7;
    EXPECT_EQ(search(), expected);

    Settle();
    search();
    for (int i : {0, 1500, kFiles - 1}) {
        fs::remove(root() / "BIG" / name(i));
        expected.erase(name(i));
    }
    Write("BIG/" + name(2000), "grown to twenty bytes");
    expected[name(2000)] = 21;
    EXPECT_EQ(search(), expected);
}

// A folder that changed within the settle time may share its stamp with a change still to come,
// so it is read again on every use until it has been quiet for that long.
TEST_F(FolderTables, AFolderChangedJustNowIsReadEachTime) {
    SetFolderWatching(false);
    SetFolderSettleTime(std::chrono::seconds(2));
    Write("BOX/b.txt", "1");
    uint64_t reads = FolderReads();
    Listing();
    Listing();
    EXPECT_EQ(FolderReads(), reads + 2);

    using std::chrono::system_clock;
    FolderStamp stamp{1, 2, 10'000'000'000, 9'000'000'000};
    auto at = [](int64_t ns) { return system_clock::time_point{std::chrono::nanoseconds(ns)}; };
    EXPECT_FALSE(StampSettled(stamp, at(10'500'000'000), std::chrono::seconds(2)));
    EXPECT_FALSE(StampSettled(stamp, at(9'000'000'000), std::chrono::seconds(2))); // the future
    EXPECT_TRUE(StampSettled(stamp, at(12'000'000'000), std::chrono::seconds(2)));
    stamp.modified = 11'000'000'000; // either time counts
    EXPECT_FALSE(StampSettled(stamp, at(12'000'000'000), std::chrono::seconds(2)));
}

} // namespace
