"""A loopback server that speaks the wire format to one client at a time
per connection thread. What it answers is up to its handlers: a table from
request code to a function, extended by registering more."""

import socket
import struct
import threading
import time

from . import wire


class Request:
    def __init__(self, msg_id, code, body, need_reply, frames):
        self.msg_id = msg_id
        self.code = code
        self.body = body
        self.need_reply = need_reply
        self.frames = frames  # the raw frames as they came, for byte checks


class Connection:
    """One accepted client: reads its greeting and frames, joins messages,
    hands requests to the server's handlers and sends what they ask."""

    def __init__(self, server, sock):
        self.server = server
        self.sock = sock
        self.key = server.key
        self.options = server.options
        # Held while a message is numbered, framed and sent, so that what
        # several threads send goes out in the order it was numbered.
        self.send_lock = threading.RLock()
        self.frame_counter = 0
        self.msg_counter = 0
        self.closed = False
        self.log = server.log

    # ---- sending ------------------------------------------------------

    def send_raw(self, data):
        with self.send_lock:
            if not self.closed:
                self.sock.sendall(data)

    def frames_for(self, ftype, msg_id, code, body, need_reply=False, compress=None, crc=None):
        compress = self.options.compress if compress is None else compress
        crc = not self.options.no_crc if crc is None else crc
        encoded = wire.encode(code, body, self.key, cipher=not self.options.clear, compress=compress)
        pieces = wire.split_pieces(encoded)
        out = []
        with self.send_lock:
            for i, piece in enumerate(pieces, 1):
                self.frame_counter += 1
                out.append(wire.frame(ftype, self.frame_counter, msg_id, i, i == len(pieces), need_reply, piece,
                                      crc=crc))
        return out

    def reply(self, request, code, body=b"", also=(), **kw):
        """The reply to a request; `also`: notifications (code, body) sent
        right behind it, in the same write."""
        with self.send_lock:
            frames = self.frames_for(wire.FRAME_REPLY, request.msg_id, code, body, **kw)
            self.server.observe(self, "reply", code, body, request)
            self.send_raw(b"".join(frames + self.message_frames(also)))

    def push(self, code, body=b"", **kw):
        with self.send_lock:
            self.send_raw(b"".join(self.message_frames([(code, body)], **kw)))

    def push_many(self, messages):
        """Several notifications (code, body) in one write: a burst."""
        with self.send_lock:
            if messages:
                self.send_raw(b"".join(self.message_frames(messages)))

    def message_frames(self, messages, **kw):
        frames = []
        for code, body in messages:
            self.msg_counter += 1
            frames += self.frames_for(wire.FRAME_MESSAGE, self.msg_counter, code, body, **kw)
            self.server.observe(self, "push", code, body)
        return frames

    def close(self):
        with self.send_lock:
            if not self.closed:
                self.closed = True
                try:
                    self.sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                self.sock.close()

    # ---- receiving ----------------------------------------------------

    def read_exact(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return bytes(data)

    def run(self):
        try:
            self.serve()
        except (EOFError, OSError):
            pass
        except wire.WireError as e:
            self.log("wire error: %s" % e)
        finally:
            self.close()
            for hook in self.server.close_hooks:
                hook(self)

    def serve(self):
        if self.options.greet:
            self.send_raw(wire.u32(len(wire.GREETING)) + wire.GREETING)
        length = struct.unpack("<I", self.read_exact(4))[0]
        if length > 4096:
            raise wire.WireError("greeting of %d bytes" % length)
        greeting = self.read_exact(length)
        self.server.record("greeting", wire.u32(length) + greeting)
        if greeting != wire.GREETING:
            raise wire.WireError("bad greeting %r" % greeting)
        pending = {}  # message id -> (chunks, frames)
        while True:
            head = self.read_exact(4)
            n = struct.unpack("<I", head)[0]
            if not wire.MIN_FRAME <= n <= wire.MAX_PIECE + 56:
                raise wire.WireError("bad frame length %d" % n)
            raw = head + self.read_exact(n)
            f = wire.parse_frame(raw)
            if f["type"] != wire.FRAME_MESSAGE:
                raise wire.WireError("client sent frame type %d" % f["type"])
            chunks, frames = pending.setdefault(f["id"], ([], []))
            if f["chunk"] != len(chunks) + 1:
                raise wire.WireError("chunk %d after %d" % (f["chunk"], len(chunks)))
            chunks.append(f["piece"])
            frames.append(raw)
            if f["last"]:
                del pending[f["id"]]
                code, body = wire.decode(b"".join(chunks), self.key)
                self.handle(Request(f["id"], code, body, bool(f["need_reply"]), frames))

    def handle(self, request):
        self.server.record("request", request)
        self.server.observe(self, "request", request.code, request.body, request)
        handler = self.server.handlers.get(request.code, self.server.default_handler)
        if handler:
            handler(self, request)


class Server:
    def __init__(self, key, options, log=None):
        self.key = key
        self.options = options
        self.handlers = {}
        self.default_handler = None
        self.close_hooks = []  # called with a connection once it has ended
        # Called with (connection, "request" | "reply" | "push", code, body,
        # the request) for everything that passes.
        self.observers = []
        self.log = log or (lambda text: None)
        self.records = []
        self.lock = threading.Lock()
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", options.port))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]

    def handler(self, code):
        def register(fn):
            self.handlers[code] = fn
            return fn
        return register

    def observe(self, conn, kind, code, body, request=None):
        for observer in self.observers:
            observer(conn, kind, code, body, request)

    def record(self, kind, what):
        with self.lock:
            self.records.append((kind, what))

    def serve_forever(self, deadline):
        self.listener.settimeout(0.2)
        while time.monotonic() < deadline:
            try:
                sock, _ = self.listener.accept()
            except socket.timeout:
                continue
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = Connection(self, sock)
            threading.Thread(target=conn.run, daemon=True).start()
