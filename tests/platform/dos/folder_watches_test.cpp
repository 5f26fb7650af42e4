// Watched folders: a folder on a local file system is kept by the host's change notification, so
// a search takes its entries' statuses from what it kept, and yet every change made to the folder
// shows in the very next search, with no wait.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/magic.h>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

using namespace win16::dos;
namespace fs = std::filesystem;

namespace {

// How many watches the host holds for this process, by its own account in /proc.
size_t HostWatches() {
    size_t watches = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec).string() != "anon_inode:inotify") continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);)
            if (line.starts_with("inotify wd:")) ++watches;
    }
    return watches;
}

class WatchedFolder : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        if (!RootWatched())
            GTEST_SKIP() << "the temporary folder is on a file system that is not watched";
        MakeBox(root() / "BOX");
        MapC();
        ForgetAllFolders();
    }
    void TearDown() override {
        SetFolderWatching(true);
        ForgetAllFolders();
        DosTest::TearDown();
    }

    void MakeBox(const fs::path& box) {
        fs::create_directories(box);
        std::ofstream(box / "a.txt") << "1";
        std::ofstream(box / "b.txt") << "22";
        std::ofstream(box / "mbox") << "333";
        std::ofstream(box / "long-name.mailbox") << "4444";
    }

    // What a size check's search answers: each match's short name, size, attributes and stamp.
    static std::string Listing(const char* pattern = "C:\\BOX\\*.*") {
        std::string out;
        find_t found;
        for (unsigned rc = _dos_findfirst(pattern, _A_NORMAL, &found); rc == 0;
             rc = _dos_findnext(&found))
            out += std::string(found.name) + "=" + std::to_string(found.size) + "/" +
                   std::to_string(found.attrib) + "/" + std::to_string(found.wr_date) + "." +
                   std::to_string(found.wr_time) + " ";
        return out;
    }
    // The same search in a process that never saw the folder.
    static std::string FreshListing(const char* pattern = "C:\\BOX\\*.*") {
        ForgetAllFolders();
        return Listing(pattern);
    }
};

