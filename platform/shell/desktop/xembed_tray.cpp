#include "shell/desktop/xembed_tray.h"

#include "kernel/codepage.h"

#include <win16/dllservice.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace win16::shell {

struct XEmbedTray::Connection {
    Display* display = nullptr;
    Atom selection = None; // _NET_SYSTEM_TRAY_S<screen>
    Atom opcode = None;    // _NET_SYSTEM_TRAY_OPCODE
    Atom manager = None;   // MANAGER, a new tray's announcement on the root window
    Atom info = None;      // _XEMBED_INFO
    Atom name = None;      // _NET_WM_NAME
    Atom utf8 = None;      // UTF8_STRING
    ~Connection() {
        if (display != nullptr) XCloseDisplay(display);
    }
};

struct XEmbedTray::Embedded {
    HWND window = 0;
    UINT id = 0;
    Window x = None;
    IconPixels pixels;
};

namespace {

constexpr long kRequestDock = 0;
constexpr long kXEmbedMapped = 1;
// The size the window asks for; the tray gives it what its row holds.
constexpr int kWindowSize = 24;

// A tray that went away while a request was under way answers with an X error, which must not
// end the program as Xlib's own handler would.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

class ErrorsIgnored {
  public:
    explicit ErrorsIgnored(Display* display) : display_(display) {
        previous_ = XSetErrorHandler(IgnoreError);
    }
    ~ErrorsIgnored() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

