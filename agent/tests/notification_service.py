"""Test double of the desktop-notification service on the (private) session bus.

It records every notification, and on demand invokes an action, closes or
expires one, or refuses Notify or CloseNotification.
"""
from gi.repository import Gio, GLib

from privatebus import request_name

SERVICE_NAME = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'

REASON_EXPIRED = 1
REASON_DISMISSED = 2
REASON_CLOSED = 3

NOTIFICATIONS_XML = """
<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='GetCapabilities'>
      <arg name='capabilities' type='as' direction='out'/>
    </method>
    <method name='GetServerInformation'>
      <arg name='name' type='s' direction='out'/>
      <arg name='vendor' type='s' direction='out'/>
      <arg name='version' type='s' direction='out'/>
      <arg name='spec_version' type='s' direction='out'/>
    </method>
    <method name='Notify'>
      <arg name='app_name' type='s' direction='in'/>
      <arg name='replaces_id' type='u' direction='in'/>
      <arg name='app_icon' type='s' direction='in'/>
      <arg name='summary' type='s' direction='in'/>
      <arg name='body' type='s' direction='in'/>
      <arg name='actions' type='as' direction='in'/>
      <arg name='hints' type='a{sv}' direction='in'/>
      <arg name='expire_timeout' type='i' direction='in'/>
      <arg name='id' type='u' direction='out'/>
    </method>
    <method name='CloseNotification'>
      <arg name='id' type='u' direction='in'/>
    </method>
    <signal name='NotificationClosed'>
      <arg name='id' type='u'/>
      <arg name='reason' type='u'/>
    </signal>
    <signal name='ActionInvoked'>
      <arg name='id' type='u'/>
      <arg name='action_key' type='s'/>
    </signal>
  </interface>
</node>
"""


class Notification:
    def __init__(self, number, app_name, icon, summary, body, actions):
        self.id = number
        self.app_name = app_name
        self.icon = icon
        self.summary = summary
        self.body = body
        self.actions = actions
        self.open = True


class NotificationService:
    def __init__(self, connection):
        self.connection = connection
        self.notifications = []
        self.close_requests = []
        self.refuse_notify = False
        self.refuse_close = False
        info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
        self._registration = connection.register_object(
            PATH, info, self._on_method_call, None, None)
        request_name(connection, SERVICE_NAME)

    def _on_method_call(self, connection, sender, path, interface, method, parameters, invocation):
        handler = getattr(self, '_' + method)
        handler(invocation, *parameters.unpack())

    def _GetCapabilities(self, invocation):
        invocation.return_value(GLib.Variant('(as)', (['actions', 'body'],)))

    def _GetServerInformation(self, invocation):
        invocation.return_value(GLib.Variant('(ssss)', ('notification-double', 'lamira', '1', '1.2')))

    def _Notify(self, invocation, app_name, replaces_id, icon, summary, body, actions, hints, timeout):
        if self.refuse_notify:
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', 'notifications refused')
            return
        notification = Notification(len(self.notifications) + 1, app_name, icon, summary, body,
                                    actions)
        self.notifications.append(notification)
        invocation.return_value(GLib.Variant('(u)', (notification.id,)))

    def _CloseNotification(self, invocation, number):
        self.close_requests.append(number)
        if self.refuse_close:
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', 'closing refused')
            return
        invocation.return_value(None)
        self.close(number, REASON_CLOSED)

    def _emit(self, signal, variant):
        self.connection.emit_signal(None, PATH, SERVICE_NAME, signal, variant)
        self.connection.flush_sync(None)

    def invoke_action(self, number, key):
        """The user clicks the action key (the notification stays until closed)."""
        self._emit('ActionInvoked', GLib.Variant('(us)', (number, key)))

    def close(self, number, reason):
        """The notification goes away: expired, dismissed or closed."""
        self.notifications[number - 1].open = False
        self._emit('NotificationClosed', GLib.Variant('(uu)', (number, reason)))
