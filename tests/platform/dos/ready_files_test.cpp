// Files opened ahead: a program that reads the files of a watched folder in the order its search
// gave them gets descriptors that workers opened ahead, and yet each open answers exactly what a
// plain open at that moment would, whatever changed in between; only a bounded number of
// descriptors is ever held, and none once the search is done or abandoned.
#include "dos/dos_internal.h"
#include "dos_fixture.h"

#include <dos.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace win16::dos;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 80;

// The name a search reports; on the host it is spelt so, or in lower case.
std::string FileName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", n);
    return name;
}

bool lowerCase = false;

std::string HostName(int n) {
    std::string name = FileName(n);
    if (lowerCase) name[0] = 'f';
    return name;
}

// What the program reads of a DOS path, or nothing when the open fails.
std::optional<std::string> ReadDos(const std::string& path) {
    DOSFILE* file = _fsopen(path.c_str(), "rb", SH_DENYNO);
    if (file == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = _fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    EXPECT_EQ(_fclose(file), 0);
    return text;
}

// What a plain host open of the same file gives now.
std::optional<std::string> ReadHost(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many of our descriptors are open on files in `folder`, by the host's own account.
size_t DescriptorsInto(const fs::path& folder) {
    std::string prefix = folder.string() + "/";
    size_t count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec).string().starts_with(prefix)) ++count;
    }
    return count;
}

bool OpenHere(const fs::path& file) {
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec) == file) return true;
    }
    return false;
}

bool Eventually(const std::function<bool()>& condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Mounts made by this process from now on stay in a namespace of its own, when it may mount.
bool PrivateMounts() {
    static const bool possible = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // What watches the mount table must watch this namespace's.
    ReleaseReadyFiles();
    return possible;
}

class ReadyFiles : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        if (!RootWatched())
            GTEST_SKIP() << "the temporary folder is on a file system that is not watched";
        drive_ = root() / "top";
        MakeBox(drive_ / "BOX");
        testing_support::MapDrives("C=" + drive_.string(), drive_);
        ForgetAllFolders();
    }
    void TearDown() override {
        ReleaseReadyFiles();
        lowerCase = false;
        SetFolderWatching(true);
        ForgetAllFolders();
        DosTest::TearDown();
    }

    static void MakeBox(const fs::path& box, const std::string& tag = "") {
        fs::create_directories(box);
        for (int n = 1; n <= kFiles; ++n)
            std::ofstream(box / HostName(n))
                << "From: sender" << n << tag << "\nSubject: " << n << "\n\nBody.\n";
    }

    // What a scan does: the search, each match read as it is found. `each(n)` is called before
    // the n-th file (from 1) is read, and stops the scan by answering false.
    static int Scan(const std::function<bool(int)>& each = [](int) { return true; }) {
        find_t found;
        int n = 0;
        for (unsigned rc = _dos_findfirst("C:\\BOX\\*.*", _A_NORMAL, &found); rc == 0;
             rc = _dos_findnext(&found)) {
            ++n;
            EXPECT_EQ(std::string(found.name), FileName(n));
            if (!each(n)) break;
            EXPECT_EQ(ReadDos(DosPath(n)), ReadHost(HostPath(n))) << FileName(n);
        }
        return n;
    }
    static std::string DosPath(int n) { return "C:\\BOX\\" + FileName(n); }
    static fs::path HostPath(int n) { return drive_ / "BOX" / HostName(n); }

    static fs::path drive_;
};

fs::path ReadyFiles::drive_;

struct Change {
    const char* what;
    std::function<void(const fs::path& drive, const fs::path& file)> make;
};

