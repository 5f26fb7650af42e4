// The desktop's tray on the session bus: each icon as a StatusNotifierItem, registered with the
// desktop's org.kde.StatusNotifierWatcher (KDE, Xfce, Cinnamon, GNOME with its AppIndicator
// extension) while a StatusNotifierHost, the panel that draws them, is registered with it, and
// each balloon as a notification of org.freedesktop.Notifications whose default action is the
// balloon's click. Only on a display, and only where a session bus is named: a headless run, or
// one without a bus, keeps the journal alone.
#include "kernel/codepage.h"
#include "shell/desktop/icon_pixels.h"
#include "shell/desktop/session_bus.h"
#include "shell/desktop/xembed_tray.h"
#include "shell/notify_icon.h"

#include <shellapi.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace win16::shell {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
// How long the watcher may take to say whether a host shows its items; the program waits that
// long at most, at a minimising or a change of the desktop's tray. A watcher answers in a few
// milliseconds; a busy machine may take a good part of a second.
constexpr int kHostAnswerMs = 2000;

constexpr const char* kItemXml =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
    "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node><interface name=\"org.kde.StatusNotifierItem\">"
    "<property name=\"Category\" type=\"s\" access=\"read\"/>"
    "<property name=\"Id\" type=\"s\" access=\"read\"/>"
    "<property name=\"Title\" type=\"s\" access=\"read\"/>"
    "<property name=\"Status\" type=\"s\" access=\"read\"/>"
    "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
    "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
    "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
    "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
    "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
    "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
    "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewToolTip\"/>"
    "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
    "</interface>"
    "<interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"out\"/></method>"
    "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"a{sv}\" direction=\"out\"/></method>"
    "</interface>"
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>"
    "</interface></node>\n";

// Text of the code page as the bus wants it, valid UTF-8 always.
std::string Utf8(std::string_view ansi) {
    return kernel::Utf8FromAnsi(ansi);
}

// Mail headers are outside text: a server that reads markup gets them as plain characters.
std::string EscapeMarkup(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The program's name as the desktop shows it: its module name, "POSTLET" as "Postlet".
std::string ProgramName(HWND window) {
    char path[260] = "";
    GetModuleFileName(GetWindowWord(window, GWW_HINSTANCE), path, sizeof path);
    std::string name = path;
    if (auto slash = name.find_last_of("\\/:"); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        name[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return name.empty() ? std::string("Program") : name;
}

// Appenders of the bus's types.
void AppendString(DBusMessageIter* into, const std::string& text) {
    const char* value = text.c_str();
    dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &value);
}

void AppendInt(DBusMessageIter* into, int32_t value) {
    dbus_message_iter_append_basic(into, DBUS_TYPE_INT32, &value);
}

void AppendBytes(DBusMessageIter* into, const std::vector<uint8_t>& bytes) {
    DBusMessageIter array;
    dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE_AS_STRING, &array);
    const uint8_t* data = bytes.data();
    dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data,
                                         static_cast<int>(bytes.size()));
    dbus_message_iter_close_container(into, &array);
}

// a(iiay): the icon in one size, or none.
void AppendPixmaps(DBusMessageIter* into, const IconPixels& pixels) {
    DBusMessageIter array;
    dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "(iiay)", &array);
    if (pixels.size > 0) {
        DBusMessageIter pixmap;
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &pixmap);
        AppendInt(&pixmap, pixels.size);
        AppendInt(&pixmap, pixels.size);
        AppendBytes(&pixmap, pixels.argb);
        dbus_message_iter_close_container(&array, &pixmap);
    }
    dbus_message_iter_close_container(into, &array);
}

struct Item {
    TrayIcon icon;
    std::string service; // the item's bus name, empty when it has none
    IconPixels pixels;
};

struct Shown {
    uint32_t id = 0;     // the server's number for the notification now shown, 0 for none
    std::string server;  // the server's unique name, the only sender its signals count from
    uint64_t latest = 0; // the last request, so that an older answer closes what it showed
};

