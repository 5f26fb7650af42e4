// The directory search: wildcard and name searches, attribute filtering, order, reported data and
// the search state that DOS programs may abandon.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using namespace win16::dos;

namespace {

// Runs _dos_findfirst and _dos_findnext over one small folder and checks which entries match, in
// what order, with what data and with which error a search ends. The find_t block ties a find-next
// to its search, so the same block has to be passed back each time. Names drives a whole search
// that way, while Alias supplies the short names that the expectations cannot spell out. Searches
// also share a limited store, where enough new ones push out an old one.
class DosSearch : public DosTest {
  protected:
    void SetUp() override {
        // The base goes first: it saves the current directory, which MapC then changes.
        DosTest::SetUp();
        Write("a.txt", "12345");
        Write("B.TXT", "1");
        Write("NOEXT", "");
        Write("postlet-demo.mbox", "From x\n");
        Write(".hidden", "");
        MakeFolder("sub");
        MakeFolder(".hdir");
        // A pipe is neither a plain file nor a folder; it is listed only when a search asks for
        // _A_SYSTEM.
        ASSERT_EQ(mkfifo((root() / "pipe").c_str(), 0600), 0);
        MapC();
    }

    // Every name a search reports, in order; the error that ended it in `end`.
    std::vector<std::string> Names(const std::string& path, unsigned attrib,
                                   unsigned* end = nullptr) {
        std::vector<std::string> names;
        find_t found;
        // Filled with junk, since a DOS program need not clear its block: a first search must not
        // depend on what it held before.
        std::memset(&found, 0xCC, sizeof found);
        unsigned error = _dos_findfirst(path.c_str(), attrib, &found);
        while (error == 0) {
            names.emplace_back(found.name);
            error = _dos_findnext(&found);
        }
        // If the first call already fails, the list is empty and this is that call's error.
        if (end != nullptr) *end = error;
        return names;
    }