// Each change is made once the file has been opened ahead, before the program opens it; its open,
// and those after it, must answer what a plain open answers then.
TEST_F(ReadyFiles, EachChangeBeforeTheOpenShowsInIt) {
    std::vector<Change> changes = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"grown",
         [](const fs::path&, const fs::path& f) { std::ofstream(f, std::ios::app) << "More.\n"; }},
        {"shrunk", [](const fs::path&, const fs::path& f) { std::ofstream(f) << "From: x\n"; }},
        {"replaced by a rename",
         [](const fs::path& d, const fs::path& f) {
             std::ofstream(d / "new") << "From: replacement\n";
             fs::rename(d / "new", f);
         }},
        {"deleted", [](const fs::path&, const fs::path& f) { fs::remove(f); }},
        {"renamed away", [](const fs::path& d, const fs::path& f) { fs::rename(f, d / "away"); }},
        {"made unreadable", [](const fs::path&, const fs::path& f) { ::chmod(f.c_str(), 0); }},
        {"replaced by a folder",
         [](const fs::path&, const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         }},
        {"replaced by a link",
         [](const fs::path& d, const fs::path& f) {
             std::ofstream(d / "target") << "From: linked\n";
             fs::remove(f);
             fs::create_symlink(d / "target", f);
         }},
        {"its folder replaced",
         [](const fs::path& d, const fs::path&) {
             fs::rename(d / "BOX", d / "OLDBOX");
             MakeBox(d / "BOX", " again");
         }},
        {"its folder renamed",
         [](const fs::path& d, const fs::path&) { fs::rename(d / "BOX", d / "GONE"); }},
        {"the drive's folder renamed from above",
         [](const fs::path& d, const fs::path&) { fs::rename(d, d.parent_path() / "moved"); }},
    };
    if (PrivateMounts())
        changes.push_back(
            {"a file system mounted over its folder", [](const fs::path& d, const fs::path&) {
                 ASSERT_EQ(::mount("tmpfs", (d / "BOX").c_str(), "tmpfs", 0, ""), 0);
             }});
    const int target = 12;
    for (bool lower : {false, true})
        for (const Change& change : changes) {
            // A host name in lower case is found through the folder's table.
            lowerCase = lower;
            SCOPED_TRACE(std::string(change.what) + (lower ? ", in lower case" : ""));
            ::umount2((drive_ / "BOX").c_str(), MNT_DETACH);
            fs::remove_all(root() / "moved");
            fs::remove_all(drive_);
            MakeBox(drive_ / "BOX");
            testing_support::MapDrives("C=" + drive_.string(), drive_);
            ForgetAllFolders();

            // Reading the first files makes the workers open the next ones.
            Scan([&](int n) {
                if (n == 4) {
                    EXPECT_TRUE(Eventually([&] { return OpenHere(HostPath(target)); }))
                        << "the file was not opened ahead";
                    change.make(drive_, HostPath(target));
                }
                return n <= target + 2;
            });
        }
    ::umount2((drive_ / "BOX").c_str(), MNT_DETACH);
}

TEST_F(ReadyFiles, FewDescriptorsAreHeldAndNoneOnceTheSearchIsDone) {
    fs::path box = drive_ / "BOX";
    size_t most = 0;
    EXPECT_EQ(Scan([&](int) {
                  most = std::max(most, DescriptorsInto(box));
                  return true;
              }),
              kFiles);
    EXPECT_GT(most, 4u) << "nothing was opened ahead";
    EXPECT_LE(most, 2 * 32u + 4u);
    EXPECT_EQ(DescriptorsInto(box), 0u) << "a search read to its end";

    // Abandoned, then another search begins.
    auto abandon = [&](int n) {
        if (n == 6) {
            EXPECT_TRUE(Eventually([&] { return DescriptorsInto(box) > 4; }));
        }
        return n < 6;
    };
    Scan(abandon);
    find_t found;
    _dos_findfirst("C:\\*.*", _A_SUBDIR, &found);
    EXPECT_EQ(DescriptorsInto(box), 0u) << "a new search";

    // Abandoned, and the program goes idle.
    Scan(abandon);
    EXPECT_TRUE(Eventually([&] { return DescriptorsInto(box) == 0; })) << "an idle program";
    // Its later opens are plain ones.
    for (int n = 6; n <= 10; ++n) EXPECT_EQ(ReadDos(DosPath(n)), ReadHost(HostPath(n)));
}

TEST_F(ReadyFiles, AFolderUnderTheStampRuleIsOpenedAsItIsAsked) {
    SetFolderWatching(false);
    fs::path box = drive_ / "BOX";
    EXPECT_EQ(Scan([&](int n) {
                  EXPECT_EQ(DescriptorsInto(box), 0u) << FileName(n);
                  return true;
              }),
              kFiles);
}

} // namespace
