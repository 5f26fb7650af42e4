// System information: the version of Windows and DOS this layer plays, the mode it runs in, the
// error mode and the tick count.
#include <windows.h>

#include "harness/clock.h"
#include "kernel/kernel_internal.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace win16::kernel {
namespace {

struct SystemState {
    bool standardMode = false;
    UINT errorMode = 0;
};

SystemState& State() {
    static SystemState state;
    return state;
}

} // namespace

void SetStandardMode(bool standard) {
    State().standardMode = standard;
}

void InitWindowsMode() {
    const char* mode = std::getenv("POSTLET_WINMODE");
    std::string_view value = mode != nullptr ? mode : "";
    if (value == "standard")
        SetStandardMode(true);
    else if (value.empty() || value == "enhanced")
        SetStandardMode(false);
    else
        std::fprintf(stderr, "POSTLET_WINMODE: \"%s\" is neither standard nor enhanced\n", mode);
}

} // namespace win16::kernel

using win16::kernel::State;

// Windows 3.10 on DOS 6.22. The low word holds the Windows version with the major number in its
// low byte; the high word holds the DOS version with the major number in its high byte.
DWORD WINAPI GetVersion(void) {
    constexpr DWORD windows = 3 | (10 << 8);
    constexpr DWORD dos = 22 | (6 << 8);
    return windows | (dos << 16);
}

// A 386 with a coprocessor in protected mode; 386 enhanced mode unless standard mode was chosen.
DWORD WINAPI GetWinFlags(void) {
    DWORD mode = State().standardMode ? WF_STANDARD : WF_ENHANCED;
    return WF_PMODE | WF_CPU386 | WF_80x87 | mode;
}

UINT WINAPI SetErrorMode(UINT mode) {
    UINT previous = State().errorMode;
    State().errorMode = mode;
    return previous;
}

DWORD WINAPI GetTickCount(void) {
    return win16::harness::TickCount();
}
