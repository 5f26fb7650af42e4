// File status: DOS stamps of host times, attributes, sizes, and deleting files.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace win16::dos;

namespace {

// Runs the test body with a time zone, and puts the host's back.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        // Copied before setenv may overwrite it. It stays empty if TZ was not set, which differs
        // from an empty TZ when it is put back.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new zone; changing the variable alone need not affect
        // later conversions.
        tzset();
    }
    ~TimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

// Packs a date as DOS does. The year has seven bits, so only 1980 to 2107 fit; the last day,
// 2107-12-31, gives 127, 12 and 31.
constexpr uint16_t Date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Halving drops an odd second: 23:59:59 and 23:59:58 both store 29, the highest value used.
constexpr uint16_t Time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Times outside the range stop at its nearest end instead of wrapping the year: one second before
// 1980 gives its first midnight, and the first second of 2108 gives the last stamp of 2107.
TEST(DosStamps, LocalTimeClampedToWhatDosHolds) {
    TimeZone utc("UTC0");
    struct Case {
        int64_t seconds;
        uint16_t date, time;
    } cases[] = {
        {1709646331, Date(2024, 3, 5), Time(13, 45, 31)}, // odd seconds round down
        {315532800, Date(1980, 1, 1), Time(0, 0, 0)},
        {315532799, Date(1980, 1, 1), Time(0, 0, 0)}, // 1979 clamps
        {0, Date(1980, 1, 1), Time(0, 0, 0)},
        {-100000, Date(1980, 1, 1), Time(0, 0, 0)},
        {4354819199, Date(2107, 12, 31), Time(23, 59, 58)},
        {4354819200, Date(2107, 12, 31), Time(23, 59, 58)}, // 2108 clamps
        {951782400, Date(2000, 2, 29), Time(0, 0, 0)},
    };
    for (const auto& c : cases) {
        auto stamp = ToDosStamp(c.seconds);
        EXPECT_EQ(stamp.date, c.date) << c.seconds;
        EXPECT_EQ(stamp.time, c.time) << c.seconds;
    }
}

TEST(DosStamps, AreInLocalTime) {
    // Five hours behind UTC with no summer time, so 13:45:31 becomes 8:45:31 on the same day.
    TimeZone eastern("EST5");
    auto stamp = ToDosStamp(1709646331); // 13:45:31 UTC
    EXPECT_EQ(stamp.date, Date(2024, 3, 5));
    EXPECT_EQ(stamp.time, Time(8, 45, 31));
    // Clamping has to follow the conversion to local time. Here it is 20:00 on 31 December 1979,
    // so the stamp is 1980's first midnight; clamping in UTC first would let a wrong hour through.
    stamp = ToDosStamp(315532800 + 3600); // 1980-01-01 01:00 UTC is still 1979 here
    EXPECT_EQ(stamp.date, Date(1980, 1, 1));
    EXPECT_EQ(stamp.time, 0);
}

class DosStatus : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        Write("data.txt", "hello");
        Write(".dotfile", "");
        MakeFolder("Folder");
        MapC();
    }
};

