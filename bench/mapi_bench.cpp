// An MS Mail poll of a large Maildir beside the disk-file scan of the same messages.
//
// The benchmark writes its data once under POSTLET_BENCH_DATA (default /tmp/postlet-mapi-bench):
// a Maildir of 10 000 messages (every other one marked seen) named by the MAPI profile "Bench" in
// MAPI.INI of its Windows directory, and the same messages as one "From " mailbox MBOX/ALL.MBX.
// A poll is PollMapi as the program runs it, through the program's own MAPI.DLL: every message
// found in delivery order and its envelope read with a peek, the header list filled and
// published. The Win Messaging poll is the same walk with a main window of the benchmark's own
// hidden before it and shown again after it, as that source does. The scan is the disk-file
// scanner's first scan of the mailbox, from a forgotten seen-file table. All files are in the page
// cache after the first pass.
#include "bench_mail.h"
#include "maildir_bench_setup.h"

#include "app/allocbuffers.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/settings.h"
#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/clock.h"
#include "mail/headerlist.h"
#include "mail/scanner.h"
#include "sources/mapi.h"
#include "sources/netware.h"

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
    const fs::path maildir = DataDir / "MAIL";
    const fs::path mailbox = DataDir / "MBOX" / "ALL.MBX";
    const fs::path ini = DataDir / "WINDOWS" / "MAPI.INI";
    std::error_code error;
    if (fs::exists(mailbox, error) && fs::exists(ini, error)) return true;
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub, error);
    fs::create_directories(DataDir / "MBOX", error);
    fs::create_directories(DataDir / "WINDOWS", error);
    if (error) return false;
    std::ofstream box(mailbox, std::ios::binary);
    for (int i = 0; i < kMessages; ++i) {
        std::string text = bench::MessageText(i);
        std::ofstream(maildir / bench::MaildirName(i), std::ios::binary) << text;
        box << bench::MailboxSeparator(i) << text;
    }
    if (!box) return false;
    auto hash = win16::password::Hash("secret");
    if (!hash) return false;
    // Written last: its presence says the data is whole.
    std::ofstream(ini) << "[MAPI]\r\nDefaultProfile=Bench\r\n[Bench]\r\nMaildir=C:\\MAIL\r\n"
                       << "Password=" << *hash << "\r\n";
    return fs::exists(ini, error);
}

// The poll driver's end of a message poll, without the main window: the list published and the
// busy flag cleared.
void EndBenchPoll(int lastIndex, BOOL, WORD* busyFlag) {
    FinishPoll(lastIndex + 1);
    if (busyFlag != nullptr) *busyFlag = 0;
}

void BM_PollMapi(benchmark::State& state) {
    Settings.MessageSource = SourceMSMail;
    Settings.UnreadOnly = state.range(0) != 0;
    if (MapiState.session == 0) {
        state.SkipWithError("no MAPI session (MAPI.DLL not found or the logon failed)");
        return;
    }
    for (auto _ : state) PollMapi();
    const int expected = Settings.UnreadOnly ? kMessages / 2 : kMessages;
    bench::ReportMessages(state, "poll", expected);
}

void BM_PollWinMessaging(benchmark::State& state) {
    Settings.MessageSource = SourceWindowsMessaging;
    Settings.UnreadOnly = 0;
    if (MapiState.session == 0 || MainWindow == 0) {
        state.SkipWithError("no MAPI session or no main window");
        return;
    }
    for (auto _ : state) PollMapi();
    bench::ReportMessages(state, "poll", kMessages, IsWindowVisible(MainWindow) != FALSE);
}

void BM_ScanMailbox(benchmark::State& state) {
    bench::ScanMailbox(state, kMessages);
}

} // namespace

int main(int argc, char** argv) {
    const char* data = std::getenv("POSTLET_BENCH_DATA");
    DataDir = data != nullptr ? data : "/tmp/postlet-mapi-bench";
    if (!WriteData()) {
        std::fprintf(stderr, "mapi_bench: cannot write the data under %s\n", DataDir.c_str());
        return 1;
    }
    if (!bench::StartLayer(DataDir, POSTLET_MAPI_DIR)) return 1;

    // A plain window in the main window's place, for Win Messaging to hide and show; its class is
    // global, as the benchmark has no instance of its own to own a class.
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MapiBenchMain";
    RegisterClass(&wc);
    MainWindow = CreateWindow("MapiBenchMain", "Mail", WS_OVERLAPPEDWINDOW, 40, 40, 200, 150, 0, 0,
                              0, nullptr);
    ShowWindow(MainWindow, SW_SHOWNORMAL);

    Settings.MessageSource = SourceMSMail;
    lstrcpyn(Settings.LoginExpanded, "Bench", sizeof Settings.LoginExpanded);
    lstrcpyn(Settings.Password, "secret", sizeof Settings.Password);
    EndMessagePoll = EndBenchPoll;
    StartMapi();

    benchmark::RegisterBenchmark("PollMapi", BM_PollMapi)
        ->ArgName("unread")
        ->Arg(0)
        ->Arg(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PollWinMessaging", BM_PollWinMessaging)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScanMailbox", BM_ScanMailbox)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndMapi();
    FreeMapiLibrary();
    DestroyWindow(MainWindow);
    MainWindow = 0;
    FreeBuffers();
    return 0;
}