  private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

void SetTitle(Display* display, Window window, Atom name, Atom utf8, const std::string& ansi) {
    std::string text = kernel::Utf8FromAnsi(ansi);
    XChangeProperty(display, window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XStoreName(display, window, ansi.c_str());
}

} // namespace

std::unique_ptr<XEmbedTray> XEmbedTray::Open() {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) return nullptr;
    Display* d = connection->display;
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    connection->selection = XInternAtom(d, selection.c_str(), False);
    connection->opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    connection->manager = XInternAtom(d, "MANAGER", False);
    connection->info = XInternAtom(d, "_XEMBED_INFO", False);
    connection->name = XInternAtom(d, "_NET_WM_NAME", False);
    connection->utf8 = XInternAtom(d, "UTF8_STRING", False);
    return std::make_unique<XEmbedTray>(Key{}, std::move(connection));
}

XEmbedTray::XEmbedTray(Key, std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {
    waitId_ = service::RegisterWaitSource(ConnectionNumber(connection_->display), true, false,
                                          [this](bool, bool) { OnEvents(); });
    // A tray that starts announces itself to the root window's structure listeners.
    XSelectInput(connection_->display, DefaultRootWindow(connection_->display),
                 StructureNotifyMask);
    WatchTray();
    OnEvents();
}

void XEmbedTray::OnChange(std::function<void()> appeared, std::function<void(HWND, UINT)> lost) {
    appeared_ = std::move(appeared);
    lost_ = std::move(lost);
}

// The tray's window is watched so that its end is seen; the selection's owner is asked again,
// since a tray may have come or gone since the last look.
void XEmbedTray::WatchTray() {
    Connection& c = *connection_;
    Window tray = XGetSelectionOwner(c.display, c.selection);
    if (tray == tray_) return;
    tray_ = tray;
    if (tray != None) {
        ErrorsIgnored guard(c.display);
        XSelectInput(c.display, tray, StructureNotifyMask);
    }
}

// The tray went, and the icons with it: their windows (which the X server handed back to the
// root window) are destroyed, and each is reported lost.
void XEmbedTray::TrayGone() {
    tray_ = None;
    std::vector<Embedded> gone;
    gone.swap(embedded_);
    {
        ErrorsIgnored guard(connection_->display);
        for (const auto& e : gone) XDestroyWindow(connection_->display, e.x);
    }
    for (const auto& e : gone)
        if (lost_) lost_(e.window, e.id);
}

XEmbedTray::~XEmbedTray() {
    if (waitId_ != 0) service::UnregisterWaitSource(waitId_);
    for (const auto& e : embedded_) XDestroyWindow(connection_->display, e.x);
    XFlush(connection_->display);
}

XEmbedTray::Embedded* XEmbedTray::Find(const TrayIcon& icon) {
    for (auto& e : embedded_)
        if (e.window == icon.window && e.id == icon.id) return &e;
    return nullptr;
}

bool XEmbedTray::Docked(const TrayIcon& icon) const {
    for (const auto& e : embedded_)
        if (e.window == icon.window && e.id == icon.id) return true;
    return false;
}

bool XEmbedTray::Dock(const TrayIcon& icon, const IconPixels& pixels) {
    Connection& c = *connection_;
    WatchTray();
    Window tray = tray_;
    if (tray == None || Find(icon) != nullptr) return false;
    Window root = DefaultRootWindow(c.display);
    Window window = XCreateSimpleWindow(c.display, root, 0, 0, kWindowSize, kWindowSize, 0, 0, 0);
    // The tray's own background shows where the icon is transparent.
    XSetWindowBackgroundPixmap(c.display, window, ParentRelative);
    XSelectInput(c.display, window, ExposureMask | ButtonPressMask | StructureNotifyMask);
    long info[2] = {0, kXEmbedMapped};
    XChangeProperty(c.display, window, c.info, c.info, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XSizeHints hints{};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = hints.min_height = kWindowSize;
    hints.base_width = hints.base_height = kWindowSize;
    XSetWMNormalHints(c.display, window, &hints);
    SetTitle(c.display, window, c.name, c.utf8, icon.tip);
    {
        ErrorsIgnored guard(c.display);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = tray;
        request.xclient.message_type = c.opcode;
        request.xclient.format = 32;
        request.xclient.data.l[0] = CurrentTime;
        request.xclient.data.l[1] = kRequestDock;
        request.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(c.display, tray, False, NoEventMask, &request);
    }
    embedded_.push_back(Embedded{icon.window, icon.id, window, pixels});
    OnEvents();
    // The tray may have gone meanwhile.
    return Find(icon) != nullptr;
}

void XEmbedTray::Update(const TrayIcon& icon, const IconPixels& pixels) {
    Embedded* e = Find(icon);
    if (e == nullptr) return;
    e->pixels = pixels;
    SetTitle(connection_->display, e->x, connection_->name, connection_->utf8, icon.tip);
    XClearArea(connection_->display, e->x, 0, 0, 0, 0, True);
    OnEvents();
}

void XEmbedTray::Undock(const TrayIcon& icon) {
    for (auto it = embedded_.begin(); it != embedded_.end(); ++it) {
        if (it->window != icon.window || it->id != icon.id) continue;
        {
            ErrorsIgnored guard(connection_->display);
            XDestroyWindow(connection_->display, it->x);
        }
        embedded_.erase(it);
        OnEvents();
        return;
    }
}

// The icon, scaled to the window's size, over the background the window was cleared to.
void XEmbedTray::Paint(const Embedded& e) {
    Display* d = connection_->display;
    Window root;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, e.x, &root, &x, &y, &width, &height, &border, &depth)) return;
    XClearWindow(d, e.x);
    if (e.pixels.size == 0 || width == 0 || height == 0) return;
    GC gc = XCreateGC(d, e.x, 0, nullptr);
    unsigned side = width < height ? width : height;
    int left = static_cast<int>((width - side) / 2), top = static_cast<int>((height - side) / 2);
    for (unsigned ty = 0; ty < side; ++ty)
        for (unsigned tx = 0; tx < side; ++tx) {
            int sx = static_cast<int>(tx * e.pixels.size / side);
            int sy = static_cast<int>(ty * e.pixels.size / side);
            if (!e.pixels.Opaque(sx, sy)) continue;
            // The display's own colour for the pixel: a true-colour screen takes it as it is.
            XSetForeground(d, gc, e.pixels.Rgb(sx, sy));
            XDrawPoint(d, e.x, gc, left + static_cast<int>(tx), top + static_cast<int>(ty));
        }
    XFreeGC(d, gc);
}

// Every call that waits for the server (XSync, XGetGeometry) may read events into Xlib's queue,
// which the socket then no longer announces: each request ends by taking them all.
void XEmbedTray::OnEvents() {
    Display* d = connection_->display;
    XFlush(d);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == ClientMessage && event.xclient.message_type == connection_->manager &&
            static_cast<Atom>(event.xclient.data.l[1]) == connection_->selection) {
            WatchTray();
            if (appeared_) appeared_();
            continue;
        }
        if (event.type == DestroyNotify && tray_ != None && event.xdestroywindow.window == tray_) {
            TrayGone();
            continue;
        }
        Embedded* e = nullptr;
        for (auto& candidate : embedded_)
            if (candidate.x == event.xany.window) e = &candidate;
        if (e == nullptr) continue;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) Paint(*e);
            break;
        case ConfigureNotify: XClearArea(d, e->x, 0, 0, 0, 0, True); break;
        case ButtonPress: {
            HWND window = e->window;
            UINT id = e->id;
            if (event.xbutton.button == Button1) {
                ClickTrayIcon(window, id, TrayClick::Left);
            } else if (event.xbutton.button == Button3) {
                // A menu opens where the click was.
                SetCursorPos(event.xbutton.x_root, event.xbutton.y_root);
                ClickTrayIcon(window, id, TrayClick::Right);
            } else if (event.xbutton.button == Button2) {
                ClickTrayIcon(window, id, TrayClick::Middle);
            }
            break;
        }
        default: break;
        }
    }
    XFlush(d);
}

} // namespace win16::shell
