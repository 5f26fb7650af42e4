#!/usr/bin/python3
"""A desktop of the tests' own on a session bus: a StatusNotifierWatcher that reads every item
registered with it (again on each NewIcon, NewToolTip and NewTitle) and a notification server.
Each thing seen is one JSON object a line in the log file given first; the line {"event":
"ready"} comes once both names are owned.

Options after the log file:
  forge-first      the first notification is "clicked" by another connection than the server's,
                   which the program must not believe;
  click-second     the second notification's default action is invoked, as a click does;
  activate-second  the registered item is activated a second after the second notification;
  no-watcher       there is no StatusNotifierWatcher until the process gets SIGUSR1;
  no-host          the watcher has no StatusNotifierHost, which shows nothing of what it holds;
                   each SIGUSR2 registers one, or takes the one registered away.
"""

import hashlib
import json
import os
import signal
import sys

import dbus
import dbus.bus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

LOG = sys.argv[1]
OPTIONS = set(sys.argv[2:])

ITEM = "org.kde.StatusNotifierItem"
WATCHER_INTERFACE = "org.kde.StatusNotifierWatcher"
NOTIFICATIONS = "org.freedesktop.Notifications"


def record(**fields):
    with open(LOG, "a", encoding="utf-8") as log:
        log.write(json.dumps(fields, separators=(",", ":")) + "\n")


def pixmaps(value):
    return [[int(w), int(h), len(data), hashlib.md5(bytes(data)).hexdigest()]
            for (w, h, data) in value]


DBusGMainLoop(set_as_default=True)
BUS = dbus.SessionBus()


def read_item(service, why):
    try:
        proxy = BUS.get_object(service, "/StatusNotifierItem")
        props = proxy.GetAll(ITEM, dbus_interface="org.freedesktop.DBus.Properties")
        tip = props["ToolTip"]
        record(event="item", why=why, service=str(service), title=str(props["Title"]),
               status=str(props["Status"]), category=str(props["Category"]),
               id=str(props["Id"]), icon=pixmaps(props["IconPixmap"]),
               tooltip=str(tip[2]), tooltip_icon=pixmaps(tip[1]))
    except dbus.DBusException as error:
        record(event="item-error", why=why, service=str(service), error=str(error))
    return False


class Watcher(dbus.service.Object):
    def __init__(self):
        super().__init__(dbus.service.BusName("org.kde.StatusNotifierWatcher", BUS),
                         "/StatusNotifierWatcher")
        self.items = []
        self.host = "no-host" not in OPTIONS

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == WATCHER_INTERFACE and name == "IsStatusNotifierHostRegistered":
            return dbus.Boolean(self.host)
        if interface == WATCHER_INTERFACE and name == "RegisteredStatusNotifierItems":
            return dbus.Array(self.items, signature="s")
        if interface == WATCHER_INTERFACE and name == "ProtocolVersion":
            return dbus.Int32(0)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.signal(WATCHER_INTERFACE, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(WATCHER_INTERFACE, signature="")
    def StatusNotifierHostUnregistered(self):
        pass

    def switch_host(self):
        self.host = not self.host
        record(event="host" if self.host else "no-host")
        if self.host:
            self.StatusNotifierHostRegistered()
        else:
            self.StatusNotifierHostUnregistered()

    @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s", out_signature="",
                         sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        service = str(service)
        self.items.append(service)
        record(event="register", service=service)
        for signal in ("NewIcon", "NewToolTip", "NewTitle"):
            BUS.add_signal_receiver(
                lambda *args, why=signal, name=service: GLib.idle_add(read_item, name, why),
                signal_name=signal, dbus_interface=ITEM, bus_name=service)
        GLib.idle_add(read_item, service, "registered")


WATCHER = None


def start_watcher():
    global WATCHER
    if WATCHER is None:
        WATCHER = Watcher()
        record(event="watcher")
    return True


if "no-watcher" not in OPTIONS:
    start_watcher()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, start_watcher)


def switch_host():
    if WATCHER is not None:
        WATCHER.switch_host()
    return True


GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, switch_host)


def owner_changed(name, before, after):
    if WATCHER is not None and str(name) in WATCHER.items and not after:
        record(event="gone", service=str(name))


BUS.add_signal_receiver(owner_changed, signal_name="NameOwnerChanged",
                        dbus_interface="org.freedesktop.DBus", bus_name="org.freedesktop.DBus")


class Forger(dbus.service.Object):
    """The notification server's signal, sent by someone else."""

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, nid, key):
        pass


FORGER = Forger(dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"]),
                "/org/freedesktop/Notifications")


def activate():
    for service in WATCHER.items if WATCHER is not None else []:
        try:
            BUS.get_object(service, "/StatusNotifierItem").Activate(
                0, 0, dbus_interface=ITEM)
            record(event="activated", service=service)
        except dbus.DBusException as error:
            record(event="activate-error", error=str(error))
    return False


class Notifications(dbus.service.Object):
    def __init__(self):
        super().__init__(dbus.service.BusName(NOTIFICATIONS, BUS),
                         "/org/freedesktop/Notifications")
        self.count = 0
        self.next_id = 40

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("tests", "postlet", "1", "1.2")

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        if replaces:
            nid = int(replaces)
        else:
            self.next_id += 1
            nid = self.next_id
        entry = dict(event="notify", app=str(app), replaces=int(replaces), id=nid,
                     icon=str(icon), summary=str(summary), body=str(body),
                     actions=[str(a) for a in actions], timeout=int(timeout))
        if "image-data" in hints:
            w, h, stride, alpha, bits, channels, data = hints["image-data"]
            entry["image"] = [int(w), int(h), int(stride), bool(alpha), int(bits),
                              int(channels), len(data)]
        record(**entry)
        if self.count == 1 and "forge-first" in OPTIONS:
            GLib.timeout_add(300, self.forge, nid)
        if self.count == 2 and "click-second" in OPTIONS:
            GLib.timeout_add(300, self.click, nid)
        if self.count == 2 and "activate-second" in OPTIONS:
            GLib.timeout_add(1000, activate)
        return nid

    def forge(self, nid):
        FORGER.ActionInvoked(nid, "default")
        record(event="forged", id=nid)
        return False

    def click(self, nid):
        self.ActionInvoked(nid, "default")
        record(event="clicked", id=nid)
        return False

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        record(event="close", id=int(nid))
        self.NotificationClosed(nid, 3)

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, nid, key):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


SERVER = Notifications()
record(event="ready")
GLib.MainLoop().run()
