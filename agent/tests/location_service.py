"""Test double of the location service on the (private) system bus.

It serves the manager object, records AddAgent calls, changes its
properties on demand, drops and re-owns its well-known name, and calls
AuthorizeApp on the agent that registered last.
"""
from gi.repository import Gio, GLib

from privatebus import PendingCall

SERVICE_NAME = 'org.deskvale.Loctavo2'
MANAGER_PATH = '/org/deskvale/Loctavo2/Manager'
MANAGER_INTERFACE = 'org.deskvale.Loctavo2.Manager'
AGENT_PATH = '/org/deskvale/Loctavo2/Agent'
AGENT_INTERFACE = 'org.deskvale.Loctavo2.Agent'

MANAGER_XML = """
<node>
  <interface name='org.deskvale.Loctavo2.Manager'>
    <method name='AddAgent'>
      <arg name='id' type='s' direction='in'/>
    </method>
    <property name='InUse' type='b' access='read'/>
    <property name='AvailableAccuracyLevel' type='u' access='read'/>
  </interface>
</node>
"""

_DO_NOT_QUEUE = 4
_PRIMARY_OWNER = 1


class LocationService:
    def __init__(self, connection, in_use=False):
        self.connection = connection
        self.properties = {'InUse': GLib.Variant('b', in_use),
                           'AvailableAccuracyLevel': GLib.Variant('u', 8)}
        self.add_agent_calls = []  # (sender, agent id)
        info = Gio.DBusNodeInfo.new_for_xml(MANAGER_XML).interfaces[0]
        self._registration = connection.register_object(
            MANAGER_PATH, info, self._on_method_call, self._on_get_property, None)

    @property
    def unique_name(self):
        return self.connection.get_unique_name()

    @property
    def agent_name(self):
        return self.add_agent_calls[-1][0]

    def _on_method_call(self, connection, sender, path, interface, method, parameters, invocation):
        self.add_agent_calls.append((sender, parameters.unpack()[0]))
        invocation.return_value(None)

    def _on_get_property(self, connection, sender, path, interface, name):
        return self.properties[name]

    def _bus_call(self, method, name):
        reply = self.connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
                                          'org.freedesktop.DBus', method,
                                          GLib.Variant('(su)', (name, _DO_NOT_QUEUE))
                                          if method == 'RequestName' else GLib.Variant('(s)', (name,)),
                                          GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    def own_name(self):
        if self._bus_call('RequestName', SERVICE_NAME) != _PRIMARY_OWNER:
            raise RuntimeError('could not own ' + SERVICE_NAME)

    def drop_name(self):
        self._bus_call('ReleaseName', SERVICE_NAME)

    def change_properties(self, **changed):
        """Sets properties and announces them with PropertiesChanged."""
        for name, variant in changed.items():
            self.properties[name] = variant
        self.connection.emit_signal(
            None, MANAGER_PATH, 'org.freedesktop.DBus.Properties', 'PropertiesChanged',
            GLib.Variant('(sa{sv}as)', (MANAGER_INTERFACE, changed, [])))
        self.connection.flush_sync(None)

    def authorize_app(self, desktop_id, level):
        return call_authorize_app(self.connection, self.agent_name, desktop_id, level)

    def get_agent_properties(self):
        return PendingCall(self.connection, self.agent_name, AGENT_PATH,
                           'org.freedesktop.DBus.Properties', 'GetAll',
                           GLib.Variant('(s)', (AGENT_INTERFACE,)), '(a{sv})')


def call_authorize_app(connection, destination, desktop_id, level):
    """AuthorizeApp on the agent at destination, sent from connection."""
    return PendingCall(connection, destination, AGENT_PATH, AGENT_INTERFACE, 'AuthorizeApp',
                       GLib.Variant('(su)', (desktop_id, level)), '(bu)')
