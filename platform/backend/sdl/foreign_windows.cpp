// Other programs' windows on an X display (see foreign_windows.h).
//
// The windows are the window manager's client list (_NET_CLIENT_LIST), or the root window's
// children where no manager keeps one, whose _NET_WM_PID is one of the processes or of their
// descendants (a reader command that is a script starting xterm owns no window itself). A window
// is iconic when its WM_STATE says so or _NET_WM_STATE holds _NET_WM_STATE_HIDDEN. Restoring and
// raising both ask the window manager to activate the window (_NET_ACTIVE_WINDOW, as a pager
// asks, which a manager obeys without its focus-stealing rules), which de-iconifies and raises
// it; the window is also mapped and raised by ICCCM's rules for a display without a manager.
#include "backend/sdl/foreign_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>

namespace win16::backend {

struct ForeignWindows::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display != nullptr) XCloseDisplay(display);
    }
    Atom Intern(const char* name) { return XInternAtom(display, name, False); }
};

namespace {

// A property's items, as Xlib hands them out (32-bit formats as longs).
std::vector<unsigned long> LongProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        auto* longs = reinterpret_cast<unsigned long*>(data);
        items.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return items;
}

// Every descendant of the processes, with the processes themselves, from /proc's parent links.
std::set<int> WithDescendants(std::span<const int> processes) {
    std::multimap<int, int> children;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            int pid = std::atoi(entry->d_name);
            if (pid <= 0) continue;
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
            FILE* file = std::fopen(path, "r");
            if (file == nullptr) continue;
            char line[512] = "";
            size_t got = std::fread(line, 1, sizeof line - 1, file);
            std::fclose(file);
            line[got] = 0;
            // The command's name may hold blanks and parentheses: the fields follow its last ")".
            const char* close = std::strrchr(line, ')');
            int parent = 0;
            char state = 0;
            if (close != nullptr && std::sscanf(close + 1, " %c %d", &state, &parent) == 2)
                children.emplace(parent, pid);
        }
        closedir(proc);
    }
    std::set<int> all(processes.begin(), processes.end());
    std::vector<int> pending(processes.begin(), processes.end());
    while (!pending.empty()) {
        int pid = pending.back();
        pending.pop_back();
        auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it)
            if (all.insert(it->second).second) pending.push_back(it->second);
    }
    return all;
}

void SendToRoot(Display* display, Window window, Atom message, long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

ForeignWindows::ForeignWindows() = default;
ForeignWindows::~ForeignWindows() = default;

ForeignWindows::Connection* ForeignWindows::Open() {
    if (connection_ == nullptr) {
        connection_ = std::make_unique<Connection>();
        connection_->display = XOpenDisplay(nullptr);
    }
    return connection_->display != nullptr ? connection_.get() : nullptr;
}

std::vector<uint64_t> ForeignWindows::OfProcesses(std::span<const int> processes) {
    Connection* c = Open();
    if (c == nullptr || processes.empty()) return {};
    Display* display = c->display;
    Window root = DefaultRootWindow(display);
    std::vector<unsigned long> candidates =
        LongProperty(display, root, c->Intern("_NET_CLIENT_LIST"), XA_WINDOW);
    if (candidates.empty()) {
        Window rootOut = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootOut, &parent, &list, &count) != 0 && list != nullptr) {
            candidates.assign(list, list + count);
            XFree(list);
        }
    }
    std::set<int> owners = WithDescendants(processes);
    Atom pidAtom = c->Intern("_NET_WM_PID");
    std::vector<uint64_t> found;
    for (unsigned long window : candidates) {
        auto pid = LongProperty(display, window, pidAtom, XA_CARDINAL);
        if (!pid.empty() && owners.contains(static_cast<int>(pid[0]))) found.push_back(window);
    }
    return found;
}

bool ForeignWindows::Iconic(uint64_t window) {
    Connection* c = Open();
    if (c == nullptr) return false;
    Atom wmState = c->Intern("WM_STATE");
    auto state = LongProperty(c->display, window, wmState, wmState);
    if (!state.empty() && state[0] == IconicState) return true;
    auto netState = LongProperty(c->display, window, c->Intern("_NET_WM_STATE"), XA_ATOM);
    Atom hidden = c->Intern("_NET_WM_STATE_HIDDEN");
    for (unsigned long atom : netState)
        if (atom == hidden) return true;
    return false;
}

std::string ForeignWindows::Title(uint64_t window) {
    Connection* c = Open();
    if (c == nullptr) return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(c->display, window, c->Intern("_NET_WM_NAME"), 0, 1024, False,
                           c->Intern("UTF8_STRING"), &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(c->display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Both ways to the front end in the manager's activation; a minimised window is mapped first.
bool ForeignWindows::BringForward(uint64_t window, bool map) {
    Connection* c = Open();
    if (c == nullptr) return false;
    if (map)
        XMapRaised(c->display, window);
    else
        XRaiseWindow(c->display, window);
    SendToRoot(c->display, window, c->Intern("_NET_ACTIVE_WINDOW"), 2, CurrentTime);
    XFlush(c->display);
    return true;
}

bool ForeignWindows::Restore(uint64_t window) {
    return BringForward(window, true);
}

bool ForeignWindows::Raise(uint64_t window) {
    return BringForward(window, false);
}

} // namespace win16::backend
