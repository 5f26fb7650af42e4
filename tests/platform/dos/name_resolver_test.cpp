// Drives, current directories and the name resolver: DOS paths to host paths and back.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <cstring>
#include <optional>

using namespace win16::dos;
namespace fs = std::filesystem;

namespace {

// Builds a small tree in a temporary folder, maps C: to it, and checks name conversion both ways
// together with the drive and directory calls. DosToHost turns a DOS name into a host path,
// starting from the current drive and that drive's own directory when the name leaves them out,
// and HostToDos goes back through whichever mapping reaches the path. Mappings and current
// directories outlast a single call, so the order of the steps within a test matters: later
// expectations rest on the mapping or directory change made just before them.
class DosPaths : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        Write("Mail/Inbox.mbox", "x");
        Write("Mail/postlet-demo.mbox", "x");
        MakeFolder("Mail/sub");
        Write("notes.txt", "x");
        Write("dup/aBC", "x");
        // Differs from the file above in case only, so the host must keep both for the duplicate
        // rows of the table to mean anything.
        Write("dup/Abc", "x");
        MapC();
    }
    std::string Dos(const fs::path& host) { return HostToDos(host); }
};

struct ResolveCase {
    const char* dos;
    Lookup mode;
    const char* host; // below C:'s folder; "" the folder itself; null: does not resolve
};

TEST_F(DosPaths, ResolveTable) {
    // Held in a variable of its own because the table keeps only the pointer from c_str(), which
    // must stay valid through the loop.
    std::string alias = "C:\\MAIL\\" + ShortAlias("postlet-demo.mbox");
    // Rows without a drive or a leading backslash count on C: being current at its root. For "abc"
    // neither duplicate matches exactly, and "Abc" wins because 'A' (65) sorts before 'a' (97).
    const ResolveCase cases[] = {
        {"C:\\Mail\\Inbox.mbox", Lookup::Existing, "Mail/Inbox.mbox"},
        {"C:\\MAIL\\INBOX.MBOX", Lookup::Existing, "Mail/Inbox.mbox"},
        {"c:\\mail\\postlet-demo.mbox", Lookup::Existing, "Mail/postlet-demo.mbox"},
        {alias.c_str(), Lookup::Existing, "Mail/postlet-demo.mbox"},
        {"C:MAIL\\SUB", Lookup::Existing, "Mail/sub"},
        {"\\MAIL", Lookup::Existing, "Mail"},
        {"MAIL\\SUB\\..\\INBOX.MBOX", Lookup::Existing, "Mail/Inbox.mbox"},
        {"C:\\MAIL\\.\\SUB\\.", Lookup::Existing, "Mail/sub"},
        {"C:\\MAIL\\\\SUB\\", Lookup::Existing, "Mail/sub"},
        {"C:\\..\\..\\NOTES.TXT", Lookup::Existing, "notes.txt"}, // ".." stays at the root
        {"MAIL\\..\\..\\..", Lookup::Existing, ""},
        {"C:\\MAIL.", Lookup::Existing, "Mail"},       // a trailing dot names the same file
        {"C:\\DUP\\abc", Lookup::Existing, "dup/Abc"}, // first in sorted order
        {"C:\\DUP\\aBC", Lookup::Existing, "dup/aBC"}, // the exact name first
        {"C:\\", Lookup::Existing, ""},
        {"C:", Lookup::Existing, ""},
        {".", Lookup::Existing, ""},
        {"C:\\MAIL\\New.txt", Lookup::Existing, nullptr},
        {"C:\\MAIL\\New.txt", Lookup::Creatable, "Mail/New.txt"}, // keeps the case given
        {"C:\\MISSING\\X", Lookup::Existing, nullptr},
        {"C:\\MISSING\\X", Lookup::Creatable, nullptr},
        {"C:\\NOTES.TXT\\X", Lookup::Creatable, nullptr},
        {"C:\\MAIL\\*.TXT", Lookup::Creatable, nullptr},
        {"SERVER/SYS:MAIL\\X", Lookup::Existing, nullptr},
        {"SYS:MAIL\\X", Lookup::Existing, nullptr},
        {"C:/Mail", Lookup::Existing, nullptr},
        {"\\\\SERVER\\SHARE\\X", Lookup::Existing, nullptr},
        {"Q:\\X", Lookup::Creatable, nullptr},
        {"", Lookup::Creatable, nullptr},
    };
    for (const auto& c : cases) {
        auto host = DosToHost(c.dos, c.mode);
        if (c.host == nullptr) {
            // The message dereferences host only when the expectation fails, which is just when it
            // holds a path.
            EXPECT_FALSE(host) << c.dos << " gave " << host->string();
            continue;
        }
        ASSERT_TRUE(host) << c.dos;
        // Appending "" to a path would add a trailing slash and make it compare unequal to the
        // root, so that case uses root() itself.
        fs::path expected = *c.host ? root() / c.host : root();
        EXPECT_EQ(*host, expected) << c.dos;
    }
}