TEST_F(DosStatus, AttributesSizesAndStamps) {
    TimeZone utc("UTC0");
    struct timespec times[2] = {{1709646331, 0}, {1709646331, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root() / "data.txt").c_str(), times, 0), 0);

    // Starts with all bits set, so a call that left some of the word unwritten would show.
    unsigned attrib = 0xFFFF;
    EXPECT_EQ(_dos_getfileattr("C:\\DATA.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, unsigned(_A_ARCH));
    EXPECT_EQ(_dos_getfileattr("C:\\folder", &attrib), 0u);
    EXPECT_EQ(attrib, unsigned(_A_SUBDIR));
    EXPECT_EQ(_dos_getfileattr("C:\\.dotfile", &attrib), 0u);
    EXPECT_EQ(attrib, unsigned(_A_ARCH | _A_HIDDEN));

    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    EXPECT_EQ(_dos_getfileinfo("C:\\DATA.TXT", &size, &date, &time), 0u);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(date, Date(2024, 3, 5));
    EXPECT_EQ(time, Time(13, 45, 31));
    // The variables still hold the file's values, so the folder's size of 0 must really be
    // written.
    EXPECT_EQ(_dos_getfileinfo("C:\\FOLDER", &size, &date, &time), 0u);
    EXPECT_EQ(size, 0u);
}

TEST_F(DosStatus, ErrorsTellAMissingFileFromAMissingFolder) {
    unsigned attrib = 0;
    uint32_t size = 0;
    EXPECT_EQ(_dos_getfileattr("C:\\NONE.TXT", &attrib), unsigned(DOSERR_FILE_NOT_FOUND));
    // C: is the current drive and its root the current folder, so this and the next spelling name
    // the same missing file as the full path.
    EXPECT_EQ(_dos_getfileattr("NONE.TXT", &attrib), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_getfileattr("C:NONE.TXT", &attrib), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_getfileattr("C:\\NONE\\X.TXT", &attrib), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_getfileattr("C:\\DATA.TXT\\X", &attrib), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_getfileattr("Q:\\X", &attrib), unsigned(DOSERR_PATH_NOT_FOUND));
    // Date and time may be null here; the missing file is still what gets reported.
    EXPECT_EQ(_dos_getfileinfo("C:\\NONE.TXT", &size, nullptr, nullptr),
              unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_unlink("C:\\NONE.TXT"), unsigned(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(_dos_unlink("C:\\NONE\\X.TXT"), unsigned(DOSERR_PATH_NOT_FOUND));
}

TEST_F(DosStatus, UnlinkRemovesFilesOnly) {
    EXPECT_EQ(_dos_unlink("C:\\FOLDER"), unsigned(DOSERR_ACCESS_DENIED));
    EXPECT_TRUE(std::filesystem::is_directory(root() / "Folder"));
    EXPECT_EQ(_dos_unlink("C:\\data.TXT"), 0u);
    EXPECT_FALSE(std::filesystem::exists(root() / "data.txt"));
}

// Read-only means that we may not write; as root everything is writable, so the check runs in a
// child that gives up root first.
TEST_F(DosStatus, ReadOnlyIsWhatWeMayNotWrite) {
    Write("locked.txt", "x");
    Write("open.txt", "x");
    // The child may run as another user, who has to enter and list this folder but gets no right
    // to write in it.
    std::filesystem::permissions(
        root(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    // Set by chmod, because the modes of newly written files depend on the umask.
    ASSERT_EQ(chmod((root() / "locked.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod((root() / "open.txt").c_str(), 0666), 0);
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        // A failed expectation in the child would not reach the parent's test result, so each
        // check sets its own bit and the exit status carries them. The seven bits add up to 127 at
        // most, which fits an exit status.
        int failures = 0;
        unsigned attrib = 0;
        if (_dos_getfileattr("C:\\LOCKED.TXT", &attrib) != 0 || attrib != (_A_ARCH | _A_RDONLY))
            failures |= 1;
        if (_dos_getfileattr("C:\\OPEN.TXT", &attrib) != 0 || attrib != _A_ARCH) failures |= 2;
        // When the tests do not run as root, the child owns the folder and the host itself would
        // allow the removal; the refusal then comes from the read-only attribute.
        if (_dos_unlink("C:\\LOCKED.TXT") != DOSERR_ACCESS_DENIED) failures |= 4;
        find_t found;
        if (_dos_findfirst("C:\\LOCKED.TXT", _A_NORMAL, &found) != 0 ||
            static_cast<unsigned char>(found.attrib) != (_A_ARCH | _A_RDONLY))
            failures |= 8;
        // A search of the whole folder goes by the mode bits and must agree.
        if (_dos_findfirst("C:\\*.TXT", _A_NORMAL, &found) != 0) failures |= 16;
        int seen = 0;
        do {
            // DATA.TXT matches the search too; 0 marks it as a name that is not checked.
            unsigned want = std::strcmp(found.name, "LOCKED.TXT") == 0 ? (_A_ARCH | _A_RDONLY)
                            : std::strcmp(found.name, "OPEN.TXT") == 0 ? _A_ARCH
                                                                       : 0u;
            // The comma counts the file before comparing, so a wrong attribute sets bit 32 without
            // also upsetting the count.
            if (want != 0 && (++seen, static_cast<unsigned char>(found.attrib) != want))
                failures |= 32;
        } while (_dos_findnext(&found) == 0);
        if (seen != 2) failures |= 64;
        // _exit leaves at once, so the child never reaches the fixture's TearDown or the removal
        // of the folder that the parent still uses.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes before the bits are
    // looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
    // Checked from the parent as well: an unlink that reported denial but removed the file would
    // pass in the child.
    EXPECT_TRUE(std::filesystem::exists(root() / "locked.txt"));
}

} // namespace
