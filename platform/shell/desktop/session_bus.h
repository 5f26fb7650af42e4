// A private connection to the desktop's session bus (libdbus), as the tray uses it: its socket
// is watched by the event loop, so the bus's messages are dispatched between the program's own
// and nothing waits for the bus; every message sent is written out at once.
#pragma once

#include <dbus/dbus.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace win16::shell {

struct MessageDeleter {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

class SessionBus {
  public:
    // The bus at `address`; null (with a line on standard error) when it cannot be reached.
    static std::unique_ptr<SessionBus> Connect(const std::string& address);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    DBusConnection* connection() const { return connection_; }
    bool connected() const { return connection_ != nullptr; }
    const char* uniqueName() const;

    // Every message that arrives goes to the handler, which answers whether it took it; so does
    // libdbus's own Disconnected signal when the bus goes away.
    using Handler = std::function<bool(DBusMessage*)>;
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    void Send(DBusMessage* message);
    // Sends a method call whose answer (a reply or an error; null when the bus is gone or the
    // time ran out) comes to `answered` while messages are dispatched.
    void Call(DBusMessage* call, std::function<void(DBusMessage* reply)> answered);
    // A signal subscription of the bus daemon's (a match rule), sent without waiting.
    void AddMatch(const std::string& rule);
    // Dispatches what a blocking call of libdbus's (a name requested or released) read
    // meanwhile, which the socket no longer announces.
    void Pump() { Dispatch(); }

  private:
    struct Key {};

  public:
    explicit SessionBus(Key) {}

  private:
    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* self);
    static void Answered(DBusPendingCall* call, void* self);
    void OnReadable();
    void Flush();
    void Dispatch();
    void Disconnect();

    struct Pending {
        DBusPendingCall* call = nullptr;
        std::function<void(DBusMessage*)> answered;
    };

    DBusConnection* connection_ = nullptr;
    int waitId_ = 0;
    bool dispatching_ = false;
    Handler handler_;
    std::list<Pending> pending_;
};

} // namespace win16::shell
