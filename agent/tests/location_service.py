"""Test double of the location service on the (private) system bus.

It serves the manager object, records AddAgent calls, changes its
properties on demand, drops and re-owns its well-known name, and calls
AuthorizeApp on the agent that registered last.
"""
from gi.repository import Gio, GLib

from privatebus import PendingCall, bus_round_trip, release_name, request_name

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

class LocationService:
    def __init__(self, connection, in_use=False):
        self.connection = connection
        self.properties = {'InUse': GLib.Variant('b', in_use),
                           'AvailableAccuracyLevel': GLib.Variant('u', 8)}
        self.add_agent_calls = []  # (sender, agent id)
        self.agent_property_changes = []  # (sender, changed properties)
        connection.signal_subscribe(None, 'org.freedesktop.DBus.Properties', 'PropertiesChanged',
                                    AGENT_PATH, AGENT_INTERFACE, Gio.DBusSignalFlags.NONE,
                                    self._on_agent_properties_changed)
        bus_round_trip(connection)  # the subscription is in place from here on
        info = Gio.DBusNodeInfo.new_for_xml(MANAGER_XML).interfaces[0]
        self._registration = connection.register_object(
            MANAGER_PATH, info, self._on_method_call, self._on_get_property, None)

    @property
    def agent_name(self):
        return self.add_agent_calls[-1][0]

    def _on_method_call(self, connection, sender, path, interface, method, parameters, invocation):
        self.add_agent_calls.append((sender, parameters.unpack()[0]))
        invocation.return_value(None)

    def _on_agent_properties_changed(self, connection, sender, path, interface, signal, parameters):
        self.agent_property_changes.append((sender, parameters.unpack()[1]))

    def _on_get_property(self, connection, sender, path, interface, name):
        return self.properties[name]

    def own_name(self):
        request_name(self.connection, SERVICE_NAME)

    def drop_name(self):
        release_name(self.connection, SERVICE_NAME)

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
