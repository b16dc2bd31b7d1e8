#!/usr/bin/python3
"""Many-parts benchmark: slices a field of small separate cubes, whose layers hold one part per cube.

The model is a square field of side x side cubes of 0.5 mm, 0.6 mm apart (1 mm tall), in one binary
STL: 2,500, 10,000 and 99,856 (316 x 316) parts. The gaps of 0.1 mm keep the parts apart; the brim
merges them in its first ring. Each is sliced with the sample printer with its brim and without
adhesion, on one thread (-m1) and on all threads, under /usr/bin/time -v. Prints wall time, CPU time
and peak memory per run and the engine's stage times ("-v"): the brim is made in the "support"
stage, the travels and the part order in "export".

Then two fields of the sizes that once grew with the square of their parts per layer: posts of 2 x 2 mm,
3 mm apart (pitch), 100 mm tall, with a skirt (400, 900 and 3,600 posts), and 10,000 (100 x 100) and
100,489 (317 x 317) cubes of 0.3 mm, 0.6 mm apart, with the sample printer's own brim, whose first ring
merges the cubes round a small hole between every four of them; each on one thread and on all threads,
with the stage times of walls and skins ("inset+skin"), of support, shields, adhesion and gaps
("support") and of the export.

Usage: bench/many_parts_bench.py [--quick] [BUILD_DIR]   (default build/; --quick skips the largest)

Figures on the shared 15-core machine (wall s; brim = the support stage, export in brackets):

| parts | adhesion | threads | before | after |
|---:|---|---|---:|---:|
| 2,500 | brim | 1 | 7.78 (6.06 + 1.56) | 0.58 (0.15 + 0.22) |
| 2,500 | none | 1 | 1.77 (export 1.52) | 0.59 (export 0.23) |
| 10,000 | brim | 1 | 107.78 (59.22 + 47.87) | 2.17 (0.49 + 0.84) |
| 10,000 | brim | all | 49.58 | 2.38 |
| 10,000 | none | 1 | 23.69 (export 22.70) | 2.66 (export 1.36) |
| 99,856 | brim | 1 | no result in 400 s, 1.3 GB (in the brim) | 33.03 (7.08 + 14.23), 1.7 GB |
| 99,856 | brim | all | | 21.47, 2.2 GB |
| 99,856 | none | 1 | no result in 400 s (in the export) | 25.29 (export 11.87) |

Before, the brim offset each ring from the thousands of parts, whose offsets overlap more with every
ring, and the export searched every part's outline for each move into a part and for the order of the
parts (both quadratic); after, the rings grow from the first ring in which the parts merge and the
searches use grids.

The cubes of 0.3 mm with the sample printer's brim (wall s, CPU s, peak MiB; the support stage, which
makes the brim, in brackets):

| cubes | threads | before | after |
|---:|---|---:|---:|
| 10,000 | 1 | 54.94, 54.8, 52 (54.68) | 1.08, 0.75, 48 (0.44) |
| 10,000 | all | 59.78, 54.4, 79 (59.51) | 0.70, 0.77, 93 (0.44) |
| 100,489 | 1 | 460.03, 454.6, 403 (456.59) | 9.80, 9.78, 403 (6.38) |
| 100,489 | all | 464.46, 464.4, 637 (460.69) | 9.97, 10.69, 706 (6.39) |

Before, each ring after the first crossed the paths of the ring's thousands of small holes between the
cubes, each as wide as the ring's distance from them; after, the holes that the ring closes are left
out of its union, with the same G-code.

The posts with a skirt (wall s, peak MiB; RelWithDebInfo):

| posts | threads | before | after |
|---:|---|---:|---:|
| 400 | 1 | 21.31, 265 | 17.96, 193 |
| 400 | all | 4.60, 397 | 2.97, 220 |
| 900 | 1 | 50.10, 582 | 50.02, 423 |
| 900 | all | 10.00, 863 | 6.69, 474 |
| 3,600 | 1 | 250.38, 2305 | 217.26, 1656 |
| 3,600 | all | 33.35, 3282 | 27.75, 1862 |

Before, every layer's parts stayed until the end of the export, the slices were copied into the
parts, each part kept a copy of its outline as the printed outline and the walls spare room in their
lists, the layer plans waiting to be written kept their combs and half empty path lists, and the
heaps of the threads kept what each stage had freed, every path held its own copy of the mesh's name
and 20 plans were in flight while the layers were written behind; after, a layer's parts go once no
plan still to be made reads them (three layers below its own), the freed memory is given back at the
end of every stage, the paths of a plan share the mesh's name and 16 plans are in flight, with the
same G-code.
"""
import os
import tempfile

