#!/usr/bin/python3
"""Support benchmark: whole slices of generated models without support, with area support and with
tree support.

Models:
- "figure 89k" and "figure 52k": star-shaped figures of about 89 and 52 thousand triangles, a body with
  limbs, a head and a tail that stick out sideways and downwards (overhangs under every limb), the
  size of the figurines people print with support;
- "plate of 2": two figures 89k side by side, each a mesh of its own (a plate of several models);
- "islands N": N tiny cubes of 0.8 mm floating in a square grid 3 mm above the plate, beside one
  cube that stands on it (every island is an overhang point that gets a tower).
Each is sliced with the sample printer at the settings of the support speed figures (0.2 mm layers, 2
walls, 3 top and bottom layers, 20 % lines, no adhesion), once on one thread (-m1) and once on all
threads, under /usr/bin/time -v, without support ("off"), with area support ("area") and, for the
single figures, with tree support ("tree"). Prints wall time, CPU time and peak memory per run, the engine's own
stage times ("-v") and whether the G-code of one thread and of all threads is byte-identical.

Usage: bench/support_bench.py [--quick] [BUILD_DIR]   (default build/; --quick: figure 52k and islands 900)
"""
import filecmp
import math
import os
import tempfile

import full_slice_bench
from full_slice_bench import grid_triangles
from tree_support_bench import box

SETTINGS = ["-s", "layer_height=0.2", "-s", "layer_height_0=0.2", "-s", "wall_line_count=2", "-s", "top_layers=3",
            "-s", "bottom_layers=3", "-s", "infill_line_distance=2", "-s", "infill_pattern=lines", "-s",
            "adhesion_type=none"]
SUPPORT = {"off": [], "area": ["-s", "support_enable=true"],
           "tree": ["-s", "support_enable=true", "-s", "support_tree_enable=true"]}

# Limbs of the figure: direction (x, y, z) and how far it reaches beyond the body (relative).
LIMBS = [((0.55, 0.45, -0.7), 1.3), ((-0.55, 0.45, -0.7), 1.3), ((0.55, -0.45, -0.7), 1.3),
         ((-0.55, -0.45, -0.7), 1.3), ((1.0, 0.0, 0.35), 1.1), ((-1.0, 0.1, 0.05), 0.9),
         ((0.3, 0.8, 0.2), 0.6), ((0.3, -0.8, 0.2), 0.6), ((0.2, 0.0, 1.0), 0.4)]


def figure(resolution, radius=22.0):
    """A star-shaped figure: a sphere whose radius grows into a limb near each limb direction, with
    ripples on the skin; 2 * resolution^2 triangles."""
    limbs = []
    for (x, y, z), reach in LIMBS:
        length = math.sqrt(x * x + y * y + z * z)
        limbs.append(((x / length, y / length, z / length), reach))

    def point(ring, segment):
        theta = math.pi * ring / resolution
        phi = 2 * math.pi * segment / resolution
        d = (math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta))
        r = 1.0
        for direction, reach in limbs:
            along = max(0.0, sum(a * b for a, b in zip(d, direction)))
            r += reach * along ** 24
        r *= 1.0 + 0.015 * math.sin(7 * phi) * math.sin(5 * theta)
        return (radius * r * d[0], radius * r * d[1], radius * r * d[2])
    return grid_triangles(resolution + 1, resolution, point, wrap_rows=False)


def moved(triangles, dx, dy):
    """The triangles moved by (dx, dy) and up onto the plate."""
    floor = min(point[2] for triangle in triangles for point in triangle)
    return [tuple((x + dx, y + dy, z - floor) for x, y, z in triangle) for triangle in triangles]


def plate_of_two(work):
    """Two figures 89k 98 mm apart, written as two models; the settings that load the first and leave
    both where they stand, and the second's path and the triangle count of both."""
    first, count = full_slice_bench.write_model(work, "plate figure 1", lambda: moved(figure(211, 30.0), 0, -49))
    second, _ = full_slice_bench.write_model(work, "plate figure 2", lambda: moved(figure(211, 30.0), 0, 49))
    return ["-s", "center_object=false", "-l", first], second, 2 * count


def cube(x0, y0, z0, size):
    return box(x0, y0, z0, x0 + size, y0 + size, z0 + size)


def islands(count, size=0.8, pitch=2.0, height=3.0):
    """count floating cubes in a square grid, and one cube on the plate that keeps them up."""
    side = int(round(math.sqrt(count)))
    triangles = cube(-pitch - size, -pitch - size, 0.0, size + height)
    for i in range(side):
        for j in range(side):
            triangles += cube(i * pitch, j * pitch, height, size)
    return triangles


def main():
    engine, quick = full_slice_bench.command_line()
    models = [("figure 52k", lambda: figure(161, 36.0)), ("islands 900", lambda: islands(900))]
    if not quick:
        models = [("figure 89k", lambda: figure(211, 30.0))] + models + [("islands 225", lambda: islands(225)),
                                                                    ("islands 3600", lambda: islands(3600))]
    rows = []
    stage_rows = []
    with tempfile.TemporaryDirectory() as work:
        jobs = [(name, [], *full_slice_bench.write_model(work, name, make)) for name, make in models]
        if not quick:
            jobs.insert(1, ("plate of 2", *plate_of_two(work)))
        for name, first_model, model, triangle_count in jobs:
            for support_label in ("off", "area", "tree") if name.startswith("figure") else ("off", "area"):
                outputs = []
                for label, threads in (("1", ["-m1"]), ("all", [])):
                    output = os.path.join(work, "out_%s.gcode" % label)
                    result = full_slice_bench.run(engine, model, output, threads, False,
                                                  SETTINGS + SUPPORT[support_label] + first_model)
                    outputs.append(output)
                    rows.append([name, triangle_count, result["layers"], support_label, label, result["wall"],
                                 result["cpu"], result["peak_mib"], ""])
                    stage_rows.append((name, support_label, label, result["stages"]))
                rows[-1][-1] = "yes" if filecmp.cmp(outputs[0], outputs[1], shallow=False) else "NO"
    full_slice_bench.print_tables(rows, stage_rows, ["same G-code"])

if __name__ == "__main__":
    main()
