#!/usr/bin/python3
"""Whole-engine benchmark: slices generated models of growing size into G-code.

Models: a 20 mm cube (12 triangles), a sphere of about 100 thousand triangles and a (2, 3) torus knot
of about 1 million triangles. Each is sliced with the sample printer at 0.2 mm layers with walls,
skin and 20 % grid infill, without and with area support (everywhere, zig-zag support infill), once on
one thread (-m1) and once on all threads, under /usr/bin/time -v. Prints wall time, CPU time and peak
memory per run, then the engine's own stage times ("-v").

Usage: bench/full_slice_bench.py [--quick] [BUILD_DIR]   (default build/; --quick skips the knot)
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTINGS = ["-s", "layer_height=0.2", "-s", "wall_line_count=2", "-s", "top_layers=6", "-s", "bottom_layers=6",
            "-s", "infill_pattern=grid", "-s", "infill_line_distance=4"]  # grid of 0.4 mm lines: 20 %


def write_stl(path, triangles):
    with open(path, "wb") as stl:
        stl.write(b"\0" * 80)
        stl.write(struct.pack("<I", len(triangles)))
        for a, b, c in triangles:
            stl.write(struct.pack("<12fH", 0, 0, 0, *a, *b, *c, 0))


def grid_triangles(rows, columns, point, wrap_columns=True, wrap_rows=True):
    """Two triangles per cell of a (rows x columns) grid of points point(i, j), wrapped as asked."""
    triangles = []
    row_count = rows if wrap_rows else rows - 1
    column_count = columns if wrap_columns else columns - 1
    for i in range(row_count):
        for j in range(column_count):
            a, b = point(i, j), point(i, (j + 1) % columns)
            c, d = point((i + 1) % rows, (j + 1) % columns), point((i + 1) % rows, j)
            triangles.append((a, b, c))
            triangles.append((a, c, d))
    return triangles


def cube(size=20.0):
    corners = [(x, y, z) for z in (0, size) for y in (0, size) for x in (0, size)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    triangles = []
    for a, b, c, d in faces:
        triangles.append((corners[a], corners[b], corners[c]))
        triangles.append((corners[a], corners[c], corners[d]))
    return triangles


def sphere(radius=25.0, segments=224, rings=224):
    """A UV sphere; the pole rows are degenerate cells, kept simple (2 * segments * rings triangles)."""
    def point(ring, segment):
        theta = math.pi * ring / rings
        phi = 2 * math.pi * segment / segments
        return (radius * math.sin(theta) * math.cos(phi), radius * math.sin(theta) * math.sin(phi),
                radius * math.cos(theta))
    return grid_triangles(rings + 1, segments, point, wrap_rows=False)


def torus_knot(along=2000, around=250, p=2, q=3, major=30.0, minor=12.0, tube=5.0):
    """A tube round the (p, q) torus knot: 2 * along * around triangles."""
    def centre(t):
        r = major + minor * math.cos(q * t)
        return (r * math.cos(p * t), r * math.sin(p * t), minor * math.sin(q * t))

    frames = []
    for i in range(along):
        t = 2 * math.pi * i / along
        c0, c1 = centre(t), centre(t + 1e-4)
        tangent = [b - a for a, b in zip(c0, c1)]
        length = math.sqrt(sum(v * v for v in tangent))
        tangent = [v / length for v in tangent]
        up = (0.0, 0.0, 1.0)
        normal = [up[1] * tangent[2] - up[2] * tangent[1], up[2] * tangent[0] - up[0] * tangent[2],
                  up[0] * tangent[1] - up[1] * tangent[0]]
        length = math.sqrt(sum(v * v for v in normal))
        normal = [v / length for v in normal]
        binormal = [tangent[1] * normal[2] - tangent[2] * normal[1], tangent[2] * normal[0] - tangent[0] * normal[2],
                    tangent[0] * normal[1] - tangent[1] * normal[0]]
        frames.append((c0, normal, binormal))

    def point(i, j):
        c, n, b = frames[i]
        angle = 2 * math.pi * j / around
        return tuple(c[k] + tube * (math.cos(angle) * n[k] + math.sin(angle) * b[k]) for k in range(3))
    return grid_triangles(along, around, point)


SUPPORT = ["-s", "support_enable=true", "-s", "support_type=everywhere"]


def run(engine, model, output, threads, support, settings=None):
    """One timed slice; settings replace this benchmark's own SETTINGS when given."""
    command = ["/usr/bin/time", "-v", engine, "slice", "-v", "-j",
               os.path.join(ROOT, "definitions", "lamira_sample_printer.def.json")]
    command += (SETTINGS if settings is None else settings) + (SUPPORT if support else []) + threads
    command += ["-l", model, "-o", output]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("engine failed:\n" + result.stderr[-3000:])
    err = result.stderr

    def number(pattern):
        match = re.search(pattern, err)
        return float(match.group(1)) if match else float("nan")

    wall_text = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", err).group(1)
    wall = sum(float(part) * 60 ** power for power, part in enumerate(reversed(wall_text.split(":"))))
    stages = {"load": number(r"Loaded from disk in ([0-9.]+)s")}
    stages.update((name, float(seconds)) for name, seconds in
                  re.findall(r"Progress: (\S+) accomplished in ([0-9.]+)s", err))
    return {
        "wall": wall,
        "cpu": number(r"User time \(seconds\): ([0-9.]+)") + number(r"System time \(seconds\): ([0-9.]+)"),
        "peak_mib": number(r"Maximum resident set size \(kbytes\): (\d+)") / 1024,
        "layers": int(number(r"Layer count: (\d+)")),
        "stages": stages,
    }


