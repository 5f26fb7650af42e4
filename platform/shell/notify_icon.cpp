// Shell_NotifyIcon: the program's icons in the notification area. The layer keeps each icon with
// its tip and callback message, journals every change (`trayicon`) and every balloon
// (`notification`), and hands them to the desktop's tray where one exists. Clicks on an icon or a
// balloon, from the desktop or from the script, come back as the icon's callback message, posted
// as Windows' tray posts it.
#include "shell/notify_icon.h"

#include "harness/journal.h"
#include "user/icon_internal.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace win16::shell {

namespace {

// Outside the list an entry is named by its window and id, since pointers into the vector end when
// it grows or shrinks.
struct Entry {
    TrayIcon icon;
    bool balloon = false; // a balloon of this icon is showing
};

struct TrayState {
    std::vector<Entry> icons; // in the order added
    // Window and id of the balloon shown last. It can outlast that balloon, so ClickBalloon checks
    // the entry's own flag again.
    std::optional<std::pair<HWND, UINT>> lastBalloon;
    std::unique_ptr<TrayHost> host;
    // Tells a desktop not yet asked from one that was asked and has no tray; both leave host null.
    bool hostMade = false;
};

TrayState& State() {
    static TrayState state;
    return state;
}

// Makes the desktop's tray on first need and remembers a null answer too, so the search runs once.
// The flag is set before the search: a call arriving while it runs gets null instead of starting a
// second one.
TrayHost* Host() {
    auto& state = State();
    if (!state.hostMade) {
        state.hostMade = true;
        state.host = MakeDesktopTray();
    }
    return state.host.get();
}

// The pointer is good only until an icon is added or erased; callers look the icon up again after
// anything that may do so.
Entry* Find(HWND window, UINT id) {
    for (auto& e : State().icons)
        if (e.icon.window == window && e.icon.id == id) return &e;
    return nullptr;
}

// Text of a fixed field, never read past its end.
std::string Field(const char* text, size_t capacity) {
    return std::string(text, strnlen(text, capacity));
}

const char* LevelName(DWORD flags) {
    // The level sits in the low four bits; the bits above are options and must not disturb the
    // match, so 0x12 still reads as "warning".
    switch (flags & 0x0F) {
    case NIIF_INFO: return "info";
    case NIIF_WARNING: return "warning";
    case NIIF_ERROR: return "error";
    case NIIF_USER: return "user";
    default: return "none";
    }
}

void JournalIcon(const char* action, const TrayIcon& icon) {
    std::string name = icon.icon != 0 ? user::IconName(icon.icon) : std::string();
    harness::Journal("trayicon", {{"action", std::string_view(action)},
                                  {"window", static_cast<long long>(icon.window)},
                                  {"id", static_cast<long long>(icon.id)},
                                  {"icon", std::string_view(name)},
                                  {"tip", std::string_view(icon.tip)},
                                  {"hidden", icon.hidden}});
}

// Takes over only the fields that uFlags names, so a NIM_MODIFY with NIF_TIP alone keeps the icon
// and the callback. `full` is false for the short first form of the structure, whose tip holds 63
// characters and a terminator and which has no state fields to read.
void Apply(TrayIcon& icon, const NOTIFYICONDATA& data, bool full) {
    if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) icon.icon = data.hIcon;
    if (data.uFlags & NIF_TIP) icon.tip = Field(data.szTip, full ? sizeof data.szTip - 1 : 63);
    // The mask says which state bits the caller means; without NIS_HIDDEN in it, dwState leaves
    // the visibility as it was.
    if (full && (data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN))
        icon.hidden = (data.dwState & NIS_HIDDEN) != 0;
}

// An empty text takes the showing balloon down, without a journal line; any other text is
// journaled first and then shown, replacing what the entry showed before.
void Balloon(Entry& entry, const NOTIFYICONDATA& data) {
    auto& state = State();
    std::string text = Field(data.szInfo, sizeof data.szInfo - 1);
    const TrayIcon& icon = entry.icon;
    if (text.empty()) {
        if (!entry.balloon) return;
        entry.balloon = false;
        if (TrayHost* host = Host()) host->HideBalloon(icon);
        return;
    }
    std::string title = Field(data.szInfoTitle, sizeof data.szInfoTitle - 1);
    harness::Journal("notification", {{"window", static_cast<long long>(icon.window)},
                                      {"id", static_cast<long long>(icon.id)},
                                      {"title", std::string_view(title)},
                                      {"text", std::string_view(text)},
                                      {"level", std::string_view(LevelName(data.dwInfoFlags))}});
    entry.balloon = true;
    state.lastBalloon = std::make_pair(icon.window, icon.id);
    if (TrayHost* host = Host()) host->ShowBalloon(icon, title, text, data.dwInfoFlags);
}

