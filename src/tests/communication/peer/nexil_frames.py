"""Frames of the Nexil message socket, written from its wire format (platform/nexil/README.md).

A frame is a 10-byte header -- the bytes "NXIL", the version 1, the length of the type name (one
byte) and the payload length (unsigned 32-bit, big-endian) -- then the full type name of the
message and the serialised message.
"""
import struct

MAGIC = b"NXIL"
VERSION = 1
HEADER = struct.Struct(">4sBBI")
MAX_PAYLOAD = 256 * 1024 * 1024
_NAME_CHARACTERS = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.")


class FrameError(Exception):
    """The stream holds something that is not a frame; it cannot be read on."""


def encode(type_name, payload):
    """The frame of one message: type_name (str) and its serialised payload (bytes)."""
    name = type_name.encode("ascii")
    return HEADER.pack(MAGIC, VERSION, len(name), len(payload)) + name + payload


def header(type_name, payload_size, magic=MAGIC, version=VERSION):
    """A header alone, possibly a wrong one, for feeding a receiver bad frames."""
    name = type_name.encode("ascii")
    return HEADER.pack(magic, version, len(name), payload_size) + name


class FrameReader:
    """Cuts a received byte stream into (type name, payload) pairs."""

    def __init__(self, max_payload=MAX_PAYLOAD):
        self.max_payload = max_payload
        self.buffer = bytearray()

    def feed(self, data):
        self.buffer += data

    @property
    def inside_frame(self):
        """Whether part of a frame has arrived (the stream must not end here)."""
        return bool(self.buffer)

    def frames(self):
        """Yields every complete frame received so far; raises FrameError on a broken stream."""
        while len(self.buffer) >= HEADER.size:
            magic, version, name_size, payload_size = HEADER.unpack_from(self.buffer)
            if magic != MAGIC or version != VERSION or name_size == 0:
                raise FrameError("bad frame header %r" % bytes(self.buffer[:HEADER.size]))
            if payload_size > self.max_payload:
                raise FrameError("frame announces %d payload bytes" % payload_size)
            end = HEADER.size + name_size + payload_size
            if len(self.buffer) < end:
                return
            name = bytes(self.buffer[HEADER.size:HEADER.size + name_size])
            if not set(name) <= _NAME_CHARACTERS:
                raise FrameError("bad type name %r" % name)
            payload = bytes(self.buffer[HEADER.size + name_size:end])
            del self.buffer[:end]
            yield name.decode("ascii"), payload