def engine_and_quick():
    """The engine of the build directory named on the command line (default build/) and "--quick"."""
    arguments = [argument for argument in sys.argv[1:] if argument != "--quick"]
    build = arguments[0] if arguments else os.path.join(ROOT, "build")
    return os.path.join(build, "src", "LamiraEngine"), "--quick" in sys.argv[1:]


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--quick"]
    quick = "--quick" in sys.argv[1:]
    build = arguments[0] if arguments else os.path.join(ROOT, "build")
    engine = os.path.join(build, "src", "LamiraEngine")
    models = [("cube", cube), ("sphere", sphere)]
    if not quick:
        models.append(("torus knot", torus_knot))
    rows = []
    stage_rows = []
    with tempfile.TemporaryDirectory() as work:
        for name, make in models:
            triangles = make()
            model = os.path.join(work, name.replace(" ", "_") + ".stl")
            write_stl(model, triangles)
            for support in (False, True):
                for label, threads in (("1", ["-m1"]), ("all", [])):
                    result = run(engine, model, os.path.join(work, "out.gcode"), threads, support)
                    support_label = "on" if support else "off"
                    rows.append((name, len(triangles), result["layers"], support_label, label, result["wall"],
                                 result["cpu"], result["peak_mib"]))
                    stage_rows.append((name, support_label, label, result["stages"]))
    print("| model | triangles | layers | support | threads | wall s | CPU s | peak MiB |")
    print("|---|---:|---:|---|---|---:|---:|---:|")
    for name, triangles, layers, support_label, label, wall, cpu, peak in rows:
        print("| %s | %d | %d | %s | %s | %.2f | %.2f | %.0f |"
              % (name, triangles, layers, support_label, label, wall, cpu, peak))
    stage_names = []
    for _, _, _, stages in stage_rows:
        stage_names += [stage for stage in stages if stage not in stage_names]
    print()
    print("Engine stage times (s, from -v):")
    print("| model | support | threads | " + " | ".join(stage_names) + " |")
    print("|---|---|---|" + "---:|" * len(stage_names))
    for name, support_label, label, stages in stage_rows:
        print("| %s | %s | %s | " % (name, support_label, label)
              + " | ".join("%.2f" % stages.get(stage, 0) for stage in stage_names) + " |")


if __name__ == "__main__":
    main()