TEST_F(DosPaths, HostToDosKeepsTheHostNames) {
    EXPECT_EQ(Dos(root() / "Mail" / "Inbox.mbox"), "C:\\Mail\\Inbox.mbox");
    EXPECT_EQ(Dos(root()), "C:\\");
    EXPECT_EQ(Dos(root() / "Mail" / ".." / "notes.txt"), "C:\\notes.txt");
    EXPECT_EQ(Dos("Mail/sub"), "C:\\Mail\\sub"); // relative to the host's directory
    // Lies outside C:'s folder, so it falls to Z:, which stands for the host's whole tree.
    EXPECT_EQ(Dos("/usr/lib"), "Z:\\usr\\lib");
    EXPECT_EQ(Dos(""), "");
}

TEST_F(DosPaths, RoundTrips) {
    Write("Mail/odd name+1.txt", "x");
    Write("Mail/back\\slash", "x"); // a host name no DOS path can spell
    for (const char* name :
         {"Inbox.mbox", "postlet-demo.mbox", "odd name+1.txt", "back\\slash", "sub"}) {
        fs::path host = root() / "Mail" / name;
        std::string dos = Dos(host);
        ASSERT_FALSE(dos.empty()) << name;
        EXPECT_EQ(DosToHost(dos, Lookup::Existing), host) << name << " as " << dos;
    }
    // The backslash would be read as a separator, so the DOS name has to be a substitute that
    // still resolves to this file.
    EXPECT_EQ(Dos(root() / "Mail" / "back\\slash").find("slash"), std::string::npos);
}

TEST_F(DosPaths, MappingsThroughSymbolicLinks) {
    fs::create_directory_symlink(root() / "Mail", root() / "link");
    MapC("D=" + (root() / "link").string());
    // C: reaches this file too, but D:'s folder, once its link is followed, is the longer match.
    // Either host spelling gives the same DOS name, and resolving returns the real folder, not the
    // link.
    EXPECT_EQ(Dos(root() / "Mail" / "Inbox.mbox"), "D:\\Inbox.mbox");
    EXPECT_EQ(Dos(root() / "link" / "Inbox.mbox"), "D:\\Inbox.mbox");
    EXPECT_EQ(DosToHost("D:\\INBOX.MBOX", Lookup::Existing), root() / "Mail" / "Inbox.mbox");
}

TEST_F(DosPaths, CurrentDriveIsTheLongestMapping) {
    char buffer[512];
    unsigned drive = 0;

    MapC("D=" + (root() / "Mail").string(), root() / "Mail" / "sub");
    _dos_getdrive(&drive);
    // Drives count from 1 for A:, so 4 is D:. The host directory Mail/sub lies below both C: and
    // D:, yet only D: starts in it; C: starts at its root.
    EXPECT_EQ(drive, 4u);
    EXPECT_STREQ(_getdcwd(0, buffer, sizeof buffer), "D:\\sub");
    EXPECT_STREQ(_getdcwd(3, buffer, sizeof buffer), "C:\\");
    EXPECT_EQ(DosToHost("INBOX.MBOX", Lookup::Creatable), root() / "Mail" / "sub" / "INBOX.MBOX");

    // Two drives on one folder: the earlier letter wins.
    MapC("B=" + root().string());
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, 2u);

    // Without mappings Z: holds everything, the current directory included.
    testing_support::MapDrives("", root() / "Mail");
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, 26u);
    std::string expected = "Z:" + (root() / "Mail").string();
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_STREQ(_getdcwd(0, buffer, sizeof buffer), expected.c_str());

    // Z: mapped elsewhere: a host directory that no drive reaches leaves the first drive current.
    testing_support::MapDrives(
        "Z=" + (root() / "Mail").string() + ";D=" + (root() / "dup").string(), root());
    _dos_getdrive(&drive);
    // The host directory is above both mapped folders, so neither contains it and D:, the first
    // mapped letter, becomes current. Mapping Z: explicitly also takes away its view of the whole
    // host, which leaves /usr/lib without a DOS name.
    EXPECT_EQ(drive, 4u);
    EXPECT_EQ(Dos("/usr/lib"), "");
}

