// Throughput of the disk mail file scanner, with GNU mailutils' frm on the same files.
//
// The data comes from scripts/bench-scan.sh: a large "From " mailbox (MBOX/BIG.MBX) and a folder
// of header-only files numbered like an MH folder (MH/1, MH/2, ...), so that frm reads the very
// same files. Each scan starts from a forgotten seen-file table, as the first scan after start-up
// does. The scanner pumps the message queue once per line; the pump is wrapped at link time, so a
// run can switch it off and count its calls: "pump:1" scans with the real pump, "pump:0" calls
// nothing, and the difference is the pump's share of the scan. The queue is empty throughout (no
// window exists), so this is the cost of looking at the queue, which is what a scan pays while the
// user does nothing. Paired rounds at the end time the scan beside `cat` of the mailbox and beside
// frm on the folder, each pair in the same round.
#include "app/allocbuffers.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/clock.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "sources/netware.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// The link wraps the scanner's calls of PumpMessages (see bench/CMakeLists.txt): the real pump is
// reached by its "__real_" name.
extern "C" void __real__Z12PumpMessagesv();

namespace {

namespace fs = std::filesystem;

bool PumpEnabled = true;
long PumpCalls = 0;

// Wall seconds of one pass, by "scan", "bare" (no pump) or "frm" and the corpus name: the best
// of the repetitions, the one least disturbed by whatever else the machine does.
std::map<std::string, double> Seconds;

void Record(const std::string& key, double seconds) {
    auto it = Seconds.find(key);
    if (it == Seconds.end() || seconds < it->second) Seconds[key] = seconds;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

fs::path DataDir;
char ScanPathBuffer[128];

struct Corpus {
    const char* name;
    const char* dosPath;  // what the scanner searches
    std::string frmUrl;   // what frm reads
    double megabytes = 0; // file bytes
    long messages = 0;    // counted here, independent of the scanner
    bool ready = false;
};

Corpus Mailbox{"mailbox", "C:\\MBOX\\BIG.MBX", {}};
Corpus Folder{"folder", "C:\\MH\\*.*", {}};

void CountMailbox() {
    fs::path file = DataDir / "MBOX" / "BIG.MBX";
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 5, "From ") == 0) ++Mailbox.messages;
    Mailbox.megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
    Mailbox.frmUrl = file.string();
    Mailbox.ready = true;
}

void CountFolder() {
    fs::path folder = DataDir / "MH";
    if (!fs::is_directory(folder)) return;
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
        bytes += entry.file_size();
        ++Folder.messages;
    }
    Folder.megabytes = static_cast<double>(bytes) / 1e6;
    Folder.frmUrl = "mh:" + folder.string();
    Folder.ready = true;
}

void ScanOnce(const Corpus& corpus) {
    lstrcpyn(ScanPathBuffer, corpus.dosPath, sizeof ScanPathBuffer);
    ScanPath = ScanPathBuffer;
    newestStamp = 0;
    ForgetSeenFiles();
    if (ScanMailFiles() != 0) std::abort();
}

void BM_Scan(benchmark::State& state, Corpus* corpus) {
    if (!corpus->ready) {
        state.SkipWithError("no data: run scripts/bench-scan.sh");
        return;
    }
    PumpEnabled = state.range(0) != 0;
    PumpCalls = 0;
    double start = Now();
    for (auto _ : state) ScanOnce(*corpus);
    Record(std::string(PumpEnabled ? "scan/" : "bare/") + corpus->name,
           (Now() - start) / static_cast<double>(state.iterations()));
    PumpEnabled = true;
    // The header list's total must agree with the count made here; it is 16 bits wide and stops
    // at 32767.
    long expected = corpus->messages < 32767 ? corpus->messages : 32767;
    if (HeaderList.total != expected) {
        std::string error = "the scan counted " + std::to_string(HeaderList.total) +
                            " messages, not " + std::to_string(expected);
        state.SkipWithError(error.c_str());
    }
    double n = static_cast<double>(state.iterations());
    state.counters["MB/s"] = benchmark::Counter(corpus->megabytes * n, benchmark::Counter::kIsRate);
    state.counters["msgs/s"] =
        benchmark::Counter(static_cast<double>(corpus->messages) * n, benchmark::Counter::kIsRate);
    state.counters["pumps"] = static_cast<double>(PumpCalls) / n;
}

// Runs a command with its output thrown away; false when it could not run or failed. frm
// answers 1 when no message has the status it looks for, and 2 or more on errors.
bool RunQuietly(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) <= 1;
}

std::vector<std::string> FrmCommand(const Corpus& corpus) {
    return {"frm", "--no-config", corpus.frmUrl};
}

// frm prints the sender and subject of every message, which is the scanner's work too.
void BM_Frm(benchmark::State& state, Corpus* corpus) {
    if (!corpus->ready) {
        state.SkipWithError("no data: run scripts/bench-scan.sh");
        return;
    }
    double start = Now();
    for (auto _ : state) {
        if (!RunQuietly(FrmCommand(*corpus))) {
            state.SkipWithError("frm failed (is mailutils installed?)");
            return;
        }
    }
    double n = static_cast<double>(state.iterations());
    Record(std::string("frm/") + corpus->name, (Now() - start) / n);
    state.counters["MB/s"] = benchmark::Counter(corpus->megabytes * n, benchmark::Counter::kIsRate);
    state.counters["msgs/s"] =
        benchmark::Counter(static_cast<double>(corpus->messages) * n, benchmark::Counter::kIsRate);
}

