"""A front end of our own that drives "LamiraEngine connect" over the Nexil message socket.

It listens on a free loopback port, starts the engine connecting to it, sends messages and reads
what comes back, with a deadline on every wait so that a test never hangs on the engine.
"""
import select
import socket
import subprocess
import tempfile
import time

import nexil_frames


class EngineTimeout(AssertionError):
    pass


class FrontEnd:
    def __init__(self, engine, pb):
        self.engine = engine
        self.pb = pb
        self.types = {descriptor.full_name: getattr(pb, name)
                      for name, descriptor in pb.DESCRIPTOR.message_types_by_name.items()}
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.connection = None
        self.process = None
        self.log_file = tempfile.TemporaryFile()
        self.reader = nexil_frames.FrameReader()
        self.ended = False  # the engine closed the connection

    def start(self, *options, address=None):
        """Starts the engine with "connect <address>" (this front end by default) and the options."""
        target = address or "127.0.0.1:%d" % self.port
        self.process = subprocess.Popen([self.engine, "connect", target] + list(options),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self.log_file)

    def accept(self, timeout=30):
        ready, _, _ = select.select([self.listener], [], [], timeout)
        if not ready:
            raise EngineTimeout("the engine did not connect within %d s" % timeout)
        self.connection, _ = self.listener.accept()

    def send(self, message):
        self.send_bytes(nexil_frames.encode(message.DESCRIPTOR.full_name, message.SerializeToString()))

    def send_bytes(self, data):
        self.connection.sendall(data)

    def hang_up(self):
        self.connection.close()
        self.connection = None

    def receive(self, timeout=300):
        """The next message from the engine, or None once the engine has closed the connection."""
        deadline = time.monotonic() + timeout
        while True:
            for type_name, payload in self.reader.frames():
                message = self.types[type_name]()
                message.ParseFromString(payload)
                return message
            if self.ended:
                return None
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.connection], [], [], max(0.0, left))
            if not ready:
                raise EngineTimeout("no message from the engine within %d s" % timeout)
            data = self.connection.recv(1 << 16)
            if not data:
                self.ended = True
                if self.reader.inside_frame:
                    raise AssertionError("the engine's stream ended inside a frame")
            self.reader.feed(data)

    def receive_all(self, timeout=600):
        """Every message until the engine closes the connection."""
        deadline = time.monotonic() + timeout
        messages = []
        while True:
            message = self.receive(max(0.0, deadline - time.monotonic()))
            if message is None:
                self.hang_up()  # as a front end does, so that the engine need not wait for it
                return messages
            messages.append(message)

    def wait(self, timeout=300):
        """The engine's exit status; kills it when it does not end in time."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise EngineTimeout("the engine did not end within %d s" % timeout)

    def log(self):
        self.log_file.seek(0)
        return self.log_file.read().decode(errors="replace")

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for open_socket in (self.connection, self.listener):
            if open_socket:
                open_socket.close()
        self.log_file.close()
