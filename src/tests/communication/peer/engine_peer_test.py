#!/usr/bin/python3
"""LamiraEngine connect driven by a front end of our own, as a user's front end would drive it.

Usage: engine_peer_test.py ENGINE SOURCE_DIR PROTOCOL_DIR WORK_DIR [unittest arguments...]

PROTOCOL_DIR holds Lamira_pb2.py, generated from the engine's schema at build time. Every wait on
the engine has a deadline, so an engine that hangs fails the test instead of stalling it.
"""
import contextlib
import os
import socket
import struct
import subprocess
import sys
import time
import unittest

ENGINE, SOURCE_DIR, PROTOCOL_DIR, WORK_DIR = sys.argv[1:5]
sys.path.insert(0, PROTOCOL_DIR)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import Lamira_pb2 as pb  # noqa: E402
import frontend  # noqa: E402
import job  # noqa: E402
import nexil_frames  # noqa: E402

PRINTER = os.path.join(SOURCE_DIR, "definitions", "lamira_sample_printer.def.json")
CUBE = os.path.join(SOURCE_DIR, "examples", "calibration_cube.stl")
EXTRUDER_0 = {"extruder_nr": "0"}
# Moves of the G-code formatter: they carry the job's layer height, not the layer's own.
TRAVEL_KINDS = (pb.Polygon.MoveCombingType, pb.Polygon.MoveRetractionType)


def small_box(x=100.0, y=100.0, size=4.0):
    return job.pack_triangles(job.box_triangles((x, y, 0.0), (x + size, y + size, size)))


