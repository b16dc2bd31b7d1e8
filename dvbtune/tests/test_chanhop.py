"""Runs the chanhop binary against the simulated DVB adapter of platform/dvb.

Usage: test_chanhop.py CHANHOP [unittest arguments, e.g. a test class name]
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

CHANHOP = None
# Guards against a hang only; nothing is asserted about how long a step takes.
HANG_LIMIT = 60

USAGE = (
    "\n"
    " CHANHOP: A chanhopping application\n"
    "\n"
    " usage: chanhop <options> as follows:\n"
    " -h\t\t\thelp\n"
    " -adapter <id>\t\tadapter to use (default 0)\n"
    " -frontend <id>\tfrontend to use (default 0)\n"
    " -demux <id>\t\tdemux to use (default 0)\n"
    " -caslotnum <id>\tca slot number to use (default 0)\n"
    " -channels <filename>\tchannels.conf file.\n"
    " -secfile <filename>\tOptional sec.conf file.\n"
    " -secid <secid>\tID of the SEC configuration to use, one of:\n"
    " -nomoveca\t\tDo not attempt to move CA descriptors from stream to programme level\n"
    " <channel name>\n"
    "\n"
)

PROGRAMME = 0x0101
PMT_PID = 0x0100


# --- Sections, built field by field -------------------------------------------------------------

def word(value):
    return bytes([value >> 8 & 0xFF, value & 0xFF])


def long_section(table_id, extension, version, body):
    length = 5 + len(body) + 4  # header after the length field, body, CRC
    return (bytes([table_id, 0xB0 | length >> 8, length & 0xFF]) + word(extension)
            + bytes([0xC1 | version << 1, 0, 0]) + body + bytes(4))


def pat(version, programmes):
    body = b"".join(word(number) + word(0xE000 | pid) for number, pid in programmes)
    return long_section(0x00, 1, version, body)


def ca_descriptor(system_id, pid):
    return bytes([0x09, 4]) + word(system_id) + word(0xE000 | pid)


def pmt(version, programme=PROGRAMME, stream_descriptors=b""):
    body = word(0xE000 | 0x0101) + word(0xF000)  # PCR PID, no programme descriptors
    for stream_type, pid, descriptors in ((0x1B, 0x0101, stream_descriptors), (0x04, 0x0102, b"")):
        body += bytes([stream_type]) + word(0xE000 | pid) + word(0xF000 | len(descriptors)) + descriptors
    return long_section(0x02, programme, version, body)


def bcd(value):
    return value // 10 << 4 | value % 10


def tdt(mjd, hours, minutes, seconds):
    return bytes([0x70, 0x70, 0x05]) + word(mjd) + bytes([bcd(hours), bcd(minutes), bcd(seconds)])


# 2009-02-13 23:31:30 UTC: MJD 40587 + 14288 days = 54875; 14288 * 86400 + 84690 = 1234567890.
TDT_1234567890 = tdt(54875, 23, 31, 30)


def ca_pmt_line(list_management, version, programme_ca, stream_ca):
    return ("ca_pmt list_management=%d programme=0x%04x version=%d streams=2 programme_ca=%d stream_ca=%d"
            % (list_management, PROGRAMME, version, programme_ca, stream_ca))


# --- The simulated adapter ----------------------------------------------------------------------

class SimAdapter:
    """Writes the control directory that the simulated DVB libraries read."""

    def __init__(self, root):
        self.root = root

    def _write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
        return path

    def frontend(self, adapter=0, **keys):
        keys.setdefault("name", "Sim Sat")
        keys.setdefault("type", 0)
        keys.setdefault("lock_after", 1)
        self._write("adapter%d/frontend0" % adapter, "".join("%s=%s\n" % item for item in keys.items()))

    def demux(self, adapter=0, feeds=None):
        os.makedirs(os.path.join(self.root, "adapter%d/demux0" % adapter), exist_ok=True)
        for pid, lines in (feeds or {}).items():
            text = "".join((line.hex(" ") if isinstance(line, bytes) else line) + "\n" for line in lines)
            self._write("adapter%d/demux0/pid-%04x" % (adapter, pid), text)

    def cam(self, **keys):
        keys.setdefault("application_manufacturer", "0x1234")
        keys.setdefault("manufacturer_code", "0x5678")
        keys.setdefault("menu", "Sim CAM")
        keys.setdefault("ca_ids", "0x0100,0x0b00")
        self._write("adapter0/ca0", "".join("%s=%s\n" % item for item in keys.items()))

    def file(self, name, text):
        return self._write(name, text)

    def clear_log(self):
        try:
            os.remove(os.path.join(self.root, "log"))
        except FileNotFoundError:
            pass

    def log(self):
        try:
            with open(os.path.join(self.root, "log")) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []


CAM_STDOUT = ("CAM Application type: 01\n"
              "CAM Application manufacturer: 1234\n"
              "CAM Manufacturer code: 5678\n"
              "CAM Menu string: Sim CAM\n"
              "CAM supports the following ca system ids:\n"
              "  0x0100\n"
              "  0x0b00\n")


class Run:
    """A running chanhop whose output is collected while it runs."""

    def __init__(self, args, sim_dir):
        env = dict(os.environ, DVBSIM_DIR=sim_dir)
        self.process = subprocess.Popen([CHANHOP] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self._chunks = {"stdout": [], "stderr": []}
        self._readers = [threading.Thread(target=self._collect, args=(name, getattr(self.process, name)))
                         for name in self._chunks]
        for reader in self._readers:
            reader.start()

    def _collect(self, name, stream):
        for chunk in iter(lambda: stream.read1(4096), b""):
            self._chunks[name].append(chunk)

    def output(self, name):
        return b"".join(self._chunks[name]).decode()

    def wait_until(self, condition, what):
        deadline = time.monotonic() + HANG_LIMIT
        while not condition():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise AssertionError("chanhop never reached: %s\nstderr: %r" % (what, self.output("stderr")))
            time.sleep(0.05)

    def interrupt(self):
        self.process.send_signal(signal.SIGINT)
        return self.finish()

    def finish(self):
        try:
            status = self.process.wait(timeout=HANG_LIMIT)
        except subprocess.TimeoutExpired:
            self.stop()
            raise
        for reader in self._readers:
            reader.join()
        self.process.stdout.close()
        self.process.stderr.close()
        return status

    def stop(self):
        self.process.kill()
        self.finish()


class ChanhopTestCase(unittest.TestCase):
    def setUp(self):
        self.fresh_sim()

    def fresh_sim(self):
        """Starts over with an empty simulated adapter and the one-channel channels file."""
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.sim = SimAdapter(directory.name)
        self.channels = self.sim.file("channels.conf", "# name:delivery:frequency:polarization:diseqc:rate:sid\n"
                                      "Sat One:S:11778000:V:0:27500000:0x0101\n")

    def start(self, *args):
        return Run(["-channels", self.channels] + list(args), self.sim.root)

    def run_to_exit(self, args):
        return subprocess.run([CHANHOP] + args, capture_output=True, text=True, timeout=HANG_LIMIT,
                              env=dict(os.environ, DVBSIM_DIR=self.sim.root))

    def wait_for_log(self, run, line):
        run.wait_until(lambda: line in self.sim.log(), "log line %r" % line)

    def assert_clean_interrupt(self, run):
        self.assertEqual(run.interrupt(), 0, run.output("stderr"))
        self.assertNotIn("Poll error", run.output("stderr"))

    def ca_pmt_lines(self):
        return [line for line in self.sim.log() if line.startswith("ca_pmt")]


class CommandLineTest(ChanhopTestCase):
    def test_bad_command_lines_print_usage(self):
        cases = [
            [],
            ["-h"],
            ["-h", "Sat One"],
            ["-adapter"],
            ["Sat One", "-adapter"],
            ["-adapter", "x", "Sat One"],
            ["-caslotnum", "", "Sat One"],
            ["stray", "Sat One"],
            ["-channels"],
            ["-secid", "UNIVERSAL"],
            ["Sat One", "-nomoveca"],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = self.run_to_exit(args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, USAGE)
                self.assertEqual(result.stdout, "")

    def test_errors_before_tuning(self):
        self.sim.frontend()
        self.sim.demux()
        self.sim.cam()  # the CAM thread is running when these errors end the process
        long_name = "n" * 128
        missing = os.path.join(self.sim.root, "missing.conf")
        cases = [
            (["-channels", self.channels, long_name], "Channel name is too long %s\n" % long_name),
            (["-channels", self.channels, long_name[:127]], "Unable to find requested channel %s\n" % long_name[:127]),
            (["-channels", missing, "Sat One"], None),
            (["-channels", self.channels, "Nowhere"], "Unable to find requested channel Nowhere\n"),
            (["-channels", self.channels, "sat one"], "Unable to find requested channel sat one\n"),
            (["-channels", self.channels, "-secid", "NOPE", "Sat One"],
             "Unable to find suitable sec/lnb configuration for channel\n"),
            (["-channels", self.channels, "-frontend", "1", "Sat One"], "Failed to open frontend\n"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_to_exit(args)
                self.assertEqual(result.returncode, 1)
                if message is None:
                    self.assertEqual(len(result.stderr.splitlines()), 1)
                    self.assertIn(missing, result.stderr)
                else:
                    self.assertEqual(result.stderr, message)
                self.assertEqual(self.sim.log(), [])

    @unittest.skipIf(os.path.exists("/etc/channels.conf"), "this machine has a channels file")
    def test_default_channels_file(self):
        result = self.run_to_exit(["Sat One"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("/etc/channels.conf", result.stderr)

    def test_failures_of_the_dvb_thread_end_the_process(self):
        cases = [
            ({"tune_fails": 1}, True, "Failed to set frontend\n"),
            ({}, False, "Failed to create PAT section filter\n"),
        ]
        for frontend, with_demux, message in cases:
            with self.subTest(message=message):
                self.fresh_sim()
                self.sim.cam()
                self.sim.frontend(**frontend)
                if with_demux:
                    self.sim.demux()
                result = self.run_to_exit(["-channels", self.channels, "Sat One"])
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.endswith(message), result.stderr)


class TuningTest(ChanhopTestCase):
    def test_channel_locks_then_status_stops(self):
        self.sim.frontend(lock_after=3)
        self.sim.demux()
        run = self.start("Sat One")
        run.wait_until(lambda: "FE_HAS_LOCK\r\n" in run.output("stderr"), "lock")
        self.assert_clean_interrupt(run)
        stderr = run.output("stderr")
        self.assertTrue(stderr.startswith('Using frontend "Sim Sat", type DVB-S\n'), stderr)
        self.assertEqual(stderr.split("\n", 1)[1].split("\r"), [
            "status SC    | signal 8000 | snr 2000 | ber 00000100 | unc 00000003 | ",
            "status SC    | signal 8000 | snr 2000 | ber 00000100 | unc 00000003 | ",
            "status SCVYL | signal c000 | snr 9000 | ber 00000000 | unc 00000000 | FE_HAS_LOCK",
            "\n",
        ])
        self.assertEqual(run.output("stdout"), "")
        # UNIVERSAL LNB, high band: 11778000 - 10600000 kHz, vertical.
        self.assertEqual(self.sim.log(), ["tune type=0 frequency=1178000 symbol_rate=27500000 voltage=13 tone=on "
                                          "diseqc=1/1"])

    def test_channel_that_never_locks_runs_until_interrupted(self):
        self.sim.frontend(lock_after="never")
        self.sim.demux()
        run = self.start("Sat One")
        run.wait_until(lambda: run.output("stderr").count("status ") >= 3, "three status lines")
        self.assert_clean_interrupt(run)
        lines = run.output("stderr").split("\n", 1)[1].split("\r")
        self.assertEqual(lines[-1], "")
        self.assertGreaterEqual(len(lines) - 1, 3)
        for line in lines[:-1]:
            self.assertEqual(line, "status SC    | signal 8000 | snr 2000 | ber 00000100 | unc 00000003 | ")

    def test_incomplete_status_is_reported_and_printed(self):
        self.sim.frontend(info_mask=1)  # status bits only
        self.sim.demux()
        run = self.start("Sat One")
        run.wait_until(lambda: "FE_HAS_LOCK" in run.output("stderr"), "lock")
        self.assert_clean_interrupt(run)
        self.assertIn("Problem retrieving frontend information: Input/output error\n"
                      "status SCVYL | signal 0000 | snr 0000 | ber 00000000 | unc 00000000 | FE_HAS_LOCK\r\n",
                      run.output("stderr"))

    def test_channel_and_sec_choice(self):
        secfile = self.sim.file("sec.conf", "# id lof_low lof_high switch\nMYLNB 10000000 10750000 11500000\n")
        channels = self.sim.file("more.conf", "\n".join([
            "Low H:S:10832000:H:3:22000000:7",
            "Terr:T:506000000:-:0:0:8",
            "Dup:C:346000000:-:0:6900000:9",
            "Dup:C:354000000:-:0:6900000:10",
            "-Dash:S:12224000:V:1:27500000:11",
            "n" * 127 + ":T:474000000:-:0:0:12",
        ]) + "\n")
        cases = [
            # UNIVERSAL, low band: 10832000 - 9750000; horizontal; DiSEqC bits 0 and 1 set.
            (["Low H"], "tune type=0 frequency=1082000 symbol_rate=22000000 voltage=18 tone=off diseqc=2/2"),
            (["Terr"], "tune type=2 frequency=506000000 symbol_rate=0 voltage=0 tone=off diseqc=0/0"),
            (["-secid", "UNIVERSAL", "Terr"], "tune type=2 frequency=506000000 symbol_rate=0 voltage=0 tone=off "
                                              "diseqc=0/0"),
            (["Dup"], "tune type=1 frequency=346000000 symbol_rate=6900000 voltage=0 tone=off diseqc=0/0"),
            # Built-in single-band LNB: 12224000 - 11250000.
            (["-secid", "DBS", "-Dash"], "tune type=0 frequency=974000 symbol_rate=27500000 voltage=13 tone=off "
                                         "diseqc=2/1"),
            # From the SEC file, high band: 12224000 - 10750000.
            (["-secfile", secfile, "-secid", "MYLNB", "-Dash"],
             "tune type=0 frequency=1474000 symbol_rate=27500000 voltage=13 tone=on diseqc=2/1"),
            (["n" * 127], "tune type=2 frequency=474000000 symbol_rate=0 voltage=0 tone=off diseqc=0/0"),
        ]
        self.sim.frontend()
        self.sim.demux()
        for args, tune_line in cases:
            with self.subTest(args=args):
                self.sim.clear_log()
                run = Run(["-channels", channels] + args, self.sim.root)
                run.wait_until(lambda: "FE_HAS_LOCK" in run.output("stderr"), "lock")
                self.assert_clean_interrupt(run)
                self.assertEqual(self.sim.log(), [tune_line])

    def test_numeric_options_and_repeated_options(self):
        self.sim.frontend(adapter=1, name="Second adapter")
        self.sim.demux(adapter=1)
        missing = os.path.join(self.sim.root, "missing.conf")
        run = Run(["-adapter", "0x1", "-channels", missing, "-channels", self.channels, "Sat One"], self.sim.root)
        run.wait_until(lambda: "FE_HAS_LOCK" in run.output("stderr"), "lock")
        self.assert_clean_interrupt(run)
        self.assertTrue(run.output("stderr").startswith('Using frontend "Second adapter", type DVB-S\n'))


class CamTest(ChanhopTestCase):
    def run_until_feed_done(self, *args):
        run = self.start(*args, "Sat One")
        self.wait_for_log(run, "feed done")
        self.assert_clean_interrupt(run)
        return run

    def test_programme_map_changes_version(self):
        truncated_v9 = pmt(9)[:-1]
        other_programme = pmt(4, programme=0x0202)
        with_ca = ca_descriptor(0x0100, 0x0200)
        cases = [([], 1, 0), (["-nomoveca"], 0, 1)]
        for args, programme_ca, stream_ca in cases:
            with self.subTest(args=args):
                self.fresh_sim()
                self.sim.frontend()
                self.sim.cam()
                self.sim.demux(feeds={
                    0x0000: [pat(0, [(0x0202, 0x0300), (PROGRAMME, PMT_PID)])] * 3,
                    0x0014: [TDT_1234567890],
                    PMT_PID: ["wait ca-ready", pmt(1, stream_descriptors=with_ca), "sleep 20",
                              pmt(1, stream_descriptors=with_ca), "sleep 20", pmt(1, stream_descriptors=with_ca),
                              truncated_v9, other_programme, "drain", "sleep 100",
                              pmt(2, stream_descriptors=with_ca), pmt(2, stream_descriptors=with_ca),
                              "drain", "sleep 200", "log feed done"],
                })
                run = self.run_until_feed_done(*args)
                self.assertEqual(run.output("stdout"), CAM_STDOUT)
                self.assertEqual(self.ca_pmt_lines(), [ca_pmt_line(3, 1, programme_ca, stream_ca),
                                                       ca_pmt_line(5, 2, programme_ca, stream_ca)])
                self.assertEqual(run.output("stderr").count("Received new PMT - sending to CAM...\n"), 2)
                self.assertIn("time 1234567890", self.sim.log())

    def test_programme_map_before_module_is_ready_is_offered_again(self):
        self.sim.frontend()
        self.sim.cam(ids_after_event="pmt-offered")
        self.sim.demux(feeds={
            0x0000: [pat(0, [(PROGRAMME, PMT_PID)])],
            PMT_PID: [pmt(1), "drain", "sleep 200", "set pmt-offered", "wait ca-ready", pmt(1), pmt(1),
                      "drain", "sleep 200", "log feed done"],
        })
        run = self.run_until_feed_done()
        self.assertEqual(self.ca_pmt_lines(), [ca_pmt_line(3, 1, 0, 0)])
        self.assertEqual(run.output("stderr").count("Received new PMT"), 1)

    def test_pat_versions_steer_the_pmt_filter(self):
        self.sim.frontend()
        self.sim.cam()
        self.sim.demux(feeds={
            0x0000: [pat(0, [(0x0202, 0x0300)]), "wait ca-ready",
                     # Same version as the PAT already seen: ignored, even though it now lists the channel.
                     pat(0, [(PROGRAMME, 0x0400)]), "drain", "sleep 300",
                     pat(1, [(PROGRAMME, PMT_PID)]), "wait first-pmt-done",
                     pat(2, [(PROGRAMME, 0x0200)])],
            PMT_PID: [pmt(3), pmt(3), "drain", "sleep 200", "set first-pmt-done"],
            0x0200: [pmt(3), pmt(3), "drain", "sleep 200", "log feed done"],
            0x0400: [pmt(7)],
        })
        self.run_until_feed_done()
        # The moved PMT is passed on although its version is the one already sent.
        self.assertEqual(self.ca_pmt_lines(), [ca_pmt_line(3, 3, 0, 0), ca_pmt_line(5, 3, 0, 0)])

    def test_without_module_tuning_and_sections_go_on(self):
        self.sim.frontend()
        self.sim.demux(feeds={
            0x0000: [pat(0, [(PROGRAMME, PMT_PID)])],
            0x0014: [TDT_1234567890],
            PMT_PID: [pmt(1), pmt(2), "drain", "sleep 200", "log feed done"],
        })
        run = self.run_until_feed_done()
        self.assertEqual(run.output("stdout"), "")
        self.assertNotIn("Received new PMT", run.output("stderr"))
        self.assertIn("FE_HAS_LOCK", run.output("stderr"))
        self.assertEqual([line for line in self.sim.log() if not line.startswith("tune ")], ["feed done"])


if __name__ == "__main__":
    CHANHOP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
