// Handles for other programs' windows (see foreign_window.h).
#include "user/foreign_window.h"

#include "backend/backend.h"

#include <win16/dllservice.h>

#include <map>

namespace win16::user {
namespace {

// Gives host windows handles of their own and keeps each pairing in two maps, so that a handle can
// be turned back into the host window's id. The action functions take that id, not the handle, and
// pass it to the backend.
constexpr unsigned kFirstHandle = 0xC001;
constexpr unsigned kLastHandle = 0xFFFF;

// Both maps gain their entries together and lose none, so the size of byHost also serves as the
// count of handles given out.
struct ForeignTable {
    std::map<uint64_t, HWND> byHost;
    std::map<HWND, uint64_t> byHandle;
};

ForeignTable& Table() {
    static ForeignTable table;
    return table;
}

// Failed attempts are journaled too, with done false.
void JournalActivate(uint64_t hostWindow, const char* action, bool done) {
    std::string title = backend::Current().ForeignWindowTitle(hostWindow);
    service::Journal("activate", {{"title", title}, {"action", action}, {"done", done}});
}

} // namespace

HWND ForeignWindowHandle(uint64_t hostWindow) {
    auto& table = Table();
    if (auto it = table.byHost.find(hostWindow); it != table.byHost.end()) return it->second;
    // Steps of two keep the handle odd: with two windows known, the third gets 0xC005.
    unsigned handle = kFirstHandle + 2 * static_cast<unsigned>(table.byHost.size());
    // After 8192 windows the next value would be 0x10001, so 0 is returned and nothing is stored.
    if (handle > kLastHandle) return 0;
    table.byHost[hostWindow] = static_cast<HWND>(handle);
    table.byHandle[static_cast<HWND>(handle)] = hostWindow;
    return static_cast<HWND>(handle);
}

std::optional<uint64_t> ForeignWindowOf(HWND hwnd) {
    auto& table = Table();
    if (auto it = table.byHandle.find(hwnd); it != table.byHandle.end()) return it->second;
    return std::nullopt;
}

BOOL ForeignIsIconic(uint64_t hostWindow) {
    return backend::Current().ForeignWindowIconic(hostWindow) ? TRUE : FALSE;
}

BOOL ForeignShowWindow(uint64_t hostWindow, int command) {
    // Only bringing a window back is asked of another program's window; hiding or minimising
    // it is left to its owner.
    if (command != SW_RESTORE && command != SW_SHOWNORMAL && command != SW_SHOW) return FALSE;
    bool done = backend::Current().RestoreForeignWindow(hostWindow);
    JournalActivate(hostWindow, "restore", done);
    return done ? TRUE : FALSE;
}

BOOL ForeignBringToTop(uint64_t hostWindow) {
    bool done = backend::Current().RaiseForeignWindow(hostWindow);
    JournalActivate(hostWindow, "raise", done);
    return done ? TRUE : FALSE;
}

} // namespace win16::user
