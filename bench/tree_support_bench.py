#!/usr/bin/python3
"""Tree-support benchmark: slices tall generated models with tree support at 0.1 mm layers.

The collision and avoidance areas of tree support grow with the layer count times the number of
radius steps, which itself grows with the height. Models (150 mm tall unless said otherwise):
- "arms": a 10 mm column with four 50 mm arms, every 30 mm (few outline points);
- "rings": a 24-sided 12 mm column carrying twelve 96-sided discs that widen upwards (many overhangs);
- "legs": a 40 x 30 mm slab at 40 mm on a cone that widens upwards and a column leaning at 70 degrees
  (branches pass close to both on their way down).
Each is sliced with the sample printer, tree support on, once on one thread (-m1) and once on all
threads, under /usr/bin/time -v, and once with area support instead on all threads. Prints wall time,
CPU time and peak memory per run, whether the two tree-support G-code files are byte-identical, and
the wall time of tree support over that of area support.

Without --quick also "tall figure": bench/support_bench.py's figure 89k scaled to 191 mm tall (243 mm
wide, so on a 300 mm plate) with tree support on all threads, at 0.1 mm layers, at 0.08 mm with a
collision resolution of 0.2 mm and at 0.06 mm: the collision and avoidance areas of thousands of layers.

Usage: bench/tree_support_bench.py [--quick] [BUILD_DIR]   (default build/; --quick: only "arms")
"""
import filecmp
import math
import os
import tempfile

import full_slice_bench

SETTINGS = ["-s", "layer_height=0.1", "-s", "support_tree_enable=true", "-s", "support_type=everywhere"]
# Area support instead, for the row that tree support's time is compared with.
AREA_SETTINGS = ["-s", "layer_height=0.1", "-s", "support_enable=true", "-s", "support_type=everywhere"]


def box(x0, y0, z0, x1, y1, z1):
    v = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1),
         (x0, y1, z1)]
    faces = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5), (2, 3, 7),
             (2, 7, 6), (3, 0, 4), (3, 4, 7)]
    return [(v[a], v[b], v[c]) for a, b, c in faces]


def cylinder(radius, z0, z1, sides):
    triangles = []
    for i in range(sides):
        a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
        p0 = (radius * math.cos(a0), radius * math.sin(a0))
        p1 = (radius * math.cos(a1), radius * math.sin(a1))
        triangles += [((p0[0], p0[1], z0), (p1[0], p1[1], z1), (p1[0], p1[1], z0)),
                      ((p0[0], p0[1], z0), (p0[0], p0[1], z1), (p1[0], p1[1], z1)),
                      ((0, 0, z0), (p1[0], p1[1], z0), (p0[0], p0[1], z0)),
                      ((0, 0, z1), (p0[0], p0[1], z1), (p1[0], p1[1], z1))]
    return triangles


def arms():
    triangles = box(-5, -5, 0, 5, 5, 150)
    for level in range(1, 5):
        triangles += box(-25, -4, 30 * level, 25, 4, 30 * level + 3)
    return triangles


def rings():
    triangles = cylinder(6, 0, 150, 24)
    for level in range(1, 13):
        triangles += cylinder(6 + 2 * level, 12 * level, 12 * level + 2, 96)
    return triangles


def frustum(cx, cy, r0, r1, lean, z0, z1, sides=32):
    """A closed frustum around (cx, cy): radius r0 at z0, its centre moved by lean in X and radius r1 at z1."""
    triangles = []
    for i in range(sides):
        a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides

        def at(r, a, z, shift):
            return (cx + shift + r * math.cos(a), cy + r * math.sin(a), z)

        triangles += [(at(r0, a0, z0, 0), at(r1, a1, z1, lean), at(r0, a1, z0, 0)),
                      (at(r0, a0, z0, 0), at(r1, a0, z1, lean), at(r1, a1, z1, lean)),
                      ((cx, cy, z0), at(r0, a1, z0, 0), at(r0, a0, z0, 0)),
                      ((cx + lean, cy, z1), at(r1, a0, z1, lean), at(r1, a1, z1, lean))]
    return triangles


