#!/usr/bin/env python3
"""Writes calibration_cube.stl: a 20 mm cube with a 10 x 10 x 5 mm pocket in its top face.

The cube is built from a 4 x 4 grid of 5 mm columns (the four middle ones 15 mm high, the others
20 mm), so every edge is shared by exactly two triangles. Usage: make_calibration_cube.py [output]
"""
import sys

CELL = 5.0
GRID = 4
FULL, POCKET = 20.0, 15.0


def height(i, j):
    if not (0 <= i < GRID and 0 <= j < GRID):
        return 0.0
    return POCKET if 1 <= i <= 2 and 1 <= j <= 2 else FULL


def sub(a, b):
    return tuple(p - q for p, q in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(p * q for p, q in zip(a, b))


def quad(corners, outward):
    """Two triangles of a planar quad, wound counter-clockwise seen from the outward side."""
    a, b, c, d = corners
    if dot(cross(sub(b, a), sub(c, a)), outward) < 0:
        a, b, c, d = d, c, b, a
    return [(a, b, c), (a, c, d)]


def faces():
    result = []
    for i in range(GRID):
        for j in range(GRID):
            x0, y0, x1, y1 = i * CELL, j * CELL, (i + 1) * CELL, (j + 1) * CELL
            h = height(i, j)
            result += quad([(x0, y0, h), (x1, y0, h), (x1, y1, h), (x0, y1, h)], (0, 0, 1))
            result += quad([(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0)], (0, 0, -1))
            # A wall toward each lower neighbour (or the outside), from its height up to ours.
            sides = [((1, 0), (x1, y0), (x1, y1)), ((-1, 0), (x0, y1), (x0, y0)),
                     ((0, 1), (x1, y1), (x0, y1)), ((0, -1), (x0, y0), (x1, y0))]
            for (di, dj), p, q in sides:
                low = height(i + di, j + dj)
                if low < h:
                    result += quad([(p[0], p[1], low), (q[0], q[1], low), (q[0], q[1], h), (p[0], p[1], h)],
                                   (di, dj, 0))
    return result


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "calibration_cube.stl"
    with open(output, "w") as stl:
        stl.write("solid calibration_cube\n")
        for triangle in faces():
            normal = cross(sub(triangle[1], triangle[0]), sub(triangle[2], triangle[0]))
            length = dot(normal, normal) ** 0.5
            stl.write("  facet normal %g %g %g\n    outer loop\n" % tuple(n / length for n in normal))
            for vertex in triangle:
                stl.write("      vertex %g %g %g\n" % vertex)
            stl.write("    endloop\n  endfacet\n")
        stl.write("endsolid calibration_cube\n")


if __name__ == "__main__":
    main()
