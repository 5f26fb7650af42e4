// The DOS namespace over a large folder and a deep path.
//
// The data lives under POSTLET_BENCH_DATA (default /tmp/postlet-dos-bench), made on the first
// run and kept: MH/1 ... MH/10000, header-only files numbered like an MH folder (names with no
// extension, so every one is also looked at as a possible host program), and one mailbox four
// folders down, Mail/Folders/Inbox/new.mbx. The folder is mapped as C:.
//
// FolderRead is what the program's scan of the folder does: the same search, each file opened,
// read and closed as it is found; its anchor ReadFloor is the host's own open, status, read and
// close of each file by its path, one after the other, as the scan would do them without the
// files opened ahead.
//
// SizeCheck is what the program's size check does on every poll: a directory search of
// "C:\MH\*.*" adding up the sizes. On a local file system the folder is watched, so this is the
// search of a folder whose entries have not changed since the last one. FirstSizeCheck is the
// first one after start-up, which reads the folder. StatFloor is their anchor: a bare loop of one
// status call per file. Open opens the mailbox by a four-name DOS path, once as the
// host spells it and once upper-cased as a DOS program types it; Status asks for its attributes.
//
// `dos_bench --repeat WHAT COUNT` runs one of them COUNT times and nothing else, for counting host
// calls: `strace -c -f bin/dos_bench --repeat open-upper 1000` (see scripts/bench-dos.sh).
#include "dos/dos_internal.h"

#include <benchmark/benchmark.h>
#include <dos.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr const char* kFolderPattern = "C:\\MH\\*.*";
constexpr const char* kExactPath = "C:\\Mail\\Folders\\Inbox\\new.mbx";
constexpr const char* kUpperPath = "C:\\MAIL\\FOLDERS\\INBOX\\NEW.MBX";

void MakeData(const fs::path& data) {
    fs::path stamp = data / ".made";
    if (fs::exists(stamp)) return;
    fs::remove_all(data);
    fs::create_directories(data / "MH");
    fs::create_directories(data / "Mail" / "Folders" / "Inbox");
    for (int n = 1; n <= kFiles; ++n) {
        std::ofstream file(data / "MH" / std::to_string(n));
        file << "From: Sender " << n << " <sender" << n << "@example.org>\n"
             << "Subject: Notice number " << n << "\n\nSee the attached notice.\n";
    }
    std::ofstream(data / "Mail" / "Folders" / "Inbox" / "new.mbx")
        << "From a@example.org Mon Mar  4 10:00:00 1996\nFrom: a@example.org\n\nHello.\n";
    std::ofstream(stamp) << "made\n";
}

uint32_t SizeCheck() {
    find_t found;
    uint32_t total = 0;
    for (unsigned rc = _dos_findfirst(kFolderPattern, _A_NORMAL, &found); rc == 0;
         rc = _dos_findnext(&found))
        total += found.size;
    return total;
}

// What a scan does with each file: open it by its DOS name, read it whole, close it.
uint64_t FolderRead() {
    find_t found;
    uint64_t total = 0;
    char path[64];
    static char buffer[128 * 1024];
    for (unsigned rc = _dos_findfirst(kFolderPattern, _A_NORMAL, &found); rc == 0;
         rc = _dos_findnext(&found)) {
        std::snprintf(path, sizeof path, "C:\\MH\\%s", found.name);
        DOSFILE* file = _fsopen(path, "rb", SH_DENYNO);
        if (file == nullptr) return 0;
        total += _fread(buffer, 1, sizeof buffer, file);
        _fclose(file);
    }
    return total;
}

bool OpenOnce(const char* path) {
    DOSFILE* file = _fsopen(path, "rb", SH_DENYNO);
    if (file == nullptr) return false;
    _fclose(file);
    return true;
}

