#include "shell/desktop/session_bus.h"

#include <win16/dllservice.h>

#include <cstdio>

namespace win16::shell {
namespace {

// Calls that no answer ends (a peer that never replies) are given up beyond this many, the
// oldest first, so that they cannot pile up.
constexpr size_t kMostPending = 16;

// How long a call may wait for its answer; the bus daemon answers for a peer that went.
constexpr int kCallTimeoutMs = 5000;

} // namespace

std::unique_ptr<SessionBus> SessionBus::Connect(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection != nullptr && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    if (connection == nullptr) {
        std::fprintf(stderr, "postlet: no session bus for the tray: %s\n",
                     dbus_error_is_set(&error) ? error.message : "cannot connect");
        dbus_error_free(&error);
        return nullptr;
    }
    auto bus = std::make_unique<SessionBus>(Key{});
    bus->connection_ = connection;
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    dbus_connection_add_filter(connection, &SessionBus::Filter, bus.get(), nullptr);
    int fd = -1;
    if (dbus_connection_get_unix_fd(connection, &fd))
        bus->waitId_ = service::RegisterWaitSource(
            fd, true, false, [self = bus.get()](bool, bool) { self->OnReadable(); });
    return bus;
}

SessionBus::~SessionBus() {
    Disconnect();
}

void SessionBus::Disconnect() {
    if (waitId_ != 0) service::UnregisterWaitSource(waitId_);
    waitId_ = 0;
    for (auto& pending : pending_) {
        dbus_pending_call_cancel(pending.call);
        dbus_pending_call_unref(pending.call);
    }
    pending_.clear();
    if (connection_ == nullptr) return;
    dbus_connection_remove_filter(connection_, &SessionBus::Filter, this);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
    connection_ = nullptr;
}

const char* SessionBus::uniqueName() const {
    return connection_ != nullptr ? dbus_bus_get_unique_name(connection_) : "";
}

void SessionBus::Send(DBusMessage* message) {
    if (connection_ == nullptr) return;
    dbus_connection_send(connection_, message, nullptr);
    Flush();
}

void SessionBus::Call(DBusMessage* call, std::function<void(DBusMessage*)> answered) {
    if (connection_ == nullptr) return;
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(connection_, call, &pending, kCallTimeoutMs) ||
        pending == nullptr)
        return;
    if (pending_.size() >= kMostPending) {
        dbus_pending_call_cancel(pending_.front().call);
        dbus_pending_call_unref(pending_.front().call);
        pending_.pop_front();
    }
    pending_.push_back(Pending{pending, std::move(answered)});
    dbus_pending_call_set_notify(pending, &SessionBus::Answered, this, nullptr);
    Flush();
}

void SessionBus::AddMatch(const std::string& rule) {
    if (connection_ == nullptr) return;
    // Without an error to fill, the rule goes out without waiting for the daemon's answer.
    dbus_bus_add_match(connection_, rule.c_str(), nullptr);
    Flush();
}

void SessionBus::Answered(DBusPendingCall* call, void* self) {
    auto* bus = static_cast<SessionBus*>(self);
    for (auto it = bus->pending_.begin(); it != bus->pending_.end(); ++it) {
        if (it->call != call) continue;
        auto answered = std::move(it->answered);
        bus->pending_.erase(it);
        Message reply(dbus_pending_call_steal_reply(call));
        dbus_pending_call_unref(call);
        if (answered) answered(reply.get());
        return;
    }
}

DBusHandlerResult SessionBus::Filter(DBusConnection*, DBusMessage* message, void* self) {
    auto* bus = static_cast<SessionBus*>(self);
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
        // Whatever showed on the desktop went with the connection; the handler hears of it.
        std::fprintf(stderr, "postlet: the session bus went away\n");
        if (bus->handler_) bus->handler_(message);
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (bus->handler_ && bus->handler_(message)) return DBUS_HANDLER_RESULT_HANDLED;
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void SessionBus::OnReadable() {
    if (connection_ == nullptr) return;
    if (!dbus_connection_read_write(connection_, 0)) {
        Dispatch();
        Disconnect();
        return;
    }
    Dispatch();
}

void SessionBus::Flush() {
    if (connection_ == nullptr) return;
    dbus_connection_flush(connection_);
    // Writing may have read what came meanwhile, which the socket no longer announces.
    Dispatch();
}

void SessionBus::Dispatch() {
    // A handler that sends comes back here; the loop that runs it goes on with the rest.
    if (dispatching_) return;
    dispatching_ = true;
    while (connection_ != nullptr &&
           dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    dispatching_ = false;
}

} // namespace win16::shell