class DesktopTray : public TrayHost {
  public:
    // `bus` may be null: the icons then go into the X display's tray, and balloons nowhere.
    explicit DesktopTray(std::unique_ptr<SessionBus> bus) : bus_(std::move(bus)) {
        if (!bus_) return;
        bus_->SetHandler([this](DBusMessage* message) { return Handle(message); });
        bus_->AddMatch(std::string("type='signal',sender='org.freedesktop.DBus',interface='"
                                   "org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                       kWatcher + "'");
        bus_->AddMatch(std::string("type='signal',interface='") + kNotifications + "'");
        // A watcher shows nothing by itself: the hosts that draw its items come and go.
        bus_->AddMatch(std::string("type='signal',interface='") + kWatcher + "'");
        Message call(dbus_message_new_method_call(kNotifications, kNotificationsPath,
                                                  kNotifications, "GetCapabilities"));
        bus_->Call(call.get(), [this](DBusMessage* reply) { NoteCapabilities(reply); });
    }

    bool Add(const TrayIcon& icon) override {
        Item item;
        item.icon = icon;
        item.pixels = PixelsOf(icon.icon);
        bool watcher = false;
        // A bus that went away takes no more names; the X display's tray may still.
        if (bus_ && bus_->connected()) {
            watcher = WatcherPresent() && HostPresent();
            std::string service = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                                  std::to_string(++itemCount_);
            DBusError error;
            dbus_error_init(&error);
            int answer = dbus_bus_request_name(bus_->connection(), service.c_str(),
                                               DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
            dbus_error_free(&error);
            bus_->Pump();
            if (answer == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) item.service = service;
        }
        items_.push_back(item);
        // The watcher's answer comes later; until then the icon counts as shown, and a refusal
        // sends it to the X display's tray.
        if (watcher && !item.service.empty()) {
            Register(items_.back());
            return true;
        }
        if (Embed(items_.back())) return true;
        Drop(icon.window, icon.id);
        return false;
    }

    void Modify(const TrayIcon& icon) override {
        Item* item = Find(icon.window, icon.id);
        if (item == nullptr) return;
        bool newIcon = item->icon.icon != icon.icon;
        bool newTip = item->icon.tip != icon.tip;
        item->icon = icon;
        if (newIcon) item->pixels = PixelsOf(icon.icon);
        if (xembed_ && xembed_->Docked(icon) && (newIcon || newTip))
            xembed_->Update(icon, item->pixels);
        if (item->service.empty()) return;
        if (newIcon) Signal("NewIcon");
        if (newIcon || newTip) Signal("NewToolTip");
    }

    void Remove(const TrayIcon& icon) override {
        if (xembed_) xembed_->Undock(icon);
        // The watcher sees the name go, and the item with it.
        Drop(icon.window, icon.id);
    }

    void ShowBalloon(const TrayIcon& icon, const std::string& title, const std::string& text,
                     DWORD) override {
        if (!bus_) return;
        auto key = std::make_pair(icon.window, icon.id);
        Shown& shown = balloons_[key];
        uint64_t request = ++requests_;
        shown.latest = request;
        Message call(dbus_message_new_method_call(kNotifications, kNotificationsPath,
                                                  kNotifications, "Notify"));
        DBusMessageIter args;
        dbus_message_iter_init_append(call.get(), &args);
        AppendString(&args, ProgramName(icon.window));
        uint32_t replaces = shown.id;
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
        AppendString(&args, "");
        AppendString(&args, Utf8(title));
        AppendString(&args, bodyMarkup_ ? EscapeMarkup(Utf8(text)) : Utf8(text));
        DBusMessageIter actions;
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING,
                                         &actions);
        AppendString(&actions, "default");
        AppendString(&actions, "Open");
        dbus_message_iter_close_container(&args, &actions);
        AppendHints(&args, PixelsOf(icon.icon));
        AppendInt(&args, -1); // the server's own time
        bus_->Call(call.get(),
                   [this, key, request](DBusMessage* reply) { NoteShown(key, request, reply); });
    }

    void HideBalloon(const TrayIcon& icon) override {
        auto it = balloons_.find(std::make_pair(icon.window, icon.id));
        if (it == balloons_.end()) return;
        // An answer still to come closes what it shows.
        it->second.latest = ++requests_;
        Close(it->second);
    }

  private:
    Item* Find(HWND window, UINT id) {
        for (auto& item : items_)
            if (item.icon.window == window && item.icon.id == id) return &item;
        return nullptr;
    }

    // The item a method call is for: by the bus name it was sent to.
    Item* ItemFor(DBusMessage* message) {
        const char* destination = dbus_message_get_destination(message);
        for (auto& item : items_)
            if (destination != nullptr && item.service == destination) return &item;
        return items_.empty() ? nullptr : &items_.front();
    }

    // Without a watcher the bus daemon answers with an error, and the icon goes into the X
    // display's tray instead, where there is one; a watcher that comes later takes it back.
    void Register(const Item& item) {
        Message call(dbus_message_new_method_call(kWatcher, kWatcherPath, kWatcher,
                                                  "RegisterStatusNotifierItem"));
        DBusMessageIter args;
        dbus_message_iter_init_append(call.get(), &args);
        AppendString(&args, item.service);
        HWND window = item.icon.window;
        UINT id = item.icon.id;
        bus_->Call(call.get(), [this, window, id](DBusMessage* reply) {
            Item* registered = Find(window, id);
            if (registered == nullptr) return;
            bool taken =
                reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
            if (taken) {
                if (xembed_) xembed_->Undock(registered->icon);
            } else if (!Embed(*registered)) {
                Lose(window, id);
            }
        });
    }

    // Whether the bus has a StatusNotifierWatcher now (the bus daemon answers at once).
    bool WatcherPresent() {
        DBusError error;
        dbus_error_init(&error);
        bool present = dbus_bus_name_has_owner(bus_->connection(), kWatcher, &error) != FALSE;
        dbus_error_free(&error);
        bus_->Pump();
        return present;
    }

    // Whether a StatusNotifierHost (the panel that draws the items) has registered with the
    // watcher: a watcher without one shows no icon. A watcher that cannot say (no such property,
    // no answer in time) is taken to have one, as a watcher that takes the item is.
    bool HostPresent() {
        Message call(dbus_message_new_method_call(kWatcher, kWatcherPath, kProperties, "Get"));
        const char* interface = kWatcher;
        const char* property = "IsStatusNotifierHostRegistered";
        dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                 &property, DBUS_TYPE_INVALID);
        DBusError error;
        dbus_error_init(&error);
        Message reply(dbus_connection_send_with_reply_and_block(bus_->connection(), call.get(),
                                                                kHostAnswerMs, &error));
        dbus_error_free(&error);
        bus_->Pump();
        DBusMessageIter args, value;
        if (!reply || !dbus_message_iter_init(reply.get(), &args) ||
            dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
            return true;
        dbus_message_iter_recurse(&args, &value);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) return true;
        dbus_bool_t registered = TRUE;
        dbus_message_iter_get_basic(&value, &registered);
        return registered != FALSE;
    }

    // A tray on the bus came (a watcher with a host): the items are registered with it, and the
    // program hears that a tray started.
    void TrayCame() {
        for (const auto& item : items_)
            if (!item.service.empty()) Register(item);
        TrayAppeared();
    }

    // Into the X display's tray: false when the display has none. The display is opened on the
    // first icon that needs it and then kept, so that a tray that starts later is seen.
    bool Embed(const Item& item) {
        if (!xembedTried_) {
            xembedTried_ = true;
            xembed_ = XEmbedTray::Open();
            if (xembed_)
                xembed_->OnChange([] { TrayAppeared(); },
                                  [this](HWND window, UINT id) { Lose(window, id); });
        }
        if (!xembed_) return false;
        return xembed_->Docked(item.icon) || xembed_->Dock(item.icon, item.pixels);
    }

    // The icons the watcher showed, when it or the bus goes: into the X display's tray, or lost.
    void WatcherGone() {
        std::vector<std::pair<HWND, UINT>> lost;
        for (const auto& item : items_)
            if (!(xembed_ && xembed_->Docked(item.icon)) && !Embed(item))
                lost.emplace_back(item.icon.window, item.icon.id);
        for (const auto& [window, id] : lost) Lose(window, id);
    }

    // The item is forgotten, with its bus name.
    void Drop(HWND window, UINT id) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->icon.window != window || it->icon.id != id) continue;
            if (!it->service.empty() && bus_ && bus_->connected()) {
                DBusError error;
                dbus_error_init(&error);
                dbus_bus_release_name(bus_->connection(), it->service.c_str(), &error);
                dbus_error_free(&error);
                bus_->Pump();
            }
            items_.erase(it);
            return;
        }
    }

    // No tray shows the icon any longer: the layer hears of it, and the program with it.
    void Lose(HWND window, UINT id) {
        Drop(window, id);
        TrayIconLost(window, id);
    }

    void Signal(const char* name) {
        Message signal(dbus_message_new_signal(kItemPath, kItemInterface, name));
        bus_->Send(signal.get());
    }

    void Close(Shown& shown) {
        if (shown.id == 0) return;
        Message call(dbus_message_new_method_call(kNotifications, kNotificationsPath,
                                                  kNotifications, "CloseNotification"));
        uint32_t id = shown.id;
        dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        bus_->Send(call.get());
        shown.id = 0;
    }

    void AppendHints(DBusMessageIter* into, const IconPixels& pixels) {
        DBusMessageIter hints;
        dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "{sv}", &hints);
        if (pixels.size > 0) {
            DBusMessageIter entry, variant, image;
            dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            AppendString(&entry, "image-data");
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "(iiibiiay)", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &image);
            AppendInt(&image, pixels.size);
            AppendInt(&image, pixels.size);
            AppendInt(&image, pixels.size * 4);
            dbus_bool_t alpha = TRUE;
            dbus_message_iter_append_basic(&image, DBUS_TYPE_BOOLEAN, &alpha);
            AppendInt(&image, 8);
            AppendInt(&image, 4);
            AppendBytes(&image, pixels.rgba);
            dbus_message_iter_close_container(&variant, &image);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&hints, &entry);
        }
        dbus_message_iter_close_container(into, &hints);
    }

    void NoteCapabilities(DBusMessage* reply) {
        if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
            return;
        DBusMessageIter args, array;
        if (!dbus_message_iter_init(reply, &args) ||
            dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
            return;
        bool markup = false;
        dbus_message_iter_recurse(&args, &array);
        while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
            const char* capability = nullptr;
            dbus_message_iter_get_basic(&array, &capability);
            if (std::string_view(capability) == "body-markup") markup = true;
            dbus_message_iter_next(&array);
        }
        bodyMarkup_ = markup;
    }

    void NoteShown(std::pair<HWND, UINT> key, uint64_t request, DBusMessage* reply) {
        uint32_t id = 0;
        if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
            !dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
            return;
        auto it = balloons_.find(key);
        if (it == balloons_.end()) return;
        Shown shown;
        shown.id = id;
        shown.server =
            dbus_message_get_sender(reply) != nullptr ? dbus_message_get_sender(reply) : "";
        if (request != it->second.latest) {
            // Another balloon, or none, has been asked for since.
            if (id != it->second.id) Close(shown);
            return;
        }
        it->second.id = shown.id;
        it->second.server = shown.server;
    }

    // A signal of the notification server's, from the one that showed the balloon only.
    Shown* BalloonOf(DBusMessage* message, uint32_t id, std::pair<HWND, UINT>& key) {
        const char* sender = dbus_message_get_sender(message);
        for (auto& [k, shown] : balloons_)
            if (shown.id != 0 && shown.id == id && sender != nullptr && shown.server == sender) {
                key = k;
                return &shown;
            }
        return nullptr;
    }

    bool Handle(DBusMessage* message) {
        if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            // The names went with the connection.
            for (auto& item : items_) item.service.clear();
            WatcherGone();
            return true;
        }
        if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
            const char *name = nullptr, *before = nullptr, *after = nullptr;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                      &before, DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
                std::string_view(name) == kWatcher) {
                if (*after == '\0')
                    WatcherGone();
                else if (HostPresent())
                    TrayCame();
            }
            return false;
        }
        // Anyone may send these: the watcher itself is asked what holds.
        if (dbus_message_is_signal(message, kWatcher, "StatusNotifierHostRegistered")) {
            if (WatcherPresent() && HostPresent()) TrayCame();
            return true;
        }
        if (dbus_message_is_signal(message, kWatcher, "StatusNotifierHostUnregistered")) {
            if (!WatcherPresent() || !HostPresent()) WatcherGone();
            return true;
        }
        if (dbus_message_is_signal(message, kNotifications, "ActionInvoked")) {
            uint32_t id = 0;
            const char* action = nullptr;
            std::pair<HWND, UINT> key;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING,
                                      &action, DBUS_TYPE_INVALID) &&
                std::string_view(action) == "default")
                if (Shown* shown = BalloonOf(message, id, key)) {
                    shown->id = 0;
                    ClickBalloon(key.first, key.second);
                }
            return true;
        }
        if (dbus_message_is_signal(message, kNotifications, "NotificationClosed")) {
            uint32_t id = 0, reason = 0;
            std::pair<HWND, UINT> key;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32,
                                      &reason, DBUS_TYPE_INVALID))
                if (Shown* shown = BalloonOf(message, id, key)) shown->id = 0;
            return true;
        }
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL ||
            std::string_view(dbus_message_get_path(message) ? dbus_message_get_path(message)
                                                            : "") != kItemPath)
            return false;
        Item* item = ItemFor(message);
        if (item == nullptr) return false;
        if (dbus_message_is_method_call(message, kIntrospectable, "Introspect")) {
            Message reply(dbus_message_new_method_return(message));
            dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &kItemXml, DBUS_TYPE_INVALID);
            bus_->Send(reply.get());
            return true;
        }
        if (dbus_message_is_method_call(message, kProperties, "Get")) return Get(*item, message);
        if (dbus_message_is_method_call(message, kProperties, "GetAll"))
            return GetAll(*item, message);
        static const std::pair<const char*, TrayClick> clicks[] = {
            {"Activate", TrayClick::Left},
            {"SecondaryActivate", TrayClick::Middle},
            {"ContextMenu", TrayClick::Right},
        };
        for (const auto& [method, click] : clicks) {
            if (!dbus_message_is_method_call(message, kItemInterface, method)) continue;
            int32_t x = 0, y = 0;
            dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y,
                                  DBUS_TYPE_INVALID);
            Message reply(dbus_message_new_method_return(message));
            bus_->Send(reply.get());
            // A menu opens where the desktop says the click was.
            if (click == TrayClick::Right && (x != 0 || y != 0)) SetCursorPos(x, y);
            ClickTrayIcon(item->icon.window, item->icon.id, click);
            return true;
        }
        if (dbus_message_is_method_call(message, kItemInterface, "Scroll")) {
            Message reply(dbus_message_new_method_return(message));
            bus_->Send(reply.get());
            return true;
        }
        Message error(dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD,
                                             "No such method of the tray icon"));
        bus_->Send(error.get());
        return true;
    }

    // One property's value, as a variant.
    bool AppendProperty(const Item& item, std::string_view name, DBusMessageIter* into) {
        auto variant = [&](const char* signature, auto&& fill) {
            DBusMessageIter v;
            dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, signature, &v);
            fill(&v);
            dbus_message_iter_close_container(into, &v);
            return true;
        };
        auto text = [&](const std::string& value) {
            return variant("s", [&](DBusMessageIter* v) { AppendString(v, value); });
        };
        if (name == "Category") return text("Communications");
        if (name == "Id") {
            std::string id = ProgramName(item.icon.window);
            for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text(id + "-" + std::to_string(item.icon.id));
        }
        if (name == "Title") return text(ProgramName(item.icon.window));
        if (name == "Status") return text("Active");
        if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
            name == "AttentionMovieName")
            return text("");
        if (name == "WindowId") return variant("i", [&](DBusMessageIter* v) { AppendInt(v, 0); });
        if (name == "ItemIsMenu")
            return variant("b", [&](DBusMessageIter* v) {
                dbus_bool_t no = FALSE;
                dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &no);
            });
        if (name == "IconPixmap")
            return variant("a(iiay)", [&](DBusMessageIter* v) { AppendPixmaps(v, item.pixels); });
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
            return variant("a(iiay)", [&](DBusMessageIter* v) { AppendPixmaps(v, IconPixels{}); });
        if (name == "ToolTip")
            return variant("(sa(iiay)ss)", [&](DBusMessageIter* v) {
                DBusMessageIter tip;
                dbus_message_iter_open_container(v, DBUS_TYPE_STRUCT, nullptr, &tip);
                AppendString(&tip, "");
                AppendPixmaps(&tip, item.pixels);
                AppendString(&tip, Utf8(item.icon.tip));
                AppendString(&tip, "");
                dbus_message_iter_close_container(v, &tip);
            });
        return false;
    }

    bool Get(const Item& item, DBusMessage* message) {
        const char *interface = nullptr, *name = nullptr;
        Message reply(dbus_message_new_method_return(message));
        DBusMessageIter args;
        dbus_message_iter_init_append(reply.get(), &args);
        if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                   &name, DBUS_TYPE_INVALID) ||
            !AppendProperty(item, name, &args)) {
            Message error(dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_PROPERTY,
                                                 "No such property of the tray icon"));
            bus_->Send(error.get());
            return true;
        }
        bus_->Send(reply.get());
        return true;
    }

    bool GetAll(const Item& item, DBusMessage* message) {
        Message reply(dbus_message_new_method_return(message));
        DBusMessageIter args, dict;
        dbus_message_iter_init_append(reply.get(), &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
        const char* interface = nullptr;
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interface,
                                  DBUS_TYPE_INVALID) &&
            std::string_view(interface) == kItemInterface)
            for (const char* name :
                 {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap",
                  "OverlayIconName", "OverlayIconPixmap", "AttentionIconName",
                  "AttentionIconPixmap", "AttentionMovieName", "ToolTip", "ItemIsMenu"}) {
                DBusMessageIter entry;
                dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                AppendString(&entry, name);
                AppendProperty(item, name, &entry);
                dbus_message_iter_close_container(&dict, &entry);
            }
        dbus_message_iter_close_container(&args, &dict);
        bus_->Send(reply.get());
        return true;
    }

    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<XEmbedTray> xembed_;
    bool xembedTried_ = false;
    std::vector<Item> items_;
    std::map<std::pair<HWND, UINT>, Shown> balloons_;
    int itemCount_ = 0;
    uint64_t requests_ = 0;
    // Until the server says, it is taken to read markup, so that no header can be read as such.
    bool bodyMarkup_ = true;
};

} // namespace

} // namespace win16::shell

// The library's one entry, found by name: the tray on the bus at `address` (none: null or
// empty), with the X display's tray for the icons that no watcher takes. The caller owns it.
extern "C" win16::shell::TrayHost* Win16CreateDesktopTray(const char* address) {
    std::unique_ptr<win16::shell::SessionBus> bus;
    if (address != nullptr && *address != '\0') bus = win16::shell::SessionBus::Connect(address);
    return std::make_unique<win16::shell::DesktopTray>(std::move(bus)).release();
}
