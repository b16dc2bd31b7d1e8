"""The agent against real private buses, a location-service double and a
notification-service double, checked as a user sees it: its standard
output, its exit status and the answers on the bus."""
import os
import subprocess
import tempfile
import unittest

from gi.repository import GLib

from location_service import LocationService, call_authorize_app
from notification_service import (NotificationService, REASON_DISMISSED, REASON_EXPIRED)
from privatebus import ChildOutput, PrivateBus, die_with_parent, run_until

AGENT = os.environ.get('AGENT_BIN', 'agent')
IN_USE = 'Geolocation service in use'
NOT_IN_USE = 'Geolocation service not in use'
ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied'

DESKTOP_ENTRIES = {
    'org.example.Mapper': ('[Desktop Entry]\nType=Application\nName=City Mapper\nExec=true\n'
                           'X-Loctavo-Reason=Shows the buses near you.\n'),
    'org.example.Viewer': '[Desktop Entry]\nType=Application\nName=Photo Viewer\nExec=true\n',
}
MAPPER_BODY = ("Allow 'City Mapper' to access your location information?\n\n"
               'Shows the buses near you.')
VIEWER_BODY = "Allow 'Photo Viewer' to access your location information?"


def agent_environment(directory, system_address, session_address):
    env = dict(os.environ)
    env.pop('LANGUAGE', None)
    env.update({
        'LC_ALL': 'C',
        'DBUS_SYSTEM_BUS_ADDRESS': system_address,
        'DBUS_SESSION_BUS_ADDRESS': session_address,
        'XDG_DATA_DIRS': os.path.join(directory, 'share'),
        'XDG_DATA_HOME': os.path.join(directory, 'home'),
        'XDG_CONFIG_HOME': os.path.join(directory, 'config'),
    })
    return env


class CommandLineTest(unittest.TestCase):
    """Runs that end by themselves; no bus is reachable."""

    def run_agent(self, *arguments):
        with tempfile.TemporaryDirectory(prefix='agent-cli-') as directory:
            nowhere = 'unix:path=' + os.path.join(directory, 'no-bus')
            return subprocess.run([AGENT, *arguments], capture_output=True, text=True, timeout=60,
                                  env=agent_environment(directory, nowhere, nowhere))

    def test_version_needs_no_bus(self):
        run = self.run_agent('--version')
        self.assertEqual((run.returncode, run.stdout), (0, '2.5.3\n'))

    def test_bad_option(self):
        run = self.run_agent('--no-such-option')
        self.assertEqual(run.returncode, 255)
        self.assertIn('option parsing failed: Unknown option --no-such-option', run.stderr)
        self.assertEqual(run.stdout, '')

    def test_no_system_bus(self):
        run = self.run_agent()
        self.assertEqual(run.returncode, 254)
        self.assertIn('Failed to get connection to system bus: ', run.stderr)

    def test_help_lists_version_option(self):
        run = self.run_agent('--help')
        self.assertEqual(run.returncode, 0)
        self.assertIn('- Loctavo Agent service', run.stdout)
        self.assertIn('--version', run.stdout)
        self.assertIn('Display version number', run.stdout)