def floats(data):
    return list(struct.unpack("<%df" % (len(data) // 4), data))


class Run:
    """One engine run against a front end: what it sent back, its exit status and its log."""

    def __init__(self, messages, status, log):
        self.messages = messages
        self.status = status
        self.log = log

    def of_type(self, message_type):
        return [message for message in self.messages if isinstance(message, message_type)]

    def gcode(self):
        prefix = self.of_type(pb.GCodePrefix)
        body = b"".join(message.data for message in self.of_type(pb.GCodeLayer))
        return prefix[0].data if prefix else b"", body


class EngineTest(unittest.TestCase):
    def setUp(self):
        self.definitions = job.Definitions(PRINTER)
        self.front_end = frontend.FrontEnd(ENGINE, pb)
        self.addCleanup(self.front_end.close)

    def connect(self, *options):
        self.front_end.start("-v", "-v", *options)
        self.front_end.accept()

    def run_job(self, message, *options):
        """Sends one Slice and collects everything until the engine closes the connection."""
        self.connect(*options)
        self.front_end.send(message)
        messages = self.front_end.receive_all()
        return Run(messages, self.front_end.wait(), self.front_end.log())

    def finish_without_job(self):
        """Hangs up and returns the exit status and log of an engine that got no job."""
        self.front_end.hang_up()
        return self.front_end.wait(), self.front_end.log()

    def slice_command(self, stl, *options):
        """G-code file and log of the "slice" command for the same printer and model."""
        output = os.path.join(WORK_DIR, "%s.gcode" % self.id().split(".")[-1])
        result = subprocess.run([ENGINE, "slice", "-v", "-j", PRINTER, "-l", stl, "-o", output] + list(options),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        with open(output, "rb") as gcode:
            return gcode.read(), result.stderr.decode(errors="replace")


class FullJobTest(EngineTest):
    """The sample printer and the calibration cube, sliced over the socket and by "slice"."""

    @classmethod
    def setUpClass(cls):
        cls.definitions = job.Definitions(PRINTER)
        cls.runs = {}
        for threads in ("-m1", "-m4"):
            front_end = frontend.FrontEnd(ENGINE, pb)
            try:
                front_end.start("-v", "-v", threads)
                front_end.accept()
                # Named as "slice" names a model: by the path it was given.
                cube = (CUBE, job.read_stl(CUBE), EXTRUDER_0)
                front_end.send(job.make_slice(pb, cls.definitions, [[cube]]))
                messages = front_end.receive_all()
                cls.runs[threads] = Run(messages, front_end.wait(), front_end.log())
            finally:
                front_end.close()

    def setUp(self):
        self.run = self.runs["-m1"]

    def test_job_ends_with_status_zero_and_messages_in_order(self):
        self.assertEqual(self.run.status, 0, self.run.log)
        kinds = [type(message).__name__ for message in self.run.messages]
        # Progress and G-code while slicing, then the layers, the header, the rest, the estimates.
        first_layer = kinds.index("LayerOptimized")
        self.assertTrue(set(kinds[:first_layer]) <= {"Progress", "GCodeLayer"}, kinds[:first_layer])
        prefix = kinds.index("GCodePrefix")
        self.assertEqual(set(kinds[first_layer:prefix]), {"LayerOptimized"})
        self.assertIn(kinds[prefix + 1:], (["GCodeLayer", "PrintTimeMaterialEstimates", "SlicingFinished"],
                                           ["PrintTimeMaterialEstimates", "SlicingFinished"]))
        self.assertIn("Closing connection.\n", self.run.log)

    def test_progress_rises_to_one_without_repeats(self):
        amounts = [message.amount for message in self.run.of_type(pb.Progress)]
        self.assertGreater(len(amounts), 10)
        per_mille = [int(amount * 1000) for amount in amounts]
        self.assertEqual(len(set(per_mille)), len(per_mille), "a progress value was sent twice")
        self.assertEqual(amounts, sorted(amounts))
        self.assertGreaterEqual(amounts[0], 0.0)
        self.assertAlmostEqual(amounts[-1], 1.0, places=3)

    def test_gcode_equals_what_slice_writes(self):
        prefix, body = self.run.gcode()
        gcode_file, log = self.slice_command(CUBE)
        # "slice" writes a provisional header into the file and logs the final one; the front end
        # gets the final one as the prefix, then the same body.
        body_start = gcode_file.index(b";Generated with")
        self.assertEqual(body, gcode_file[body_start:])
        # The file: the final header, one empty line, the body.
        self.assertEqual(gcode_file, prefix + b"\n" + body)
        final_header = log.split("Gcode header after slicing:\n")[1].split("End of gcode header.\n")[0]
        self.assertEqual(prefix.decode(), final_header)
        self.assertTrue(prefix.startswith(b";FLAVOR:"))
        self.assertNotIn(b";TIME:6666", prefix)

    def test_same_result_with_one_and_four_threads(self):
        four = self.runs["-m4"]
        self.assertEqual(four.status, 0, four.log)
        self.assertEqual(self.run.gcode(), four.gcode())
        layers = lambda run: sorted(message.SerializeToString() for message in run.of_type(pb.LayerOptimized))
        self.assertEqual(layers(self.run), layers(four))

    def test_layer_data_describes_every_layer(self):
        layers = sorted(self.run.of_type(pb.LayerOptimized), key=lambda message: message.id)
        prefix, body = self.run.gcode()
        layer_count = int(body.split(b";LAYER_COUNT:")[1].split(b"\n")[0])
        self.assertEqual([message.id for message in layers], list(range(layer_count)))
        self.assertIn("Sending %d layers." % layer_count, self.run.log)
        layer_height = float(self.definitions.settings["layer_height"])
        first_height = float(self.definitions.settings["layer_height_0"])
        # Heights and thicknesses in micrometres.
        self.assertAlmostEqual(layers[0].thickness, first_height * 1000, places=2)
        self.assertAlmostEqual(layers[1].thickness, layer_height * 1000, places=2)
        self.assertAlmostEqual(layers[1].height - layers[0].height, layer_height * 1000, places=2)
        wall_width = float(self.definitions.settings["wall_line_width_0"])
        kinds = set()
        for layer in layers:
            self.assertGreater(len(layer.path_segment), 0, "layer %d has no paths" % layer.id)
            for segment in layer.path_segment:
                self.assertEqual(segment.extruder, 0)
                self.assertEqual(segment.point_type, pb.PathSegment.Point2D)
                line_count = len(segment.line_type)
                self.assertGreater(line_count, 0)
                self.assertEqual(len(segment.points), 8 * (line_count + 1))
                for packed in (segment.line_width, segment.line_thickness, segment.line_feedrate):
                    self.assertEqual(len(packed), 4 * line_count)
                points = floats(segment.points)
                # Millimetres on the 200 x 200 mm build plate.
                self.assertTrue(all(-1.0 <= value <= 201.0 for value in points), points[:6])
                widths, thicknesses, speeds = (floats(segment.line_width), floats(segment.line_thickness),
                                               floats(segment.line_feedrate))
                for kind, width, thickness, speed in zip(segment.line_type, widths, thicknesses, speeds):
                    kinds.add(kind)
                    if kind == pb.Polygon.NoneType:
                        self.assertEqual((width, thickness, speed), (struct.unpack("<f", struct.pack("<f", 0.001))[0],
                                                                     0.0, 0.0))
                    elif kind not in TRAVEL_KINDS:
                        self.assertGreater(speed, 0.0)
                        self.assertAlmostEqual(thickness * 1000, layer.thickness, places=1)
                    if kind == pb.Polygon.Inset0Type:
                        self.assertAlmostEqual(width, wall_width, places=4)
        self.assertTrue({pb.Polygon.Inset0Type, pb.Polygon.InsetXType, pb.Polygon.SkinType, pb.Polygon.InfillType,
                         pb.Polygon.MoveCombingType, pb.Polygon.MoveRetractionType} <= kinds, kinds)

    def test_estimates_match_the_header(self):
        (estimates,) = self.run.of_type(pb.PrintTimeMaterialEstimates)
        prefix, body = self.run.gcode()
        header_time = int(prefix.split(b";TIME:")[1].split(b"\n")[0])
        times = [estimates.time_none, estimates.time_inset_0, estimates.time_inset_x, estimates.time_skin,
                 estimates.time_support, estimates.time_skirt, estimates.time_infill, estimates.time_support_infill,
                 estimates.time_travel, estimates.time_retract, estimates.time_support_interface]
        self.assertTrue(all(time >= 0 for time in times), times)
        self.assertGreater(estimates.time_inset_0, 0)
        self.assertGreater(estimates.time_infill, 0)
        self.assertAlmostEqual(sum(times), header_time, delta=1.5)
        self.assertEqual([material.id for material in estimates.materialEstimates], [0])
        volume = estimates.materialEstimates[0].material_amount
        diameter = float(self.definitions.settings["material_diameter"])
        metres = float(prefix.split(b";Filament used: ")[1].split(b"m")[0])
        area = 3.141592653589793 * diameter * diameter / 4
        self.assertAlmostEqual(volume / area / 1000, metres, delta=metres * 1e-4)


class JobShapesTest(EngineTest):
    def test_two_mesh_groups_continue_the_layer_ids(self):
        message = job.make_slice(pb, self.definitions, [[("first", small_box(), EXTRUDER_0)],
                                                        [("second", small_box(), EXTRUDER_0)]])
        run = self.run_job(message)
        self.assertEqual(run.status, 0, run.log)
        ids = sorted(layer.id for layer in run.of_type(pb.LayerOptimized))
        per_group = len(ids) // 2
        self.assertGreater(per_group, 5)
        self.assertEqual(ids, list(range(2 * per_group)))
        self.assertIn("Sending %d layers." % (2 * per_group), run.log)
        self.assertEqual(len(run.of_type(pb.SlicingFinished)), 1)
        # Each object's name is what its ";MESH:" lines carry.
        _, body = run.gcode()
        self.assertEqual(sorted(set(line for line in body.decode().splitlines() if line.startswith(";MESH:"))),
                         [";MESH:NONMESH", ";MESH:first", ";MESH:second"])
        amounts = [progress.amount for progress in run.of_type(pb.Progress)]
        self.assertEqual(amounts, sorted(amounts))
        self.assertTrue(any(0.45 < amount < 0.55 for amount in amounts), amounts)
        self.assertAlmostEqual(amounts[-1], 1.0, places=3)

    def test_empty_lists_skip_the_job_and_the_engine_waits_for_the_next(self):
        # No object list at all, then lists without objects: nothing to slice, no reply.
        self.connect()
        self.front_end.send(job.make_slice(pb, self.definitions, []))
        self.front_end.send(job.make_slice(pb, self.definitions, [[], []]))
        self.front_end.send(job.make_slice(pb, self.definitions, [[], [("box", small_box(), EXTRUDER_0)], []]))
        messages = self.front_end.receive_all()
        self.assertEqual(self.front_end.wait(), 0, self.front_end.log())
        self.assertEqual(type(messages[-1]), pb.SlicingFinished)
        self.assertNotIn("inf", repr([message for message in messages if isinstance(message, pb.Progress)]))
        self.assertIn("without any object", self.front_end.log())

    def test_out_of_range_extruder_and_limits_are_ignored(self):
        message = job.make_slice(pb, self.definitions, [[("box", small_box(), EXTRUDER_0)]],
                                 extruders={0: self.definitions.extruders[0], 1: {"material_print_temperature": "1"}})
        message.limit_to_extruder.add(name="material_print_temperature", extruder=1)
        run = self.run_job(message)
        self.assertEqual(run.status, 0, run.log)
        self.assertIn("Received extruder index that is out of range: 1\n", run.log)
        self.assertNotIn(b"M104 S1\n", b"".join(run.gcode()))
        self.assertEqual(len(run.of_type(pb.SlicingFinished)), 1)

    def test_short_objects_are_skipped(self):
        box = small_box()
        run = self.run_job(job.make_slice(pb, self.definitions, [[("crumb", box[:35], EXTRUDER_0),
                                                                  ("box", box + b"\0\0\0\0", EXTRUDER_0)]]))
        self.assertEqual(run.status, 0, run.log)
        self.assertIn("Got an empty mesh. Ignoring it!", run.log)
        self.assertEqual(len(run.of_type(pb.SlicingFinished)), 1)


class BadInputTest(EngineTest):
    """A front end that misbehaves: the engine logs why and ends with a status other than 0."""

    def assert_failed(self, status, log, status_expected, text):
        self.assertEqual(status, status_expected, log)
        self.assertIn(text, log)
        self.assertNotIn("Segmentation", log)

    @contextlib.contextmanager
    def fresh_engine(self):
        """An engine of its own for one case, connected to a front end that is closed afterwards."""
        front_end = frontend.FrontEnd(ENGINE, pb)
        try:
            front_end.start("-v")
            front_end.accept()
            yield front_end
        finally:
            front_end.close()

    def test_broken_streams_end_the_engine(self):
        cases = [
            ("garbage", b"GET / HTTP/1.1\r\n\r\n", "[ERROR]"),
            ("wrong version", nexil_frames.header("lamira.proto.Slice", 0, version=2), "[ERROR]"),
            ("oversized frame", nexil_frames.header("lamira.proto.Slice", 0xFFFFFFF0), "[ERROR]"),
            ("bad type name", nexil_frames.header("lamira proto", 0), "[ERROR]"),
            ("cut off frame", nexil_frames.header("lamira.proto.Slice", 100) + b"\x0a", "[ERROR]"),
        ]
        for name, data, text in cases:
            with self.subTest(name), self.fresh_engine() as front_end:
                front_end.send_bytes(data)
                if name == "cut off frame":
                    front_end.hang_up()
                status = front_end.wait()
                self.assert_failed(status, front_end.log(), 1, text)
                self.assertIn("No slice job was done", front_end.log())

    def test_unknown_types_and_bad_payloads_are_dropped_and_the_job_still_runs(self):
        self.connect()
        self.front_end.send_bytes(nexil_frames.encode("lamira.proto.NoSuchMessage", b"\x08\x01"))
        self.front_end.send_bytes(nexil_frames.encode("lamira.proto.Slice", b"\xff\xff\xff"))
        self.front_end.send(pb.Progress(amount=0.5))  # a type the engine does not take: dropped
        self.front_end.send(job.make_slice(pb, self.definitions, [[("box", small_box(), EXTRUDER_0)]]))
        messages = self.front_end.receive_all()
        status, log = self.front_end.wait(), self.front_end.log()
        self.assertEqual(status, 0, log)
        self.assertEqual(type(messages[-1]), pb.SlicingFinished)
        self.assertIn("lamira.proto.NoSuchMessage", log)

    def test_a_connection_that_ends_before_a_job_is_reported_as_what_ended_it(self):
        def reset(front_end):
            # Only once the engine has the connection: a reset during its connect is a failed connect.
            deadline = time.monotonic() + 30
            while "Connected to" not in front_end.log() and time.monotonic() < deadline:
                time.sleep(0.01)
            front_end.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            front_end.hang_up()

        cases = [
            ("closed at once", lambda front_end: front_end.hang_up(),
             "No slice job was done: the front end closed the connection."),
            ("bad frame", lambda front_end: front_end.send_bytes(b"GET / HTTP/1.1\r\n\r\n"),
             "No slice job was done: the front end sent a bad frame (Received bytes that are no message frame"),
            ("frame over the limit",
             lambda front_end: front_end.send_bytes(nexil_frames.header("lamira.proto.Slice", 0xFFFFFFF0)),
             "No slice job was done: the front end sent a bad frame (Received a message that is too big"),
            ("reset", reset, "No slice job was done: the connection to the front end broke (Cannot receive: "),
        ]
        for name, end, text in cases:
            with self.subTest(name), self.fresh_engine() as front_end:
                end(front_end)
                status = front_end.wait()
                self.assert_failed(status, front_end.log(), 1, text)
                self.assertNotIn("Could not connect", front_end.log())

    def test_a_front_end_that_never_reads_gets_status_one_and_the_count_not_delivered(self):
        # A small receive buffer and a large box: far more result (tens of MB) than both sides'
        # buffers hold (a few MB).
        self.front_end.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.connect()
        self.front_end.send(job.make_slice(pb, self.definitions, [[("box", small_box(20, 20, 150), EXTRUDER_0)]]))
        status = self.front_end.wait(timeout=600)
        log = self.front_end.log()
        self.assert_failed(status, log, 1, "[ERROR] The front end did not get the whole result of the job: ")
        self.assertRegex(log, r"\d+ of \d+ messages were not delivered")
        # The socket is closed once, by the front end's destructor, which says so first.
        self.assertLess(log.index("Closing connection.\n"), log.index("the peer took no data for 10 s"))

    def test_hang_up_during_the_job(self):
        self.connect()
        self.front_end.send(job.make_slice(pb, self.definitions, [[("cube", job.read_stl(CUBE), EXTRUDER_0)]]))
        self.assertIsInstance(self.front_end.receive(), pb.Progress)
        status, log = self.finish_without_job()
        self.assert_failed(status, log, 1, "[ERROR] The front end did not get the whole result of the job")

    def test_bad_jobs(self):
        no_count = job.make_slice(pb, self.definitions, [[("box", small_box(), EXTRUDER_0)]])
        kept = [setting for setting in no_count.global_settings.settings if setting.name != "machine_extruder_count"]
        del no_count.global_settings.settings[:]
        no_count.global_settings.settings.extend(kept)
        not_finite = job.make_slice(pb, self.definitions, [[("box", small_box()[:-4] + struct.pack("<f", float("nan")),
                                                              EXTRUDER_0)]])
        huge = job.make_slice(pb, self.definitions, [[("box", struct.pack("<9f", *([1e30] * 9)), EXTRUDER_0)]])
        no_extruder = job.make_slice(pb, self.definitions, [[("box", small_box(), {})]])
        flat = job.make_slice(pb, self.definitions, [[("flat", struct.pack("<9f", 0, 0, 0, 10, 0, 0, 0, 10, 0),
                                                       EXTRUDER_0)]])
        cases = [
            ("no extruder count", no_count, 2, "machine_extruder_count"),
            ("vertex not a number", not_finite, 1, "not a finite number"),
            ("vertex out of range", huge, 1, "not a finite number"),
            ("mesh without extruder", no_extruder, 2, "extruder_nr"),
            ("nothing to print", flat, 1, "[ERROR] Nothing to print: flat gives no layer with anything to print."),
        ]
        for name, message, expected_status, text in cases:
            with self.subTest(name), self.fresh_engine() as front_end:
                front_end.send(message)
                messages = front_end.receive_all()
                self.assert_failed(front_end.wait(), front_end.log(), expected_status, text)
                self.assertNotIn(pb.SlicingFinished, [type(reply) for reply in messages])

    def test_nobody_listening(self):
        self.front_end.listener.close()  # frees the port: nothing listens there now
        self.front_end.listener = None
        self.front_end.start("-v", address="127.0.0.1:%d" % self.front_end.port)
        status = self.front_end.wait()
        self.assert_failed(status, self.front_end.log(), 1, "[ERROR] Could not connect to the front end at 127.0.0.1")


if __name__ == "__main__":
    os.makedirs(WORK_DIR, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:])