def legs(height=40):
    triangles = frustum(0, 0, 2, 6, 0, 0, height)
    triangles += frustum(-2, 6, 2.5, 2.5, height / math.tan(math.radians(70)), 0, height)
    return triangles + box(-15, -15, height, 25, 15, height + 3)


# The tall figure's jobs: label and settings besides tree support on a 300 mm wide plate.
TALL_FIGURE_JOBS = [("0.1 mm layers", ["-s", "layer_height=0.1"]),
                    ("0.08 mm layers, resolution 0.2 mm",
                     ["-s", "layer_height=0.08", "-s", "support_tree_collision_resolution=0.2"]),
                    ("0.06 mm layers", ["-s", "layer_height=0.06"])]


def tall_figure():
    """support_bench's figure 89k scaled to 191 mm tall."""
    import support_bench  # which imports this file
    triangles = support_bench.figure(211, 30.0)
    heights = [point[2] for triangle in triangles for point in triangle]
    scale = 191.0 / (max(heights) - min(heights))
    return [tuple(tuple(c * scale for c in point) for point in triangle) for triangle in triangles]


def run_tall_figure(engine, work):
    model, triangle_count = full_slice_bench.write_model(work, "tall figure", tall_figure)
    print()
    print("| model | triangles | layers | settings | wall s | CPU s | support stage s | peak MiB |")
    print("|---|---:|---:|---|---:|---:|---:|---:|")
    for label, extra in TALL_FIGURE_JOBS:
        settings = ["-s", "support_enable=true", "-s", "support_tree_enable=true", "-s", "machine_width=300"] + extra
        result = run(engine, model, os.path.join(work, "tall.gcode"), [], settings)
        print("| tall figure | %d | %d | %s | %.2f | %.2f | %.2f | %.0f |"
              % (triangle_count, result["layers"], label, result["wall"], result["cpu"], result["support_s"],
                 result["peak_mib"]), flush=True)


def run(engine, model, output, threads, settings=SETTINGS):
    """One timed slice with this benchmark's settings (instead of the whole-engine benchmark's)."""
    result = full_slice_bench.run(engine, model, output, threads, support=False, settings=settings)
    result["support_s"] = result["stages"].get("support", float("nan"))
    return result


def main():
    engine, quick = full_slice_bench.command_line()
    models = [("arms", arms)] + ([] if quick else [("rings", rings), ("legs", legs)])
    print("| model | triangles | layers | support | threads | wall s | CPU s | support stage s | peak MiB | same G-code |")
    print("|---|---:|---:|---|---|---:|---:|---:|---:|---|")
    with tempfile.TemporaryDirectory() as work:
        for name, make in models:
            model, triangle_count = full_slice_bench.write_model(work, name, make)
            outputs = []
            walls = {}
            for kind, label, threads in (("tree", "1", ["-m1"]), ("tree", "all", []), ("area", "all", [])):
                output = os.path.join(work, "%s_%s_%s.gcode" % (name, kind, label))
                outputs.append(output)
                result = run(engine, model, output, threads, SETTINGS if kind == "tree" else AREA_SETTINGS)
                walls[kind] = result["wall"]
                same = ""
                if len(outputs) == 2:
                    same = "yes" if filecmp.cmp(outputs[0], outputs[1], shallow=False) else "NO"
                print("| %s | %d | %d | %s | %s | %.2f | %.2f | %.2f | %.0f | %s |"
                      % (name, triangle_count, result["layers"], kind, label, result["wall"], result["cpu"],
                         result["support_s"], result["peak_mib"], same), flush=True)
            print("| %s | | | tree / area wall, all threads: %.2f | | | | | | |" % (name, walls["tree"] / walls["area"]))
        if not quick:
            run_tall_figure(engine, work)


if __name__ == "__main__":
    main()