import full_slice_bench
from full_slice_bench import write_stl
from tree_support_bench import box

SIZE = 0.5
PITCH = 0.6


POST_SIZE = 2.0
POST_PITCH = 3.0
POST_HEIGHT = 100.0
SMALL_CUBE = 0.3


def squares(side, size, pitch, height):
    """side x side boxes of size x size x height, pitch apart."""
    triangles = []
    for i in range(side):
        for j in range(side):
            triangles += box(i * pitch, j * pitch, 0, i * pitch + size, j * pitch + size, height)
    return triangles


def scaling_fields(engine, quick, work):
    """The posts with a skirt and the small cubes with the default brim: rows for print_scaling."""
    fields = [("posts", side, ["-s", "adhesion_type=skirt"], squares(side, POST_SIZE, POST_PITCH, POST_HEIGHT))
              for side in ([20, 30] if quick else [20, 30, 60])]
    fields += [("cubes", side, [], squares(side, SMALL_CUBE, 2 * SMALL_CUBE, SMALL_CUBE))
               for side in ([100] if quick else [100, 317])]
    rows = []
    for name, side, settings, triangles in fields:
        model = os.path.join(work, name + ".stl")
        write_stl(model, triangles)
        for label, threads in (("1", ["-m1"]), ("all", [])):
            result = full_slice_bench.run(engine, model, os.path.join(work, "out.gcode"), threads, False, settings)
            rows.append((name, side * side, label, result))
    return rows


def print_scaling(rows):
    print("| field | parts | threads | wall s | CPU s | peak MiB | inset+skin s | support s | export s |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---:|")
    for name, parts, label, result in rows:
        stages = result["stages"]
        print("| %s | %d | %s | %.2f | %.2f | %.0f | %.2f | %.2f | %.2f |"
              % (name, parts, label, result["wall"], result["cpu"], result["peak_mib"], stages.get("inset+skin", 0),
                 stages.get("support", 0), stages.get("export", 0)))


def main():
    engine, quick = full_slice_bench.command_line()
    sides = [50, 100] if quick else [50, 100, 316]
    rows = []
    with tempfile.TemporaryDirectory() as work:
        scaling_rows = scaling_fields(engine, quick, work)
        for side in sides:
            model = os.path.join(work, "field.stl")
            write_stl(model, squares(side, SIZE, PITCH, 1.0))
            for adhesion in ("brim", "none"):
                for label, threads in (("1", ["-m1"]), ("all", [])):
                    settings = ["-s", "adhesion_type=" + adhesion]
                    result = full_slice_bench.run(engine, model, os.path.join(work, "out.gcode"), threads, False,
                                                  settings)
                    rows.append((side * side, adhesion, label, result))
    print("| parts | adhesion | threads | wall s | CPU s | peak MiB | brim (support stage) s | export s |")
    print("|---:|---|---|---:|---:|---:|---:|---:|")
    for parts, adhesion, label, result in rows:
        stages = result["stages"]
        print("| %d | %s | %s | %.2f | %.2f | %.0f | %.2f | %.2f |"
              % (parts, adhesion, label, result["wall"], result["cpu"], result["peak_mib"],
                 stages.get("support", 0), stages.get("export", 0)))
    print()
    print_scaling(scaling_rows)


if __name__ == "__main__":
    main()
