"""The parts of a slice job as a front end assembles them: definition files flattened into setting
texts, and models as the packed triangles of the protocol's Object.vertices.

The definitions are read as the engine's "slice" command reads them (so both get the same job):
a definition's "inherits" first, then the extruder definitions its "machine_extruder_trains" names,
then its "settings" and "overrides" trees; a setting with "children" only stands for them; numbers
become text with 6 significant digits ("%g"), booleans "true" and "false".
"""
import json
import os
import re
import struct


def setting_text(value):
    """The text the engine stores for a definition's default value; None when it stores none."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return "%g" % float(value)
    if isinstance(value, str):
        return value
    return None


def _add_tree(tree, settings):
    for key, setting in tree.items():
        if not isinstance(setting, dict):
            continue
        if "children" in setting:
            if isinstance(setting["children"], dict):
                _add_tree(setting["children"], settings)
            continue
        if "default_value" not in setting:
            continue
        text = setting_text(setting["default_value"])
        if text is not None:
            settings[key] = text


class Definitions:
    """Global and per-extruder setting texts of a printer definition file and what it inherits."""

    def __init__(self, path):
        self.settings = {}
        self.extruders = {}  # extruder number -> setting texts
        self._load(path, self.settings)

    def _load(self, path, settings):
        directory = os.path.dirname(path) or "."
        with open(path) as definition_file:
            definition = json.load(definition_file)
        if "inherits" in definition:
            self._load(os.path.join(directory, definition["inherits"] + ".def.json"), settings)
        trains = definition.get("metadata", {}).get("machine_extruder_trains", {})
        for key, extruder_id in trains.items():
            number = int(re.match(r"\s*([+-]?\d*)", key).group(1) or 0)
            if number < 0 or not isinstance(extruder_id, str):
                continue
            self._load(os.path.join(directory, extruder_id + ".def.json"), self.extruders.setdefault(number, {}))
        for tree in ("settings", "overrides"):
            if isinstance(definition.get(tree), dict):
                _add_tree(definition[tree], settings)


def pack_triangles(triangles):
    """Object.vertices: 9 little-endian 32-bit floats per triangle, millimetres."""
    return b"".join(struct.pack("<9f", *(coordinate for corner in triangle for coordinate in corner))
                    for triangle in triangles)


def read_stl(path):
    """The triangles of an STL file (ASCII or binary) as packed vertices, as the engine reads them."""
    with open(path, "rb") as stl:
        data = stl.read()
    if data.lstrip()[:5].lower() == b"solid":
        values = [float(value) for match in re.finditer(rb"vertex\s+(\S+)\s+(\S+)\s+(\S+)", data)
                  for value in match.groups()]
        if values:
            return b"".join(struct.pack("<f", value) for value in values[:len(values) // 9 * 9])
    count = (len(data) - 84) // 50
    return b"".join(data[84 + face * 50 + 12:84 + face * 50 + 48] for face in range(count))


def box_triangles(low, high):
    """The 12 triangles of an axis-aligned box, facing outwards."""
    (x0, y0, z0), (x1, y1, z1) = low, high
    corners = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    triangles = []
    for a, b, c, d in faces:
        triangles.append((corners[a], corners[b], corners[c]))
        triangles.append((corners[a], corners[c], corners[d]))
    return triangles


def write_binary_stl(path, triangles):
    with open(path, "wb") as stl:
        stl.write(b"box".ljust(80, b" ") + struct.pack("<I", len(triangles)))
        for triangle in triangles:
            stl.write(struct.pack("<3f", 0, 0, 0) + pack_triangles([triangle]) + b"\0\0")


def make_slice(pb, definitions, object_lists, extruders=None):
    """A Slice message: the definitions' settings as global and extruder settings, and per mesh
    group a list of objects, each (name, packed vertices, {setting: text})."""
    message = pb.Slice()
    for key, value in definitions.settings.items():
        message.global_settings.settings.add(name=key, value=value.encode())
    for number, settings in sorted((extruders or definitions.extruders).items()):
        extruder = message.extruders.add(id=number)
        for key, value in settings.items():
            extruder.settings.settings.add(name=key, value=value.encode())
    for objects in object_lists:
        object_list = message.object_lists.add()
        for name, vertices, settings in objects:
            mesh = object_list.objects.add(name=name, vertices=vertices)
            for key, value in settings.items():
                mesh.settings.add(name=key, value=value.encode())
    return message