// `watched` false: the folder is left to the stamp rule, as one on a network share would be.
void BM_SizeCheck(benchmark::State& state, bool watched) {
    win16::dos::SetFolderWatching(watched);
    if (SizeCheck() == 0) {
        state.SkipWithError("the folder is empty or unreadable");
        return;
    }
    if (watched && win16::dos::WatchedFolders() == 0) {
        state.SkipWithError("the folder is not watched (not a local file system?)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(SizeCheck());
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    win16::dos::SetFolderWatching(true);
}

void BM_FolderRead(benchmark::State& state) {
    if (FolderRead() == 0) {
        state.SkipWithError("the folder's files do not open");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FolderRead());
}

// The anchor of the folder read: the host's calls of a plain open of each file, on one thread.
void BM_ReadFloor(benchmark::State& state, const fs::path* folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(*folder)) paths.push_back(entry.path());
    static char buffer[128 * 1024];
    for (auto _ : state) {
        uint64_t total = 0;
        for (const auto& path : paths) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            struct stat status {};
            if (fd < 0 || ::fstat(fd, &status) != 0) {
                state.SkipWithError("a file does not open");
                return;
            }
            total += static_cast<uint64_t>(::read(fd, buffer, sizeof buffer));
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}

// The first size check of a process: the folder is read and every file is asked about.
void BM_FirstSizeCheck(benchmark::State& state) {
    for (auto _ : state) {
        win16::dos::ForgetAllFolders();
        benchmark::DoNotOptimize(SizeCheck());
    }
}

// The anchor: one status call for each file of the folder and nothing else, the least that any
// size check asking the host about every file can cost.
void BM_StatFloor(benchmark::State& state, const fs::path* folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(*folder))
        names.push_back(entry.path().filename().string());
    int fd = ::open(folder->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("the folder does not open");
        return;
    }
    for (auto _ : state) {
        uint64_t total = 0;
        struct stat status {};
        for (const auto& name : names)
            if (::fstatat(fd, name.c_str(), &status, 0) == 0)
                total += static_cast<uint64_t>(status.st_size);
        benchmark::DoNotOptimize(total);
    }
    ::close(fd);
}

// The anchor of the opens: the host's own open of the same file by its host path, with the calls
// a stream's open makes (the status check and dropping O_NONBLOCK).
void BM_OpenFloor(benchmark::State& state, const fs::path* file) {
    for (auto _ : state) {
        int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
            state.SkipWithError("the mailbox does not open");
            break;
        }
        ::close(fd);
    }
}

void BM_Open(benchmark::State& state, const char* path) {
    if (!OpenOnce(path)) {
        state.SkipWithError("the mailbox does not open");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(OpenOnce(path));
}

void BM_Status(benchmark::State& state) {
    unsigned attrib = 0;
    for (auto _ : state) benchmark::DoNotOptimize(_dos_getfileattr(kUpperPath, &attrib));
}

// One operation COUNT times: what strace counts is then that operation's host calls, plus the
// start-up's.
int Repeat(const std::string& what, long count) {
    // As on a network share: the folder is not watched.
    if (what == "size-check-stamps") win16::dos::SetFolderWatching(false);
    unsigned attrib = 0;
    for (long i = 0; i < count; ++i) {
        bool ok = true;
        if (what == "size-check" || what == "size-check-stamps")
            ok = SizeCheck() != 0;
        else if (what == "folder-read")
            ok = FolderRead() != 0;
        else if (what == "first-size-check")
            ok = (win16::dos::ForgetAllFolders(), SizeCheck() != 0);
        else if (what == "open-exact")
            ok = OpenOnce(kExactPath);
        else if (what == "open-upper")
            ok = OpenOnce(kUpperPath);
        else if (what == "status-upper")
            ok = _dos_getfileattr(kUpperPath, &attrib) == 0;
        else if (what != "nothing") {
            std::fprintf(stderr, "dos_bench: unknown operation %s\n", what.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "dos_bench: %s failed\n", what.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* dataEnv = std::getenv("POSTLET_BENCH_DATA");
    fs::path data = fs::absolute(dataEnv != nullptr ? dataEnv : "/tmp/postlet-dos-bench");
    MakeData(data);
    setenv("POSTLET_DRIVES", ("C=" + data.string()).c_str(), 1);
    win16::dos::InitDrives();

    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0)
        return Repeat(argv[2], std::strtol(argv[3], nullptr, 10));

    benchmark::RegisterBenchmark("SizeCheck/10000", BM_SizeCheck, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SizeCheck/10000/stamps", BM_SizeCheck, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FirstSizeCheck/10000", BM_FirstSizeCheck)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    fs::path folder = data / "MH";
    benchmark::RegisterBenchmark("StatFloor/10000", BM_StatFloor, &folder)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FolderRead/10000", BM_FolderRead)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReadFloor/10000", BM_ReadFloor, &folder)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    fs::path mailbox = data / "Mail" / "Folders" / "Inbox" / "new.mbx";
    benchmark::RegisterBenchmark("OpenFloor", BM_OpenFloor, &mailbox)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Open/exact", BM_Open, kExactPath)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Open/upper", BM_Open, kUpperPath)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Status/upper", BM_Status)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