// One pump with nothing in the queue: what the scanner pays per line while the user is idle.
void BM_PumpEmptyQueue(benchmark::State& state) {
    for (auto _ : state) __real__Z12PumpMessagesv();
}

void BM_SizeSum(benchmark::State& state) {
    if (!Folder.ready) {
        state.SkipWithError("no data: run scripts/bench-scan.sh");
        return;
    }
    lstrcpyn(ScanPathBuffer, Folder.dosPath, sizeof ScanPathBuffer);
    ScanPath = ScanPathBuffer;
    for (auto _ : state) benchmark::DoNotOptimize(MailFilesTotalSize());
}

void PrintSummary(const Corpus& corpus) {
    auto find = [&](const std::string& kind) {
        auto it = Seconds.find(kind + "/" + corpus.name);
        return it == Seconds.end() ? 0.0 : it->second;
    };
    double scan = find("scan");
    double bare = find("bare");
    double frm = find("frm");
    if (scan <= 0) return;
    std::printf("%-8s %7.1f MB %6ld messages: scan %7.3f s = %6.1f MB/s %8.0f msgs/s", corpus.name,
                corpus.megabytes, corpus.messages, scan, corpus.megabytes / scan,
                static_cast<double>(corpus.messages) / scan);
    if (frm > 0) std::printf("; frm %7.3f s, frm/scan %.2f", frm, frm / scan);
    if (bare > 0) std::printf("; pump share %.1f%%", 100.0 * (scan - bare) / scan);
    std::printf("\n");
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One thing timed in the paired rounds.
struct Contender {
    std::string name;
    std::function<bool()> run;
    std::vector<double> seconds;
};

// Each round runs every contender once, in turn, so that each pair meets the same load; the
// medians of the rounds and the median of each round's ratio to the first contender follow.
void PairedRounds(const Corpus& corpus, std::vector<Contender> contenders, int rounds) {
    if (!corpus.ready) return;
    for (int round = 0; round < rounds; ++round) {
        for (Contender& contender : contenders) {
            double start = Now();
            if (!contender.run()) {
                std::printf("%s: %s failed\n", corpus.name, contender.name.c_str());
                return;
            }
            contender.seconds.push_back(Now() - start);
        }
    }
    std::printf("%s, %.1f MB, %ld messages, medians of %d rounds:\n", corpus.name, corpus.megabytes,
                corpus.messages, rounds);
    const Contender& first = contenders[0];
    for (const Contender& contender : contenders) {
        double median = Median(contender.seconds);
        std::printf("  %-18s %8.4f s = %7.0f MB/s", contender.name.c_str(), median,
                    corpus.megabytes / median);
        if (&contender != &first) {
            std::vector<double> ratios;
            for (int i = 0; i < rounds; ++i)
                ratios.push_back(contender.seconds[i] / first.seconds[i]);
            std::sort(ratios.begin(), ratios.end());
            std::printf("; / %s %.2f (rounds %.2f to %.2f)", first.name.c_str(), Median(ratios),
                        ratios.front(), ratios.back());
        }
        std::printf("\n");
    }
}

bool Scan(const Corpus& corpus, bool pump) {
    PumpEnabled = pump;
    ScanOnce(corpus);
    PumpEnabled = true;
    long expected = corpus.messages < 32767 ? corpus.messages : 32767;
    return HeaderList.total == expected;
}

} // namespace

extern "C" void __wrap__Z12PumpMessagesv() {
    ++PumpCalls;
    if (PumpEnabled) __real__Z12PumpMessagesv();
}

int main(int argc, char** argv) {
    const char* data = std::getenv("POSTLET_BENCH_DATA");
    DataDir = data != nullptr ? data : "/tmp/postlet-bench-mail-134-10000";
    CountMailbox();
    CountFolder();

    setenv("POSTLET_DRIVES", ("C=" + DataDir.string()).c_str(), 1);
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::harness::InitClock();
    win16::dos::InitDrives();
    win16::dos::InitEnvironment();
    win16::gdi::InitDisplay();
    if (AllocateBuffers() != BuffersReady) return 1;

    for (Corpus* corpus : {&Mailbox, &Folder}) {
        int iterations = 5;
        benchmark::RegisterBenchmark((std::string("Scan/") + corpus->name).c_str(), BM_Scan, corpus)
            ->ArgName("pump")
            ->Arg(1)
            ->Arg(0)
            ->Iterations(iterations)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Frm/") + corpus->name).c_str(), BM_Frm, corpus)
            ->Iterations(3)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("PumpEmptyQueue", BM_PumpEmptyQueue);
    benchmark::RegisterBenchmark("SizeSum/folder", BM_SizeSum)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    PrintSummary(Mailbox);
    PrintSummary(Folder);

    const char* roundsText = std::getenv("SCAN_ROUNDS");
    int rounds = roundsText != nullptr ? std::atoi(roundsText) : 7;
    if (rounds > 0) {
        std::printf("\n");
        PairedRounds(Mailbox,
                     {{"scan", [] { return Scan(Mailbox, true); }, {}},
                      {"scan without pump", [] { return Scan(Mailbox, false); }, {}},
                      {"cat",
                       [] {
                           return RunQuietly({"cat", Mailbox.frmUrl});
                       },
                       {}}},
                     rounds);
        PairedRounds(Folder,
                     {{"scan", [] { return Scan(Folder, true); }, {}},
                      {"frm", [] { return RunQuietly(FrmCommand(Folder)); }, {}}},
                     rounds);
    }
    benchmark::Shutdown();
    FreeBuffers();
    return 0;
}