    // Goes by the exact host name. "?" stands for an entry that is not listed and can equal no
    // reported name, so the comparison fails visibly.
    std::string Alias(const std::string& host) {
        for (const auto& e : ListFolder(root()))
            if (e.hostName == host) return e.shortName;
        return "?";
    }
};

TEST_F(DosSearch, AttributesDecideWhatMatches) {
    const std::string demo = Alias("postlet-demo.mbox"), hidden = Alias(".hidden"),
                      hdir = Alias(".hdir");
    ASSERT_EQ(demo.substr(0, 5), "POST~");
    // Attributes only add to the plain files, which match whatever is asked. Hidden and folder
    // bits are needed together for .hdir: _A_HIDDEN alone brings .hidden but not the folder. "*"
    // without a dot matches only names that have no extension.
    struct Case {
        std::string path;
        unsigned attrib;
        std::vector<std::string> names; // host-name order: upper case sorts first
    } cases[] = {
        {"C:\\*.*", _A_NORMAL, {"B.TXT", "NOEXT", "A.TXT", demo}},
        {"C:\\*.*", _A_RDONLY | _A_ARCH | _A_VOLID, {"B.TXT", "NOEXT", "A.TXT", demo}},
        {"C:\\*.*", _A_SUBDIR, {"B.TXT", "NOEXT", "A.TXT", demo, "SUB"}},
        {"C:\\*.*", _A_HIDDEN, {hidden, "B.TXT", "NOEXT", "A.TXT", demo}},
        {"C:\\*.*", _A_HIDDEN | _A_SUBDIR, {hdir, hidden, "B.TXT", "NOEXT", "A.TXT", demo, "SUB"}},
        {"C:\\*.*", _A_SYSTEM, {"B.TXT", "NOEXT", "A.TXT", "PIPE", demo}},
        {"C:\\*", _A_NORMAL, {"NOEXT"}},
        {"C:\\*.TXT", _A_NORMAL, {"B.TXT", "A.TXT"}},
        {"*.mbo", _A_NORMAL, {demo}},
        {"C:?.txt", _A_NORMAL, {"B.TXT", "A.TXT"}},
        {"C:\\postlet-demo.mbox", _A_NORMAL, {demo}}, // a long name is looked up as a name
        {"C:\\POSTLET-DEMO.MBOX", _A_NORMAL, {demo}},
        {"C:\\" + demo, _A_NORMAL, {demo}},
        {"C:\\SUB", _A_SUBDIR, {"SUB"}},
        {"C:\\.hidden", _A_HIDDEN, {hidden}},
    };
    for (const auto& c : cases) {
        unsigned end = 0;
        EXPECT_EQ(Names(c.path, c.attrib, &end), c.names) << c.path << " attrib " << c.attrib;
        // A search that found something ends with "no more files"; "file not found" is kept for a
        // first call that matches nothing.
        EXPECT_EQ(end, unsigned(DOSERR_NO_MORE_FILES)) << c.path;
    }
}

// The folder part decides the error. If it leads nowhere (a missing folder, a file used as a
// folder, an unmapped drive), the path is not found; if it exists but nothing in it matches, the
// file is not found. An entry held back by its attributes counts as no match, as SUB does without
// _A_SUBDIR.
TEST_F(DosSearch, ErrorsAsDosReportsThem) {
    find_t found;
    EXPECT_EQ(_dos_findfirst("C:\\*.XYZ", _A_NORMAL, &found), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("C:\\SUB", _A_NORMAL, &found), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("C:\\.hidden", _A_NORMAL, &found), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("C:\\MISSING.TXT", _A_NORMAL, &found),
              unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("C:\\SUB\\", _A_NORMAL, &found), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("C:\\MISSING\\*.*", _A_NORMAL, &found),
              unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("C:\\A.TXT\\*.*", _A_NORMAL, &found), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("Q:\\*.*", _A_NORMAL, &found), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("SERVER/SYS:MAIL\\1\\*.CNM", _A_NORMAL, &found),
              unsigned(DOSERR_PATH_NOT_FOUND));

    // A find-next after the end, or with a block that no search wrote, ends quietly.
    ASSERT_EQ(_dos_findfirst("C:\\A.TXT", _A_NORMAL, &found), 0u);
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
    std::memset(&found, 0xCC, sizeof found);
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
    std::memset(&found, 0, sizeof found);
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
    std::memcpy(found.reserved, "PLFS\x7f\x7f\x7f\x7f", 8);
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
}

TEST_F(DosSearch, ReportsSizeStampAndAttributes) {
    // Stamps are in local time, so the zone is fixed before the search reads the file's time.
    setenv("TZ", "UTC0", 1);
    tzset();
    struct timespec times[2] = {{1709646331, 0}, {1709646331, 0}}; // 2024-03-05 13:45:31
    ASSERT_EQ(utimensat(AT_FDCWD, (root() / "a.txt").c_str(), times, 0), 0);
    find_t found;
    ASSERT_EQ(_dos_findfirst("C:\\A.TXT", _A_NORMAL, &found), 0u);
    EXPECT_STREQ(found.name, "A.TXT");
    EXPECT_EQ(found.size, 5u);
    // Years since 1980 from bit 9, the month from bit 5, then the day: 2024 gives 44, and the
    // whole word is 22629.
    EXPECT_EQ(found.wr_date, (44 << 9) | (3 << 5) | 5);
    // Seconds are held in steps of two, so 31 is stored as 15.
    EXPECT_EQ(found.wr_time, (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(static_cast<unsigned char>(found.attrib), unsigned(_A_ARCH));
    // Reusing the block starts a new search; nothing of A.TXT, such as its size of 5, may remain
    // in it.
    ASSERT_EQ(_dos_findfirst("C:\\SUB", _A_SUBDIR, &found), 0u);
    EXPECT_EQ(static_cast<unsigned char>(found.attrib), unsigned(_A_SUBDIR));
    EXPECT_EQ(found.size, 0u);
    unsetenv("TZ");
    tzset();
}

TEST_F(DosSearch, SearchesRunSideBySideAndOldOnesAreDropped) {
    find_t first, second;
    ASSERT_EQ(_dos_findfirst("C:\\*.TXT", _A_NORMAL, &first), 0u);
    ASSERT_EQ(_dos_findfirst("C:\\*.*", _A_NORMAL, &second), 0u);
    EXPECT_STREQ(first.name, "B.TXT");
    EXPECT_STREQ(second.name, "B.TXT");
    // The second search moves on first, so a position shared between the two would make the first
    // skip A.TXT.
    ASSERT_EQ(_dos_findnext(&second), 0u);
    EXPECT_STREQ(second.name, "NOEXT");
    ASSERT_EQ(_dos_findnext(&first), 0u);
    EXPECT_STREQ(first.name, "A.TXT");

    // 64 abandoned searches later, the oldest is gone and the newest still runs.
    std::vector<find_t> abandoned(64);
    // With the two above this makes 66 searches. The second has 64 newer ones behind it and is
    // dropped, while the front of these has only 63 and must still run: the limit is exactly 64.
    for (auto& f : abandoned) ASSERT_EQ(_dos_findfirst("C:\\*.*", _A_NORMAL, &f), 0u);
    EXPECT_EQ(_dos_findnext(&second), unsigned(DOSERR_NO_MORE_FILES));
    EXPECT_EQ(_dos_findnext(&abandoned.front()), 0u);
    EXPECT_EQ(_dos_findnext(&abandoned.back()), 0u);
    EXPECT_STREQ(abandoned.back().name, "NOEXT");
}

TEST_F(DosSearch, FoundNamesOpenTheirFiles) {
    // A scanner puts the folder part in front of each found name and opens that.
    find_t found;
    unsigned error = _dos_findfirst("C:\\*.*", _A_NORMAL, &found);
    int opened = 0;
    for (; error == 0; error = _dos_findnext(&found)) {
        // The long-named file is reported by its alias, so this also checks that an alias leads
        // back to an existing host file.
        auto host = DosToHost(std::string("C:\\") + found.name, Lookup::Existing);
        ASSERT_TRUE(host) << found.name;
        EXPECT_EQ(HostToDos(*host).substr(0, 3), "C:\\");
        ++opened;
    }
    // B.TXT, NOEXT, A.TXT and the mbox file. Without the count, a search that found nothing would
    // pass.
    EXPECT_EQ(opened, 4);
}

} // namespace