TEST_F(DosPaths, BadMappingsAreIgnoredAndReported) {
    testing::internal::CaptureStderr();
    // In turn: a relative folder, a drive that is no letter, a missing folder, an item without
    // "=", an empty item, and one good mapping that must survive its bad neighbours.
    MapC("D=relative;1=/tmp;E=/no/such/folder/here;F;;g=" + (root() / "Mail").string());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("D=relative"), std::string::npos) << err;
    EXPECT_NE(err.find("1=/tmp"), std::string::npos) << err;
    EXPECT_NE(err.find("E=/no/such/folder/here"), std::string::npos) << err;
    EXPECT_NE(err.find("\"F\""), std::string::npos) << err;
    unsigned drives = 0;
    for (unsigned d : {4u, 5u, 6u}) {
        EXPECT_EQ(_dos_setdrive(d, &drives), unsigned(DOSERR_INVALID_DRIVE)) << d;
        // The drive count is filled in even when the call fails.
        EXPECT_EQ(drives, 26u);
    }
    EXPECT_EQ(_dos_setdrive(7, &drives), 0u); // g= in lower case
    unsigned drive = 0;
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, 7u);
    EXPECT_EQ(DosToHost("INBOX.MBOX", Lookup::Existing), root() / "Mail" / "Inbox.mbox");
    // Zero means the current drive to _getdcwd but is out of range here, where 1 to 26 are valid.
    EXPECT_EQ(_dos_setdrive(0, &drives), unsigned(DOSERR_INVALID_DRIVE));
    EXPECT_EQ(_dos_setdrive(27, &drives), unsigned(DOSERR_INVALID_DRIVE));
}

TEST_F(DosPaths, ChdirChangesTheNamedDriveOnly) {
    MapC("D=" + (root() / "dup").string(), root() / "dup");
    char buffer[64];
    EXPECT_EQ(_chdir("C:\\MAIL\\SUB"), 0);
    unsigned drive = 0;
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, 4u);
    // The directory is reported in the host's spelling, "Mail", not as typed.
    EXPECT_STREQ(_getdcwd(3, buffer, sizeof buffer), "C:\\Mail\\sub");
    EXPECT_STREQ(_getdcwd(0, buffer, sizeof buffer), "D:\\");
    // A drive letter without a backslash starts from that drive's own directory: \Mail\sub, up
    // one, gives \Mail, although D: is current.
    EXPECT_EQ(DosToHost("C:..\\INBOX.MBOX", Lookup::Existing), root() / "Mail" / "Inbox.mbox");

    EXPECT_EQ(_chdir("C:..\\.."), 0);
    EXPECT_STREQ(_getdcwd(3, buffer, sizeof buffer), "C:\\");
    EXPECT_EQ(_chdir("C:\\NOTES.TXT"), -1); // not a folder
    EXPECT_EQ(_chdir("C:\\MISSING"), -1);
    EXPECT_EQ(_chdir("Q:\\"), -1);
    // None of the three failed calls moved C: from its root.
    EXPECT_STREQ(_getdcwd(3, buffer, sizeof buffer), "C:\\");
}

TEST_F(DosPaths, GetdcwdRespectsTheBuffer) {
    ASSERT_EQ(_chdir("C:\\MAIL"), 0);
    char buffer[16];
    // The filler shows that a refused call leaves the buffer untouched. The cast below is needed
    // because a signed char would read 0xCC as a negative number.
    std::memset(buffer, 0xCC, sizeof buffer);
    // Seven characters and the terminating null make 8, so 7 is the largest size that must fail.
    EXPECT_EQ(_getdcwd(3, buffer, 7), nullptr); // "C:\Mail" needs 8
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xCC);
    EXPECT_STREQ(_getdcwd(3, buffer, 8), "C:\\Mail");
    EXPECT_EQ(_getdcwd(17, buffer, sizeof buffer), nullptr); // Q: is not mapped
    EXPECT_EQ(_getdcwd(3, nullptr, 64), nullptr);
}

} // namespace