// Drops only the layer's own record. Journal line and host calls are the caller's part and come
// first, as they need the entry that ends here.
void Erase(HWND window, UINT id) {
    auto& state = State();
    std::erase_if(state.icons,
                  [&](const Entry& e) { return e.icon.window == window && e.icon.id == id; });
    if (state.lastBalloon == std::make_pair(window, id)) state.lastBalloon.reset();
}

// The program gets the icon's id in wParam and the mouse or balloon message in lParam. The
// messages are queued, so a click returns before the program has handled it.
void Post(const TrayIcon& icon, std::initializer_list<UINT> messages) {
    if (icon.callbackMessage == 0) return;
    for (UINT m : messages) PostMessage(icon.window, icon.callbackMessage, icon.id, m);
}

// An icon whose window went without deleting it is gone too.
void DropOrphans() {
    // Walks a copy because ForgetTrayIconsOf erases from the list. For a window with two icons the
    // first call takes both, and the second finds nothing to do.
    for (auto& e : std::vector<Entry>(State().icons))
        if (!IsWindow(e.icon.window)) ForgetTrayIconsOf(e.icon.window);
}

// Every top-level window hears it, as Windows' programs hear a tray that starts again.
void TellTrayChanged() {
    PostMessage(HWND_BROADCAST, RegisterWindowMessage(kTaskbarCreated), 0, 0);
}

} // namespace

// Counts as made even when null, so Host() will not look for the desktop's tray afterwards. Icons
// already kept are not added to the new host.
void SetTrayHost(std::unique_ptr<TrayHost> host) {
    State().host = std::move(host);
    State().hostMade = true;
}

// True means the icon is there to be clicked, even if it has no callback message and so nothing is
// posted.
bool ClickTrayIcon(HWND window, UINT id, TrayClick how) {
    DropOrphans();
    Entry* entry = Find(window, id);
    if (entry == nullptr || entry->icon.hidden) return false;
    switch (how) {
    case TrayClick::Left: Post(entry->icon, {WM_LBUTTONDOWN, WM_LBUTTONUP}); break;
    case TrayClick::Double:
        Post(entry->icon, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
        break;
    case TrayClick::Right: Post(entry->icon, {WM_RBUTTONDOWN, WM_RBUTTONUP}); break;
    case TrayClick::Middle: Post(entry->icon, {WM_MBUTTONDOWN, WM_MBUTTONUP}); break;
    }
    return true;
}

// Hidden icons are not turned away here, as their balloons are shown all the same. The host is not
// told to hide the balloon.
bool ClickBalloon(HWND window, UINT id) {
    DropOrphans();
    Entry* entry = Find(window, id);
    if (entry == nullptr || !entry->balloon) return false;
    // A balloon that was clicked has gone from the screen.
    entry->balloon = false;
    if (State().lastBalloon == std::make_pair(window, id)) State().lastBalloon.reset();
    Post(entry->icon, {NIN_BALLOONUSERCLICK});
    return true;
}

bool ClickLastTrayIcon(TrayClick how) {
    DropOrphans();
    auto& icons = State().icons;
    // Newest first: of icons 1, 2 and 3 added in that order with 3 hidden, the click goes to 2.
    for (auto it = icons.rbegin(); it != icons.rend(); ++it)
        if (!it->icon.hidden) return ClickTrayIcon(it->icon.window, it->icon.id, how);
    return false;
}

bool ClickLastBalloon() {
    DropOrphans();
    // Read after DropOrphans, which clears it when the balloon's icon went with its window.
    auto last = State().lastBalloon;
    return last && ClickBalloon(last->first, last->second);
}

// The host reports this itself, so it gets no Remove. A hidden icon is in no tray and cannot be
// lost.
void TrayIconLost(HWND window, UINT id) {
    Entry* entry = Find(window, id);
    if (entry == nullptr || entry->icon.hidden) return;
    JournalIcon("lost", entry->icon);
    if (entry->balloon && State().host) State().host->HideBalloon(entry->icon);
    // Must be gone before the program answers the broadcast with NIM_ADD, which refuses an icon
    // that is still listed.
    Erase(window, id);
    TellTrayChanged();
}

void TrayAppeared() {
    TellTrayChanged();
}

// Collects copies first, since erasing while walking the list would break the walk. It uses the
// host only if one exists already; Host() would make a tray merely to remove icons from it.
void ForgetTrayIconsOf(HWND window) {
    auto& state = State();
    std::vector<Entry> gone;
    for (const auto& e : state.icons)
        if (e.icon.window == window) gone.push_back(e);
    for (const auto& e : gone) {
        JournalIcon("delete", e.icon);
        if (state.host && e.balloon) state.host->HideBalloon(e.icon);
        if (state.host && !e.icon.hidden) state.host->Remove(e.icon);
        Erase(e.icon.window, e.icon.id);
    }
}

// Destroys the host as well and clears hostMade, so the next need of a tray searches for one
// again. Nothing is journaled.
void ResetTray() {
    State() = TrayState{};
}

} // namespace win16::shell

