"""Private message buses and child processes for the agent's tests.

Every child is started in its own temporary directory, dies with the test
process (parent-death signal) and is stopped by close().
"""
import ctypes
import os
import signal
import subprocess

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BUS_CONFIG = os.path.join(HERE, 'private-bus.conf')
WAIT_SECONDS = 20

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    """preexec_fn: the child gets SIGKILL when the test process ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def run_until(predicate, what, seconds=WAIT_SECONDS):
    """Iterates the default main context until predicate() holds.

    The limit only keeps a broken agent from hanging the run."""
    context = GLib.MainContext.default()
    expired = []

    def on_timeout():
        expired.append(True)
        return GLib.SOURCE_REMOVE

    source = GLib.timeout_add_seconds(seconds, on_timeout)
    try:
        while not predicate():
            if expired:
                raise AssertionError('gave up waiting for ' + what)
            context.iteration(True)
    finally:
        if not expired:
            GLib.source_remove(source)


def _call_bus(connection, method, parameters):
    reply = connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
                                 'org.freedesktop.DBus', method, parameters,
                                 GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def bus_round_trip(connection):
    """Returns once the bus has handled everything connection sent before."""
    connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                         'GetId', None, GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, -1, None)


def request_name(connection, name):
    """Makes connection the owner of name, without queueing behind another."""
    do_not_queue, primary_owner = 4, 1
    if _call_bus(connection, 'RequestName', GLib.Variant('(su)', (name, do_not_queue))) != primary_owner:
        raise RuntimeError('could not own ' + name)


def release_name(connection, name):
    _call_bus(connection, 'ReleaseName', GLib.Variant('(s)', (name,)))


class PrivateBus:
    """A dbus-daemon of its own, listening in a directory of the test."""

    def __init__(self, directory):
        os.makedirs(directory, exist_ok=True)
        self.daemon = subprocess.Popen(
            ['dbus-daemon', '--config-file=' + BUS_CONFIG, '--address=unix:dir=' + directory,
             '--nofork', '--nopidfile', '--print-address'],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            self.daemon.wait()
            raise RuntimeError('dbus-daemon did not start')
        self.connections = []

    def connect(self):
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        connection = Gio.DBusConnection.new_for_address_sync(self.address, flags, None, None)
        connection.set_exit_on_close(False)
        self.connections.append(connection)
        return connection

    def close(self):
        for connection in self.connections:
            connection.close_sync(None)
        self.daemon.terminate()
        self.daemon.wait()
        self.daemon.stdout.close()


class ChildOutput:
    """Collects a child's standard output line by line through the main loop."""

    def __init__(self, stream):
        self.stream = stream
        self.lines = []
        self.closed = False
        self._partial = b''
        self._watch = GLib.io_add_watch(stream.fileno(), GLib.PRIORITY_DEFAULT,
                                        GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, self._on_ready)

    def _on_ready(self, fd, condition):
        chunk = os.read(fd, 4096)
        if not chunk:
            self.closed = True
            self._watch = 0
            return GLib.SOURCE_REMOVE
        self._partial += chunk
        *complete, self._partial = self._partial.split(b'\n')
        self.lines.extend(line.decode() for line in complete)
        return GLib.SOURCE_CONTINUE

    def close(self):
        if self._watch:
            GLib.source_remove(self._watch)
            self._watch = 0
        self.stream.close()


class PendingCall:
    """One asynchronous method call and its outcome."""

    def __init__(self, connection, destination, path, interface, method, parameters, reply_type):
        self.done = False
        self.result = None
        self.error = None
        connection.call(destination, path, interface, method, parameters,
                        GLib.VariantType(reply_type) if reply_type else None,
                        Gio.DBusCallFlags.NONE, 60000, None, self._on_reply, None)

    def _on_reply(self, connection, res, user_data):
        try:
            self.result = connection.call_finish(res).unpack()
        except GLib.Error as error:
            self.error = error
        self.done = True

    def wait(self, what='a reply'):
        run_until(lambda: self.done, what)
        return self
