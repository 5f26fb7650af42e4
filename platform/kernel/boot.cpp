#include "kernel/boot.h"

#include "dos/dos_namespace.h"
#include "gdi/display.h"
#include "harness/clock.h"
#include "harness/journal.h"
#include "harness/script.h"
#include "kernel/codepage.h"
#include "kernel/kernel_internal.h"
#include "kernel/session_signals.h"
#include "netware/shell.h"

#include <filesystem>
#include <system_error>

namespace win16 {
namespace {

std::filesystem::path ProgramFile(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    return std::filesystem::absolute(argv0, ec);
}

// The command line is the program's arguments joined by blanks, as DOS passes them. A first word
// holding a "/" can only be a host path (no DOS name holds one), so it is given in its DOS form:
// "postlet ~/mail/postlet.ini" then names the file the user meant.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (i == 1 && word.find('/') != std::string::npos) {
            std::string dos = dos::HostToDos(word);
            if (!dos.empty()) word = dos;
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    return line;
}

} // namespace

void StartHostServices() {
    harness::InitClock();
    dos::InitDrives();
    dos::InitEnvironment();
    netware::InitShell();
    kernel::InitWindowsMode();
    kernel::InitCodePage();
    gdi::InitDisplay();
}

StartupInfo Boot(int argc, char** argv) {
    StartHostServices();
    harness::OpenJournal();
    harness::LoadScript();
    kernel::InitModules(ProgramFile(argc > 0 ? argv[0] : "postlet"));
    kernel::CatchSessionSignals();

    StartupInfo info;
    info.instance = kernel::ProgramInstance();
    info.commandLine = CommandLine(argc, argv);
    return info;
}

void Shutdown(int exitCode) {
    harness::Journal("exit", {{"code", static_cast<long long>(exitCode)}});
    harness::CloseJournal();
}

} // namespace win16
