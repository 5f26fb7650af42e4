// A cc:Mail poll of a large post office beside the disk-file scan of the same messages.
//
// The benchmark writes its data once under POSTLET_BENCH_DATA (default /tmp/postlet-vim-bench):
// a post office PO with the user "alice" whose Maildir holds 10 000 messages (every other one
// marked seen), and the same messages as one "From " mailbox MBOX/ALL.MBX. A poll is PollVim as
// the program runs it, through the program's own VIM.DLL: the container opened, every message
// enumerated with its sender, subject and date, the header list filled and published. The scan is
// the disk-file scanner's first scan of the mailbox, from a forgotten seen-file table. All files
// are in the page cache after the first pass.
#include "bench_mail.h"
#include "maildir_bench_setup.h"

#include "app/allocbuffers.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/clock.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "sources/netware.h"
#include "sources/vim.h"

#include <benchmark/benchmark.h>
#include <win16/password_hash.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 10000;
fs::path DataDir;

bool WriteData() {
    const fs::path maildir = DataDir / "PO" / "alice";
    const fs::path mailbox = DataDir / "MBOX" / "ALL.MBX";
    std::error_code error;
    if (fs::exists(mailbox, error) && fs::exists(DataDir / "PO" / "USERS", error)) return true;
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub, error);
    fs::create_directories(DataDir / "MBOX", error);
    fs::create_directories(DataDir / "WINDOWS", error);
    if (error) return false;
    auto hash = win16::password::Hash("secret");
    if (!hash) return false;
    std::ofstream(DataDir / "PO" / "USERS") << "alice:" << *hash << "\n";
    std::ofstream box(mailbox, std::ios::binary);
    for (int i = 0; i < kMessages; ++i) {
        std::string text = bench::MessageText(i);
        std::ofstream(maildir / bench::MaildirName(i), std::ios::binary) << text;
        box << bench::MailboxSeparator(i) << text;
    }
    return static_cast<bool>(box);
}

// The poll driver's end of a message poll, without the main window: the list published and the
// busy flag cleared.
void EndBenchPoll(int lastIndex, BOOL, WORD* busyFlag) {
    FinishPoll(lastIndex + 1);
    if (busyFlag != nullptr) *busyFlag = 0;
}

void BM_PollVim(benchmark::State& state) {
    Settings.UnreadOnly = state.range(0) != 0;
    if (VimState.session == 0) {
        state.SkipWithError("no VIM session (VIM.DLL not found or the logon failed)");
        return;
    }
    for (auto _ : state) PollVim();
    const int expected = Settings.UnreadOnly ? kMessages / 2 : kMessages;
    bench::ReportMessages(state, "poll", expected);
}

void BM_ScanMailbox(benchmark::State& state) {
    bench::ScanMailbox(state, kMessages);
}

} // namespace

int main(int argc, char** argv) {
    const char* data = std::getenv("POSTLET_BENCH_DATA");
    DataDir = data != nullptr ? data : "/tmp/postlet-vim-bench";
    if (!WriteData()) {
        std::fprintf(stderr, "vim_bench: cannot write the data under %s\n", DataDir.c_str());
        return 1;
    }
    if (!bench::StartLayer(DataDir, POSTLET_VIM_DIR)) return 1;

    Settings.MessageSource = SourceVim;
    lstrcpyn(Settings.LoginExpanded, "alice", sizeof Settings.LoginExpanded);
    lstrcpyn(Settings.Password, "secret", sizeof Settings.Password);
    lstrcpyn(Settings.MailHostExpanded, "C:\\PO", sizeof Settings.MailHostExpanded);
    EndMessagePoll = EndBenchPoll;
    StartVim();

    benchmark::RegisterBenchmark("PollVim", BM_PollVim)
        ->ArgName("unread")
        ->Arg(0)
        ->Arg(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScanMailbox", BM_ScanMailbox)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndVim();
    FreeVimLibrary();
    FreeBuffers();
    return 0;
}
