// VIM.DLL's interface and sessions: a session belongs to one user of a post office, who names
// himself with the password whose salted hash the users file keeps.
#include "postoffice.h"
#include "vim_internal.h"

#include <win16/dllservice.h>
#include <win16/password_hash.h>

#include <cstring>

namespace fs = std::filesystem;

namespace vim {

// Built on the first call and shared by the exported functions, so sessions and containers opened
// by one call are found by the next.
Provider& State() {
    static Provider provider;
    return provider;
}

namespace {

// The interface version this provider speaks (1.00).
constexpr long kVersion = 100;

std::string IniText(LPCSTR key, LPCSTR fallback) {
    char directory[260] = "";
    UINT length = GetWindowsDirectory(directory, sizeof directory);
    // GetWindowsDirectory returns 0 on failure and the size it needs when the buffer is too small;
    // in both cases the buffer holds no usable path.
    if (length == 0 || length >= sizeof directory) return fallback;
    std::string file = std::string(directory, length);
    // A root directory such as "C:\" already ends in a backslash.
    if (file.back() != '\\') file += '\\';
    file += "VIM.INI";
    char value[260] = "";
    GetPrivateProfileString("VIM", key, fallback, value, sizeof value, file.c_str());
    return value;
}

} // namespace

std::string ConfiguredProvider() {
    return IniText("Provider", "cc:Mail");
}
std::string ConfiguredPostOffice() {
    return IniText("PostOffice", "");
}

} // namespace vim

using vim::State;

extern "C" {

// A flag, not a count: one VIMTerminate ends the use however often this was called.
VIMSTATUS FAR PASCAL VIMInitialize(void) {
    State().initialized = true;
    return VIMSTS_SUCCESS;
}

VIMSTATUS FAR PASCAL VIMTerminate(void) {
    vim::Provider& state = State();
    if (!state.initialized) return VIMSTS_FAILURE;
    // Both tables are replaced whole, so a client need not have closed its sessions and containers
    // first.
    state.containers = {};
    state.sessions = {};
    state.initialized = false;
    return VIMSTS_SUCCESS;
}

VIMSTATUS FAR PASCAL VIMQueryCapability(long item, WORD size, LPVOID buffer) {
    if (!State().initialized) return VIMSTS_FAILURE;
    if (buffer == nullptr || size == 0) return VIMSTS_ALL_PARAMS_REQUIRED;
    if (item != VIMSEL_PRODUCT_NAME) return VIMSTS_INVALID_SELECTOR;
    std::string name = vim::ConfiguredProvider();
    // A long name is cut without an error: with size 5, "cc:Mail" comes back as "cc:M" and the
    // terminator. The zero size refused above would make size - 1u wrap round.
    size_t length = std::min<size_t>(name.size(), size - 1u);
    std::memcpy(buffer, name.data(), length);
    static_cast<char*>(buffer)[length] = '\0';
    return VIMSTS_SUCCESS;
}

VIMSTATUS FAR PASCAL VIMOpenSession(LPCSTR postOffice, LPCSTR name, LPCSTR password, long version,
                                    long /*charset: every text is in the ANSI code page*/,
                                    DWORD FAR* session) {
    vim::Provider& state = State();
    // Cleared before any check, so every later failure leaves the caller with handle 0, which is
    // no session.
    if (session != nullptr) *session = 0;
    if (!state.initialized) return VIMSTS_FAILURE;
    if (session == nullptr || name == nullptr || password == nullptr)
        return VIMSTS_ALL_PARAMS_REQUIRED;
    // Only older versions are refused: 99 fails, while 100 and anything above it pass.
    if (version < vim::kVersion) return VIMSTS_UNSUP_VERSION;

    // No post office at all is the configured default, as a Notes client opens its user's own
    // mail; an empty path names none.
    std::string office = postOffice != nullptr ? postOffice : vim::ConfiguredPostOffice();
    // Only a missing default counts as a configuration error; an empty path given by the caller
    // goes on to HostPath.
    if (postOffice == nullptr && office.empty()) return VIMSTS_INVALID_CONFIGURATION;
    const std::string host = win16::service::HostPath(office);
    if (host.empty()) return VIMSTS_OPEN_FAILURE;

    auto users = vim::ReadUsers(host);
    if (!users) return VIMSTS_OPEN_FAILURE;
    // The entry points into `users`, which must stay alive until the password is checked and the
    // folder name taken.
    const vim::User* user = vim::FindUser(*users, name);
    if (user == nullptr) return VIMSTS_NAME_NOT_FOUND;
    if (!win16::password::Matches(password, user->hash)) return VIMSTS_INVALID_PASSWORD;

    auto opened = std::make_unique<vim::Session>();
    // The folder comes from the entry's spelling, not the caller's: a client that logs in as
    // "ANNA" gets the folder "Anna" if the users file says so. This matters where the host's file
    // names are case-sensitive.
    opened->maildir = fs::path(host) / user->name;
    uint16_t handle = state.sessions.Add(std::move(opened));
    if (handle == 0) return VIMSTS_FAILURE;
    *session = handle;
    return VIMSTS_SUCCESS;
}

// Handles are 16 bits wide in a DWORD. Without the range test the cast would turn 0x10001 into 1
// and close another session.
VIMSTATUS FAR PASCAL VIMCloseSession(DWORD session) {
    vim::Provider& state = State();
    vim::Session* open =
        session <= 0xFFFF ? state.sessions.Get(static_cast<uint16_t>(session)) : nullptr;
    if (open == nullptr) return VIMSTS_INVALID_OBJECT;
    // Removed straight from the table, because VIMCloseMessageContainer would erase from the very
    // list this loop walks. The session goes last, since `open` and its list belong to it.
    for (uint16_t container : open->containers) state.containers.Remove(container);
    state.sessions.Remove(static_cast<uint16_t>(session));
    return VIMSTS_SUCCESS;
}

} // extern "C"
