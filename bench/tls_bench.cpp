// The start of a TLS session in the program's own POSTTLS.DLL with the system's trust store (a copy
// of the Debian bundle of authorities), once with the client context kept from the session before,
// as every poll after the first starts now, and once with a context made for the session, as
// every poll started before the library kept it (the benchmark names one of two copies of the
// store in turn, so each session finds the store changed). A session's start is what a poll does
// before its first byte: the context, the session, the host to check.
#include "kernel/boot.h"
#include "net/tlsdll/posttls.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const char* const SystemStore = "/etc/ssl/certs/ca-certificates.crt";

struct Library {
    LPFN_TLSBEGIN begin = nullptr;
    LPFN_TLSEND end = nullptr;
    LPFN_TLSCONTEXT context = nullptr;
} Tls;

fs::path StoreCopy(int which) {
    return fs::temp_directory_path() /
           ("postlet-tls-bench-store-" + std::to_string(which) + ".pem");
}

template <typename Function> bool Bind(HINSTANCE library, LPCSTR name, Function* function) {
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *function != nullptr;
}

// The two copies of the store, an empty certificate directory, and the library bound.
bool Prepare() {
    std::error_code error;
    for (int which : {0, 1})
        fs::copy_file(SystemStore, StoreCopy(which), fs::copy_options::overwrite_existing, error);
    if (error) return false;
    fs::path directory = fs::temp_directory_path() / "postlet-tls-bench-directory";
    fs::create_directories(directory, error);
    setenv("SSL_CERT_DIR", directory.c_str(), 1);
    setenv("SSL_CERT_FILE", StoreCopy(0).c_str(), 1);
    setenv("POSTLET_PATH", POSTLET_POSTTLS_DIR, 1);
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::StartHostServices();
    HINSTANCE library = LoadLibrary("POSTTLS.DLL");
    if (library < HINSTANCE(32)) return false;
    return Bind(library, "TLSBEGIN", &Tls.begin) && Bind(library, "TLSEND", &Tls.end) &&
           Bind(library, "TLSCONTEXT", &Tls.context);
}

void BM_SessionStartWithTheKeptContext(benchmark::State& state) {
    setenv("SSL_CERT_FILE", StoreCopy(0).c_str(), 1);
    if (!Tls.begin("mail.example.org", 995)) state.SkipWithError("no session");
    DWORD kept = Tls.context();
    for (auto _ : state) {
        if (!Tls.begin("mail.example.org", 995) || Tls.context() != kept) {
            state.SkipWithError("the context was not kept");
            break;
        }
        Tls.end();
    }
}
BENCHMARK(BM_SessionStartWithTheKeptContext)->Unit(benchmark::kMicrosecond);

void BM_SessionStartWithANewContext(benchmark::State& state) {
    // Google Benchmark calls this more than once; each session names the other copy than the one
    // before, across calls too.
    static int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        setenv("SSL_CERT_FILE", StoreCopy(which).c_str(), 1);
        DWORD before = Tls.context();
        if (!Tls.begin("mail.example.org", 995) || Tls.context() == before) {
            state.SkipWithError("no new context");
            break;
        }
        Tls.end();
    }
}
BENCHMARK(BM_SessionStartWithANewContext)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!Prepare()) {
        std::fprintf(stderr, "tls_bench: cannot copy %s or load POSTTLS.DLL\n", SystemStore);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int which : {0, 1}) fs::remove(StoreCopy(which));
    return 0;
}
