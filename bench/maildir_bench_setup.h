// What the Maildir benchmarks share: the layer made ready for the program's polls without the
// program's own start-up, and the scan of the same messages as one mailbox that a poll is set
// beside.
#pragma once

#include "app/allocbuffers.h"
#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/clock.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "sources/netware.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// Drive C: is `data`, the Windows folder lies in it, and run-time libraries are looked for in
// `libraries`: a benchmark does not start through the layer's start-up, so KERNEL knows no
// program folder to search.
inline bool StartLayer(const std::filesystem::path& data, const char* libraries) {
    setenv("POSTLET_DRIVES", ("C=" + data.string()).c_str(), 1);
    setenv("POSTLET_WINDIR", (data / "WINDOWS").c_str(), 1);
    setenv("POSTLET_PATH", libraries, 1);
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::harness::InitClock();
    win16::dos::InitDrives();
    win16::dos::InitEnvironment();
    win16::gdi::InitDisplay();
    return AllocateBuffers() == BuffersReady;
}

// Ends a run that should have listed `messages`: a wrong count (or a run `ok` says went wrong) is
// an error rather than a figure, and a right one gives the messages a second.
inline void ReportMessages(benchmark::State& state, const char* what, int messages,
                           bool ok = true) {
    if (HeaderList.total != messages || !ok) {
        std::string text = std::string("the ") + what + " counted " +
                           std::to_string(HeaderList.total) + " messages";
        state.SkipWithError(text.c_str());
    }
    state.counters["msgs/s"] =
        benchmark::Counter(static_cast<double>(messages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The disk-file scan of C:\MBOX\ALL.MBX, which holds the same `messages` as one mailbox.
inline char ScanMailboxPath[128];
inline void ScanMailbox(benchmark::State& state, int messages) {
    lstrcpyn(ScanMailboxPath, "C:\\MBOX\\ALL.MBX", sizeof ScanMailboxPath);
    ScanPath = ScanMailboxPath;
    for (auto _ : state) {
        newestStamp = 0;
        ForgetSeenFiles();
        if (ScanMailFiles() != 0) std::abort();
    }
    ReportMessages(state, "scan", messages);
}

} // namespace bench
