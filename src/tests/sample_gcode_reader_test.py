#!/usr/bin/python3
"""Slices the bundled sample, and a T that needs support, and reads their G-code back with printrun's
parser, an independent reader.

Usage: sample_gcode_reader_test.py ENGINE SOURCE_DIR WORK_DIR [--wire]

With --wire only the sample is sliced, printed as a wire frame: its levels are not layers of one
height, so the layer count is not compared, the box may reach out to the skirt 5 mm around the model,
and the top lies at or below the model's top.

Checks, each against the engine's own figures:
- every line parses: the reader accepts the file and every line that is not a comment has a command;
- the reader's layer count equals the job's layer count ("Layer count: N" in the engine's log);
- the box of the reader's extrusions lies within the model's placed box, grown by the brim the
  sample printer asks for (0.01 mm rounding allowed), and reaches it within one line width in X and
  Y; its top is within one layer height of the model's top;
- the reader's filament length equals the engine's material estimate ("Filament (mm^3): V" in the
  log) converted to length with the filament diameter, within 0.5 % (at least 1 mm).
"""
import json
import math
import os
import re
import struct
import subprocess
import sys

from printrun import gcoder

ROUNDING = 0.01  # mm: coordinates are written with at most three decimals
FILAMENT_TOLERANCE = 0.005  # share of the expected length
FILAMENT_MIN_TOLERANCE = 1.0  # mm
WIRE_SKIRT_DISTANCE = 5.0  # mm: the wire print's skirt around its bottom outline


def definition_defaults(source_dir):
    """Defaults of the base definition with the sample printer's overrides (one level of inheritance)."""
    values = {}

    def collect(tree):
        for key, setting in tree.items():
            if not isinstance(setting, dict):
                continue
            if "default_value" in setting:
                values[key] = setting["default_value"]
            collect(setting.get("children", {}))

    with open(os.path.join(source_dir, "definitions", "lamira_base.def.json")) as base:
        collect(json.load(base)["settings"])
    with open(os.path.join(source_dir, "definitions", "lamira_sample_printer.def.json")) as printer:
        for key, override in json.load(printer).get("overrides", {}).items():
            values[key] = override["default_value"]
    return values


def stl_box(path):
    """(min, max) corners of an STL's vertices (text or binary), in mm."""
    with open(path, "rb") as stl:
        data = stl.read()
    points = []
    if data.lstrip().startswith(b"solid") and b"facet" in data[:1000]:
        for match in re.finditer(rb"vertex\s+(\S+)\s+(\S+)\s+(\S+)", data):
            points.append(tuple(float(value) for value in match.groups()))
    else:
        (count,) = struct.unpack_from("<I", data, 80)
        for triangle in range(count):
            for vertex in range(3):
                points.append(struct.unpack_from("<3f", data, 84 + triangle * 50 + 12 + vertex * 12))
    low = [min(point[axis] for point in points) for axis in range(3)]
    high = [max(point[axis] for point in points) for axis in range(3)]
    return low, high


def placed_box(model_low, model_high, settings):
    """The model's box where the engine puts it: centred on the plate, standing on it."""
    assert settings["center_object"] is True and settings["machine_center_is_zero"] is False
    centre = (settings["machine_width"] / 2, settings["machine_depth"] / 2)
    low, high = [0.0] * 3, [0.0] * 3
    for axis in range(2):
        half = (model_high[axis] - model_low[axis]) / 2
        low[axis], high[axis] = centre[axis] - half, centre[axis] + half
    low[2], high[2] = 0.0, model_high[2] - model_low[2]
    return low, high


def logged_number(log, pattern):
    match = re.search(pattern, log)
    if not match:
        sys.exit("engine log lacks %r" % pattern)
    return float(match.group(1))


def write_t_shape(path):
    """An ASCII STL of a T: a 10 x 10 x 10 mm stem under a 40 x 10 x 3 mm slab that needs support."""
    corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    faces = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4),
             (1, 2, 6), (1, 6, 5), (2, 3, 7), (2, 7, 6), (3, 0, 4), (3, 4, 7)]
    with open(path, "w") as stl:
        stl.write("solid t\n")
        for low, high in (((-5, -5, 0), (5, 5, 10)), ((-20, -5, 10), (20, 5, 13))):
            points = [tuple(high[axis] if corner[axis] else low[axis] for axis in range(3)) for corner in corners]
            for face in faces:
                stl.write(" facet normal 0 0 0\n  outer loop\n")
                for index in face:
                    stl.write("   vertex %g %g %g\n" % points[index])
                stl.write("  endloop\n endfacet\n")
        stl.write("endsolid t\n")


