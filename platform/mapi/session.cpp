// MAPILogon and MAPILogoff: a session is a profile's Maildir, checked against MAPI.INI. While any
// session is open the provider's spooler shows its window, "MS Mail Spooler (auto)", which a
// program that wants a clean desktop finds by its title and hides.
#include "mapi_internal.h"

#include <win16dll.h>

#include <cstring>

namespace win16::mapi {
namespace {

constexpr char kSpoolerClass[] = "MapiSpooler";
constexpr char kSpoolerTitle[] = "MS Mail Spooler (auto)";

LRESULT CALLBACK SpoolerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The spooler's window stays open as long as a session needs it; a close from the user is
    // not obeyed.
    if (message == WM_CLOSE) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

// Wipes a password copy before its memory goes back.
void Wipe(std::string& text) {
    std::memset(text.data(), 0, text.size());
    text.clear();
}

} // namespace

MapiState& State() {
    static MapiState state;
    return state;
}

void OpenSpooler() {
    auto& state = State();
    if (state.spoolerUsers++ > 0 && state.spooler != 0) return;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = SpoolerProc;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kSpoolerClass;
    RegisterClass(&wc); // fails harmlessly when a session before registered it
    state.spooler = CreateWindow(kSpoolerClass, kSpoolerTitle, WS_OVERLAPPEDWINDOW, 0, 0, 240, 80,
                                 0, 0, 0, nullptr);
    if (state.spooler != 0) ShowWindow(state.spooler, SW_SHOWMINNOACTIVE);
}

void CloseSpooler() {
    auto& state = State();
    if (state.spoolerUsers > 0) --state.spoolerUsers;
    if (state.spoolerUsers > 0 || state.spooler == 0) return;
    DestroyWindow(state.spooler);
    state.spooler = 0;
}

} // namespace win16::mapi

using namespace win16::mapi;

ULONG FAR PASCAL MAPILogon(ULONG ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword,
                           FLAGS flFlags, ULONG, LPLHANDLE lplhSession) {
    if (lplhSession == nullptr) return MAPI_E_FAILURE;
    *lplhSession = 0;
    std::string name = lpszProfileName != nullptr ? lpszProfileName : "";
    if (name.empty()) name = DefaultProfile();
    std::string password = lpszPassword != nullptr ? lpszPassword : "";
    Profile profile;
    LogonCheck check = CheckLogon(name, password, profile);
    // A wrong or missing login is asked of the user when the caller allows it, until it is
    // right or the user gives up.
    while (check == LogonCheck::BadLogin && (flFlags & MAPI_LOGON_UI)) {
        if (!AskLogon(static_cast<HWND>(ulUIParam), name, password)) {
            Wipe(password);
            return MAPI_E_USER_ABORT;
        }
        check = CheckLogon(name, password, profile);
    }
    Wipe(password);
    if (check == LogonCheck::BadLogin) return MAPI_E_LOGIN_FAILURE;
    if (check == LogonCheck::BadStore) return MAPI_E_FAILURE;
    auto session = std::make_unique<Session>();
    session->profile = profile.name;
    session->root = profile.root;
    uint16_t handle = State().sessions.Add(std::move(session));
    if (handle == 0) return MAPI_E_TOO_MANY_SESSIONS;
    OpenSpooler();
    *lplhSession = handle;
    return SUCCESS_SUCCESS;
}

ULONG FAR PASCAL MAPILogoff(LHANDLE lhSession, ULONG, FLAGS, ULONG) {
    if (lhSession == 0 || lhSession > 0xFFFF ||
        !State().sessions.Remove(static_cast<uint16_t>(lhSession)))
        return MAPI_E_INVALID_SESSION;
    CloseSpooler();
    return SUCCESS_SUCCESS;
}

// Ordinals in the order of the calls; programs bind them by name.
WIN16_EXPORTS = {
    WIN16_EXPORT("MAPILogon", 1, MAPILogon),
    WIN16_EXPORT("MAPILogoff", 2, MAPILogoff),
    WIN16_EXPORT("MAPIFindNext", 3, MAPIFindNext),
    WIN16_EXPORT("MAPIReadMail", 4, MAPIReadMail),
    WIN16_EXPORT("MAPIFreeBuffer", 5, MAPIFreeBuffer),
    WIN16_EXPORTS_END,
};
