#!/usr/bin/env python3
"""Checks a debug SVG file with independent readers.

Usage: svg_render_check.py <file.svg> <png_out> <left> <top> <right> <bottom> <tolerance>

The document must parse with Python's XML parser and have an <svg> root in the SVG namespace. It is
then rendered to PNG by rsvg-convert (librsvg), the PNG is decoded here, and the box of the pixels
that were drawn (alpha above 0) must match the expected pixel box within the tolerance on each side.
Exit status 0 when everything holds; otherwise the reason goes to standard error and the status is 1.
"""
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zlib

SVG_ROOT = "{http://www.w3.org/2000/svg}svg"


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgba_png(path):
    """Width, height and rows of (r, g, b, a) bytes of an 8-bit RGBA, non-interlaced PNG."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG file: " + path)
    pos = 8
    idat = b""
    width = height = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color_type, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or color_type != 6 or interlace != 0:
                fail("unexpected PNG format: depth %d, colour type %d, interlace %d" % (depth, color_type, interlace))
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    offset = 0
    for _ in range(height):
        filter_type = raw[offset]
        line = bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                line[i] = (line[i] + paeth(left, up, up_left)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def drawn_box(width, rows):
    left, top, right, bottom = width, len(rows), -1, -1
    for y, line in enumerate(rows):
        for x in range(width):
            if line[4 * x + 3] > 0:
                left, right = min(left, x), max(right, x)
                top, bottom = min(top, y), max(bottom, y)
    return left, top, right, bottom


def main():
    svg_path, png_path = sys.argv[1], sys.argv[2]
    expected = [float(value) for value in sys.argv[3:7]]
    tolerance = float(sys.argv[7])
    try:
        root = ElementTree.parse(svg_path).getroot()
    except ElementTree.ParseError as error:
        fail("the XML parser refuses the document: %s" % error)
    if root.tag != SVG_ROOT:
        fail("the root element is %s, not an SVG root" % root.tag)
    render = subprocess.run(["rsvg-convert", "--format=png", "--output", png_path, svg_path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
    if render.returncode != 0:
        fail("rsvg-convert failed: " + render.stderr)
    width, height, rows = read_rgba_png(png_path)
    box = drawn_box(width, rows)
    if box[2] < 0:
        fail("nothing was drawn on the %dx%d canvas" % (width, height))
    for name, got, want in zip(("left", "top", "right", "bottom"), box, expected):
        if abs(got - want) > tolerance:
            fail("drawn box %s is %d, expected %g (canvas %dx%d, box %s)" % (name, got, want, width, height, box))
    print("drawn box %s on a %dx%d canvas" % (box, width, height))


if __name__ == "__main__":
    main()