def main():
    engine, source_dir, work_dir = sys.argv[1:4]
    wire = "--wire" in sys.argv[4:]
    os.makedirs(work_dir, exist_ok=True)
    cube = os.path.join(source_dir, "examples", "calibration_cube.stl")
    if wire:
        return check_slice(engine, source_dir, work_dir, cube, ["wireframe_enabled=true"], wire=True)
    t_shape = os.path.join(work_dir, "t_shape.stl")
    write_t_shape(t_shape)
    status = check_slice(engine, source_dir, work_dir, cube, [])
    return check_slice(engine, source_dir, work_dir, t_shape, ["support_enable=true"]) or status


def check_slice(engine, source_dir, work_dir, model, extra_settings, wire=False):
    """Slices the model with the extra settings (as a wire frame when wire) and checks the file; 1 on any
    failure."""
    name = os.path.splitext(os.path.basename(model))[0] + ("_wire" if wire else "")
    output = os.path.join(work_dir, name + ".gcode")
    printer = os.path.join(source_dir, "definitions", "lamira_sample_printer.def.json")
    setting_arguments = [word for setting in extra_settings for word in ("-s", setting)]
    run = subprocess.run([engine, "slice", "-v", "-j", printer] + setting_arguments + ["-l", model, "-o", output],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("engine failed with status %d:\n%s" % (run.returncode, run.stderr[-2000:]))
    log = run.stderr
    settings = definition_defaults(source_dir)

    with open(output) as gcode_file:
        text = gcode_file.read()
    gcode = gcoder.GCode(text.splitlines())
    failures = []
    for number, line in enumerate(gcode.lines, 1):
        code = line.raw.split(";", 1)[0].strip()
        if code and not (line.command and re.fullmatch(r"[GMT]\d+", line.command)):
            failures.append("line %d does not parse: %r" % (number, line.raw))

    layer_count = int(logged_number(log, r"Layer count: (\d+)"))
    if not wire and gcode.layers_count != layer_count:
        failures.append("reader counts %d layers, the job has %d" % (gcode.layers_count, layer_count))

    low, high = placed_box(*stl_box(model), settings)
    line_width = settings["wall_line_width_0"]
    layer_height = settings["layer_height"]
    adhesion = 0.0
    if wire:
        adhesion = WIRE_SKIRT_DISTANCE
    elif settings["adhesion_type"] == "brim":
        adhesion = settings["brim_line_count"] * settings["skirt_brim_line_width"]
    reader_box = {"x": (gcode.xmin, gcode.xmax), "y": (gcode.ymin, gcode.ymax)}
    for axis, name in enumerate("xy"):
        reader_low, reader_high = reader_box[name]
        if reader_low < low[axis] - adhesion - ROUNDING or reader_high > high[axis] + adhesion + ROUNDING:
            failures.append("%s extent %.3f..%.3f leaves the model's box %.3f..%.3f"
                            % (name, reader_low, reader_high, low[axis], high[axis]))
        if reader_low > low[axis] + line_width + ROUNDING or reader_high < high[axis] - line_width - ROUNDING:
            failures.append("%s extent %.3f..%.3f falls short of the model's box %.3f..%.3f"
                            % (name, reader_low, reader_high, low[axis], high[axis]))
    if wire:
        if gcode.zmax > high[2] + ROUNDING or gcode.zmax < high[2] - 2 * settings["wireframe_height"]:
            failures.append("top %.3f is not within two wire heights below the model's top %.3f"
                            % (gcode.zmax, high[2]))
    elif abs(gcode.zmax - high[2]) > layer_height + ROUNDING:
        failures.append("top %.3f is not within a layer of the model's top %.3f" % (gcode.zmax, high[2]))

    volume = logged_number(log, r"Filament \(mm\^3\): ([0-9.]+)")
    radius = settings["material_diameter"] / 2
    expected_length = volume / (math.pi * radius * radius)
    tolerance = max(FILAMENT_MIN_TOLERANCE, FILAMENT_TOLERANCE * expected_length)
    if abs(gcode.filament_length - expected_length) > tolerance:
        failures.append("reader's filament %.2f mm differs from the engine's %.2f mm by more than %.2f mm"
                        % (gcode.filament_length, expected_length, tolerance))

    print("%d lines, %d layers, box x %.3f..%.3f y %.3f..%.3f z ..%.3f, filament %.2f mm (engine %.2f mm)"
          % (len(gcode.lines), gcode.layers_count, gcode.xmin, gcode.xmax, gcode.ymin, gcode.ymax,
             gcode.zmax, gcode.filament_length, expected_length))
    if "support_enable=true" in extra_settings and ";TYPE:SUPPORT" not in text:
        failures.append("no support printed with %s" % " ".join(extra_settings))
    for failure in failures[:20]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
