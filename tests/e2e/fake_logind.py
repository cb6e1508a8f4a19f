# A stand-in for systemd's login manager on a bus of the test's own, with what
# xss-lock asks of it: the session of a process, that session's idle hint and
# its lock signals, and an inhibitor lock on sleep. Prints "ready" once it has
# its name on the bus.
#
#   DBUS_SYSTEM_BUS_ADDRESS=unix:path=... python3 fake_logind.py
import os

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
SESSION_PATH = "/org/freedesktop/login1/session/c1"


class Manager(dbus.service.Object):
    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        # The lock holds while the caller keeps its end open.
        read_end, write_end = os.pipe()
        self.inhibitors.append(write_end)
        return dbus.types.UnixFd(read_end)

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass

    inhibitors = []


class Session(dbus.service.Object):
    @dbus.service.method(SESSION, in_signature="b")
    def SetIdleHint(self, idle):
        pass

    @dbus.service.signal(SESSION)
    def Lock(self):
        pass

    @dbus.service.signal(SESSION)
    def Unlock(self):
        pass


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
name = dbus.service.BusName("org.freedesktop.login1", bus)
manager = Manager(bus, "/org/freedesktop/login1")
session = Session(bus, SESSION_PATH)
print("ready", flush=True)
GLib.MainLoop().run()