BOOL WINAPI Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
    using namespace win16::shell;
    if (data == nullptr) return FALSE;
    // Larger structures than the known one pass as full; a smaller one must have exactly the size
    // of the first form.
    bool full = data->cbSize >= sizeof(NOTIFYICONDATA);
    if (!full && data->cbSize != NOTIFYICONDATA_V1_SIZE) return FALSE;
    if (!IsWindow(data->hWnd)) return FALSE;
    // Comes before Find, because dropping icons moves the entries that a pointer would refer to.
    DropOrphans();
    Entry* entry = Find(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD: {
        if (entry != nullptr) return FALSE;
        Entry added;
        added.icon.window = data->hWnd;
        added.icon.id = data->uID;
        Apply(added.icon, *data, full);
        // Without a host the journal is the tray. The host is asked before the icon is kept,
        // since asking may dispatch the desktop's messages, which look at the icons.
        TrayHost* host = added.icon.hidden ? nullptr : Host();
        if (host != nullptr && !host->Add(added.icon)) {
            JournalIcon("refused", added.icon);
            return FALSE;
        }
        JournalIcon("add", added.icon);
        auto& icons = State().icons;
        icons.push_back(added);
        // Works on the kept entry, not on `added`, so that the balloon flag lands in the list.
        if (full && (data->uFlags & NIF_INFO)) Balloon(icons.back(), *data);
        return TRUE;
    }
    case NIM_MODIFY: {
        if (entry == nullptr) return FALSE;
        // Read before Apply overwrites it: the host needs Add, Remove or Modify depending on the
        // change, not on the new state alone.
        bool wasHidden = entry->icon.hidden;
        Apply(entry->icon, *data, full);
        BOOL done = TRUE;
        // A call with only NIF_INFO skips the tray and the "modify" line and goes straight to the
        // balloon.
        if (data->uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE)) {
            TrayHost* host = Host();
            // An icon brought out that no tray shows stays hidden, its balloons still shown.
            if (host != nullptr && wasHidden && !entry->icon.hidden) {
                // Add may dispatch messages that change the list, so the host gets a copy and the
                // entry is looked up again afterwards.
                TrayIcon shown = entry->icon;
                done = host->Add(shown) ? TRUE : FALSE;
                entry = Find(data->hWnd, data->uID);
                if (entry == nullptr) return FALSE;
                // Only the visibility is taken back; a new tip, icon or callback stays, and the
                // caller gets FALSE.
                if (!done) entry->icon.hidden = true;
            } else if (host != nullptr && entry->icon.hidden) {
                // Removed once, on the change to hidden; an icon that was hidden already is not in
                // the host's tray.
                if (!wasHidden) host->Remove(entry->icon);
            } else if (host != nullptr) {
                host->Modify(entry->icon);
            }
            JournalIcon("modify", entry->icon);
        }
        if (full && (data->uFlags & NIF_INFO)) Balloon(*entry, *data);
        return done;
    }
    case NIM_DELETE:
        if (entry == nullptr) return FALSE;
        JournalIcon("delete", entry->icon);
        if (entry->balloon)
            if (TrayHost* host = Host()) host->HideBalloon(entry->icon);
        if (TrayHost* host = Host(); host != nullptr && !entry->icon.hidden)
            host->Remove(entry->icon);
        Erase(data->hWnd, data->uID);
        return TRUE;
    default: return FALSE;
    }
}