class AgentTestCase(unittest.TestCase):
    """Two private buses with both doubles, desktop entries, and a running agent."""

    service_present = True
    service_in_use = False

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='agent-test-')
        self.addCleanup(work.cleanup)
        self.directory = work.name
        self.system = PrivateBus(os.path.join(self.directory, 'system'))
        self.addCleanup(self.system.close)
        self.session = PrivateBus(os.path.join(self.directory, 'session'))
        self.addCleanup(self.session.close)
        self.location = LocationService(self.system.connect(), in_use=self.service_in_use)
        self.notifications = NotificationService(self.session.connect())
        self.write_desktop_entries()
        if self.service_present:
            self.location.own_name()
        self.start_agent()
        if self.service_present:
            self.wait_for_registration(1)

    def write_desktop_entries(self):
        applications = os.path.join(self.directory, 'share', 'applications')
        os.makedirs(applications)
        for desktop_id, text in DESKTOP_ENTRIES.items():
            with open(os.path.join(applications, desktop_id + '.desktop'), 'w') as entry:
                entry.write(text)

    def start_agent(self):
        self.stderr = open(os.path.join(self.directory, 'agent.log'), 'w+')
        self.addCleanup(self.stderr.close)
        self.agent = subprocess.Popen(
            [AGENT], stdout=subprocess.PIPE, stderr=self.stderr, preexec_fn=die_with_parent,
            env=agent_environment(self.directory, self.system.address, self.session.address))
        self.output = ChildOutput(self.agent.stdout)
        self.addCleanup(self.stop_agent)

    def agent_log(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def stop_agent(self):
        alive = self.agent.poll() is None
        if alive:
            self.agent.terminate()
        self.agent.wait()
        self.output.close()
        if not alive:
            self.fail('the agent ended with status %d:\n%s' % (self.agent.returncode,
                                                               self.agent_log()))

    def wait_for_registration(self, count):
        run_until(lambda: len(self.location.add_agent_calls) >= count, 'AddAgent #%d' % count)

    def wait_until_service_refused(self, attempts=100):
        """After the service dropped its name: asks (for an application without
        a desktop entry, answered at once) until the agent refuses the caller."""
        for _ in range(attempts):
            reply = self.location.authorize_app('org.example.Missing', 1).wait()
            if reply.error is not None:
                return reply.error
        self.fail('the agent still accepts the former owner of the service name')

    def wait_for_lines(self, count):
        run_until(lambda: len(self.output.lines) >= count, '%d lines of output' % count)
        return self.output.lines[:count]

    def wait_for_notifications(self, count):
        run_until(lambda: len(self.notifications.notifications) >= count,
                  '%d notifications' % count)
        return self.notifications.notifications[count - 1]


class RegistrationTest(AgentTestCase):
    service_in_use = True

    def test_registers_and_prints_in_use(self):
        self.assertEqual(self.location.add_agent_calls[0][1], 'loctavo-demo-agent')
        self.assertEqual(self.wait_for_lines(1), [IN_USE])

    def test_max_accuracy_level(self):
        properties = self.location.get_agent_properties().wait().result[0]
        self.assertEqual(properties, {'MaxAccuracyLevel': 8})
        # Set once, at start, and announced (before the agent registers).
        self.assertEqual(self.location.agent_property_changes,
                         [(self.location.agent_name, {'MaxAccuracyLevel': 8})])

    def test_in_use_changes_print_one_line_each(self):
        self.wait_for_lines(1)
        self.location.change_properties(AvailableAccuracyLevel=GLib.Variant('u', 4))
        self.location.change_properties(InUse=GLib.Variant('b', False))
        self.location.change_properties(
            AvailableAccuracyLevel=GLib.Variant('u', 6), InUse=GLib.Variant('b', True))
        # Signals arrive in order: a line for the first change would come before these.
        self.assertEqual(self.wait_for_lines(3), [IN_USE, NOT_IN_USE, IN_USE])

    def test_registers_again_when_service_returns(self):
        self.wait_for_lines(1)
        agent_name = self.location.agent_name
        self.location.drop_name()
        self.wait_until_service_refused()
        self.location.change_properties(InUse=GLib.Variant('b', False))
        self.location.own_name()
        self.wait_for_registration(2)
        self.assertEqual(self.location.add_agent_calls[1], (agent_name, 'loctavo-demo-agent'))
        self.assertEqual(self.wait_for_lines(2), [IN_USE, NOT_IN_USE])


class LateServiceTest(AgentTestCase):
    service_present = False

    def test_registers_when_service_appears(self):
        self.location.own_name()
        self.wait_for_registration(1)
        self.assertEqual(self.wait_for_lines(1), [NOT_IN_USE])


class AuthorizationTest(AgentTestCase):

    def test_unknown_application_is_refused_without_asking(self):
        reply = self.location.authorize_app('org.example.Missing', 4).wait()
        self.assertEqual(reply.result, (False, 4))
        # Anything the agent had shown would reach the double before this one.
        self.location.authorize_app('org.example.Viewer', 2)
        self.assertEqual(self.wait_for_notifications(1).body, VIEWER_BODY)
        self.assertEqual(len(self.notifications.notifications), 1)

    def test_notification_content(self):
        self.location.authorize_app('org.example.Mapper', 3)
        with_reason = self.wait_for_notifications(1)
        self.location.authorize_app('org.example.Viewer', 3)
        without_reason = self.wait_for_notifications(2)
        self.assertEqual(with_reason.summary, 'Geolocation')
        self.assertEqual(with_reason.icon, 'dialog-question')
        self.assertEqual(with_reason.actions, ['yes', 'Yes', 'NO', 'No'])
        self.assertEqual(with_reason.body, MAPPER_BODY)
        self.assertEqual(without_reason.body, VIEWER_BODY)

    def test_answers_follow_the_users_choice(self):
        cases = [
            ('yes', lambda n: self.notifications.invoke_action(n, 'yes'), (True, 5)),
            ('no', lambda n: self.notifications.invoke_action(n, 'NO'), (False, 5)),
            ('dismissed', lambda n: self.notifications.close(n, REASON_DISMISSED), (False, 5)),
            ('expired', lambda n: self.notifications.close(n, REASON_EXPIRED), (False, 5)),
        ]
        for count, (name, choose, expected) in enumerate(cases, start=1):
            with self.subTest(name):
                reply = self.location.authorize_app('org.example.Mapper', 5)
                choose(self.wait_for_notifications(count).id)
                self.assertEqual(reply.wait().result, expected)

    def test_actions_close_the_notification(self):
        reply = self.location.authorize_app('org.example.Viewer', 7)
        number = self.wait_for_notifications(1).id
        self.notifications.invoke_action(number, 'yes')
        reply.wait()
        self.assertEqual(self.notifications.close_requests, [number])

    def test_overlapping_requests_are_answered_independently(self):
        first = self.location.authorize_app('org.example.Mapper', 2)
        second = self.location.authorize_app('org.example.Viewer', 6)
        self.wait_for_notifications(2)
        by_body = {n.body: n.id for n in self.notifications.notifications}
        self.notifications.invoke_action(by_body[VIEWER_BODY], 'yes')
        self.assertEqual(second.wait().result, (True, 6))
        self.assertFalse(first.done)
        self.notifications.invoke_action(by_body[MAPPER_BODY], 'NO')
        self.assertEqual(first.wait().result, (False, 2))


class AccessAndFailureTest(AgentTestCase):

    def test_other_peers_are_refused(self):
        intruder = self.system.connect()
        reply = call_authorize_app(intruder, self.location.agent_name, 'org.example.Mapper', 1)
        self.assertIn(ACCESS_DENIED, reply.wait().error.message)
        self.assertEqual(self.location.authorize_app('org.example.Missing', 1).wait().result,
                         (False, 1))
        self.assertEqual(self.notifications.notifications, [])

    def test_former_owner_is_refused(self):
        self.location.drop_name()
        self.assertIn(ACCESS_DENIED, self.wait_until_service_refused().message)

    def test_notification_that_cannot_be_shown(self):
        self.notifications.refuse_notify = True
        reply = self.location.authorize_app('org.example.Mapper', 3).wait()
        self.assertIsNone(reply.result)
        self.assertIn('notifications refused', reply.error.message)
        self.assertIn('Failed to show notification: ', self.agent_log())

    def test_close_failure_answers_once(self):
        self.notifications.refuse_close = True
        reply = self.location.authorize_app('org.example.Mapper', 3)
        number = self.wait_for_notifications(1).id
        self.notifications.invoke_action(number, 'yes')
        self.assertIn('closing refused', reply.wait().error.message)
        # The notification goes away later; the call was answered already and
        # the record is gone: nothing may reach it.
        self.notifications.invoke_action(number, 'NO')
        self.notifications.close(number, REASON_DISMISSED)
        self.notifications.refuse_close = False
        later = self.location.authorize_app('org.example.Viewer', 4)
        self.notifications.invoke_action(self.wait_for_notifications(2).id, 'yes')
        self.assertEqual(later.wait().result, (True, 4))


if __name__ == '__main__':
    unittest.main()