TEST_F(WatchedFolder, EachChangeShowsInTheNextSearch) {
    auto append = [](const fs::path& file, const char* text) {
        std::ofstream(file, std::ios::app) << text;
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path& box)> change;
    } cases[] = {
        {"a file grown", [&](const fs::path& box) { append(box / "a.txt", "11"); }},
        {"a file shrunk", [](const fs::path& box) { fs::resize_file(box / "b.txt", 1); }},
        {"a file replaced by a rename",
         [](const fs::path& box) {
             std::ofstream(box / ".." / "replacement") << "replaced";
             fs::rename(box / ".." / "replacement", box / "b.txt");
         }},
        {"a file deleted", [](const fs::path& box) { fs::remove(box / "a.txt"); }},
        {"a file created", [](const fs::path& box) { std::ofstream(box / "c.txt") << "55555"; }},
        {"a file touched",
         [](const fs::path& box) {
             fs::last_write_time(box / "mbox",
                                 fs::last_write_time(box / "mbox") - std::chrono::hours(49));
         }},
        {"an execute bit set",
         [](const fs::path& box) {
             fs::permissions(box / "mbox", fs::perms::owner_exec, fs::perm_options::add);
         }},
        {"the folder replaced",
         [this, &append](const fs::path& box) {
             fs::rename(box, box / ".." / "OLD");
             MakeBox(box);
             append(box / "mbox", "more");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path box = root() / "BOX";
        fs::remove_all(box);
        fs::remove_all(root() / "OLD");
        MakeBox(box);
        std::string before = Listing();
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(WatchedFolders(), 1u);

        c.change(box);
        std::string after = Listing();
        EXPECT_EQ(after, FreshListing());
        EXPECT_NE(after, before);
    }
}

// The point of watching: a search of a folder left alone asks the host about hardly any entry,
// and after a change only about what changed.
TEST_F(WatchedFolder, ASearchAsksOnlyAboutWhatChanged) {
    constexpr int kFiles = 320;
    // Names without a dot, as in an MH folder: reading the folder asks about each of them.
    for (int i = 1; i <= kFiles; ++i) Write("MH/" + std::to_string(i), std::string(i % 5, 'x'));
    const char* pattern = "C:\\MH\\*.*";
    auto calls = [pattern] {
        uint64_t before = EntryStatusCalls();
        EXPECT_NE(Listing(pattern), "");
        return EntryStatusCalls() - before;
    };
    // Each search asks afresh about a thirty-second of the entries in turn.
    const uint64_t swept = kFiles / 32;
    EXPECT_EQ(calls(), static_cast<uint64_t>(kFiles));
    EXPECT_LE(calls(), swept);
    std::ofstream(root() / "MH" / "7", std::ios::app) << "grown";
    EXPECT_LE(calls(), swept + 1);
    Write("MH/" + std::to_string(kFiles + 1), "new");
    uint64_t reads = FolderReads();
    EXPECT_LE(calls(), swept + 1);
    EXPECT_EQ(FolderReads(), reads + 1);
    std::string now = Listing(pattern);
    EXPECT_EQ(now, FreshListing(pattern));
}

// The host drops events once its queue is full and says so: then nothing kept is trusted.
TEST_F(WatchedFolder, AnOverflowedQueueTrustsNothingKept) {
    size_t queue = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue;
    if (queue == 0 || queue > (1u << 20)) GTEST_SKIP() << "the host's queue is " << queue;
    std::string before = Listing();

    // Writes to two files in turn, each an event the host cannot fold into the one before.
    int a = ::open((root() / "BOX" / "a.txt").c_str(), O_WRONLY | O_CLOEXEC);
    int b = ::open((root() / "BOX" / "b.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (size_t i = 0; i < queue / 2 + 64; ++i) {
        ASSERT_EQ(::pwrite(a, "1", 1, 0), 1);
        ASSERT_EQ(::pwrite(b, "2", 1, 0), 1);
    }
    ::close(a);
    ::close(b);
    // This change's own event finds the queue full.
    std::ofstream(root() / "BOX" / "mbox", std::ios::app) << "lost event";

    std::string after = Listing();
    EXPECT_EQ(after, FreshListing());
    EXPECT_NE(after, before);
}

// A file with a second name in another folder can be written through that name, which this
// folder's watch never hears of. One that has it when it is looked at is asked about on every
// search; one that gets it later shows within a bounded number of searches, as the searches ask
// about every entry afresh in turn.
TEST_F(WatchedFolder, AFileWrittenThroughAnotherNameIsSeen) {
    // The size a search reports of one entry of C:\BOX.
    auto sizeOf = [](const char* shortName) -> int64_t {
        find_t found;
        for (unsigned rc = _dos_findfirst("C:\\BOX\\*.*", _A_NORMAL, &found); rc == 0;
             rc = _dos_findnext(&found))
            if (std::string(found.name) == shortName) return found.size;
        return -1;
    };
    Write("ELSEWHERE/.keep");
    fs::path box = root() / "BOX";
    fs::create_hard_link(box / "b.txt", root() / "ELSEWHERE" / "b-link");
    EXPECT_EQ(sizeOf("B.TXT"), 2);
    for (int size = 3; size <= 8; ++size) {
        std::ofstream(root() / "ELSEWHERE" / "b-link", std::ios::app) << "x";
        EXPECT_EQ(sizeOf("B.TXT"), size);
    }

    EXPECT_EQ(sizeOf("A.TXT"), 1);
    fs::create_hard_link(box / "a.txt", root() / "ELSEWHERE" / "a-link");
    std::ofstream(root() / "ELSEWHERE" / "a-link", std::ios::app) << "written elsewhere";
    int searches = 1;
    while (sizeOf("A.TXT") != 18 && searches < 32) ++searches;
    EXPECT_LT(searches, 32);
}

// A remembered name is checked by the watches of the folders on its way, but a drive's folder
// can be put elsewhere by renaming a folder above it, which none of them hears of.
TEST_F(WatchedFolder, ARememberedNameFollowsADrivesFolderReplacedFromAbove) {
    Write("OUTER/DRIVE/BOX/a.txt", "old");
    MapC("D=" + (root() / "OUTER" / "DRIVE").string());
    auto host = [] {
        auto found = DosToHost("D:\\BOX\\A.TXT", Lookup::Existing);
        return found ? found->filename().string() : "-";
    };
    EXPECT_EQ(host(), "a.txt");
    EXPECT_EQ(host(), "a.txt"); // remembered
    fs::rename(root() / "OUTER", root() / "GONE");
    Write("OUTER/DRIVE/BOX/A.TXT", "new");
    EXPECT_EQ(host(), "A.TXT");
}

TEST_F(WatchedFolder, WatchesAreBoundedAndReleasedWithTheirTables) {
    size_t hostBefore = HostWatches();
    for (int i = 0; i < 40; ++i) {
        Write("MANY/F" + std::to_string(i) + "/x.txt", "x");
        std::string pattern = "C:\\MANY\\F" + std::to_string(i) + "\\*.*";
        EXPECT_NE(Listing(pattern.c_str()), "");
    }
    EXPECT_EQ(WatchedFolders(), 32u);
    EXPECT_EQ(HostWatches(), hostBefore + 32);
    // A folder removed takes its watch along.
    fs::remove_all(root() / "MANY" / "F39");
    Listing("C:\\MANY\\F38\\*.*");
    EXPECT_EQ(WatchedFolders(), 31u);
    ForgetAllFolders();
    EXPECT_EQ(WatchedFolders(), 0u);
    EXPECT_EQ(HostWatches(), hostBefore);
}

// Folders whose changes may not all pass through this host keep the stamp rule.
TEST(FolderWatchChoice, OnlyLocalFileSystemsAreWatched) {
    struct Case {
        int64_t type;
        bool watched;
    } cases[] = {
        {EXT4_SUPER_MAGIC, true},       {XFS_SUPER_MAGIC, true},   {BTRFS_SUPER_MAGIC, true},
        {F2FS_SUPER_MAGIC, true},       {TMPFS_MAGIC, true},       {NFS_SUPER_MAGIC, false},
        {SMB2_SUPER_MAGIC, false},      {CIFS_SUPER_MAGIC, false}, {FUSE_SUPER_MAGIC, false},
        {OVERLAYFS_SUPER_MAGIC, false}, {PROC_SUPER_MAGIC, false}, {0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WatchableFileSystem(c.type), c.watched) << std::hex << c.type;
}

TEST_F(WatchedFolder, AFolderOutsideTheLocalFileSystemsIsNotWatched) {
    MapC("P=/proc/sys/fs/inotify");
    EXPECT_NE(Listing("P:\\*.*"), "");
    EXPECT_EQ(WatchedFolders(), 0u);
    // And watching turned off leaves a local folder to the stamp rule too.
    SetFolderWatching(false);
    EXPECT_NE(Listing(), "");
    EXPECT_EQ(WatchedFolders(), 0u);
}

} // namespace
