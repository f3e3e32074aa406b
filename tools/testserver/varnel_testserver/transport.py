"""Handlers for the transport's own tests: echo, pushes, delays, silence,
closing, a copy of the received bytes, and faults on the wire."""

import struct
import threading
import time

from . import wire

ECHO = 100          # reply (or, without a reply wanted, push 101) with the body
PUSH = 110          # u32 count, u32 size, u32 compress: push that many 111s
DELAY = 120         # u32 ms: reply after that long
SILENT = 121        # never reply
FAULT = 130         # u32 fault: answer with that fault (below)
CLOSE = 140         # close the connection
FRAMES = 150        # reply with the greeting and frames of this request as received

PUSHED = 111
AFTER_FAULT = 131   # a sound message sent after a fault that must not break the stream

F_BAD_CRC = 1
F_LENGTH_56 = 2
F_LENGTH_HUGE = 3
F_LENGTH_4057 = 4
F_CHUNK_GAP = 5
F_REPLY_HIGHER_ID = 6
F_REPLY_OLDER_ID = 7
F_REPLY_UNAWAITED = 8
F_BAD_PIECE_LENGTH = 9
F_BAD_TYPE = 10
F_BAD_BODY_LENGTH = 11
F_REPLY_NO_CRC = 12
F_REPLY_COMPRESSED = 13
F_REPLY_REPEATED_CHUNK = 14
F_REPLY_CHUNK_GAP = 15
F_MESSAGE_ID_ZERO = 16
F_REPLY_CHUNK_ZERO = 17
F_REPLY_BAD_BODY_LENGTH = 18


def u32s(body, count):
    if len(body) < 4 * count:
        return [0] * count
    return list(struct.unpack_from("<%dI" % count, body))


def pattern(index, size):
    data = bytearray((index + j) % 251 for j in range(size))
    data[:4] = struct.pack("<I", index)[:size]
    return bytes(data)


def register(server):
    h = server.handler

    @h(ECHO)
    def echo(conn, req):
        if req.need_reply:
            conn.reply(req, ECHO, req.body)
        else:
            conn.push(ECHO + 1, req.body)

    @h(PUSH)
    def push(conn, req):
        count, size, compress = u32s(req.body, 3)
        if req.need_reply:
            conn.reply(req, PUSH)
        for i in range(min(count, 10000)):
            conn.push(PUSHED, pattern(i, size), compress=bool(compress))

    @h(DELAY)
    def delay(conn, req):
        (ms,) = u32s(req.body, 1)

        def later():
            time.sleep(min(ms, 30000) / 1000.0)
            try:
                conn.reply(req, DELAY, req.body)
            except OSError:
                pass
        threading.Thread(target=later, daemon=True).start()

    @h(SILENT)
    def silent(conn, req):
        pass

    @h(CLOSE)
    def close(conn, req):
        conn.close()

    @h(FRAMES)
    def frames(conn, req):
        greeting = [w for k, w in conn.server.records if k == "greeting"]
        conn.reply(req, FRAMES, (greeting[-1] if greeting else b"") + b"".join(req.frames))

    @h(FAULT)
    def fault(conn, req):
        (kind,) = u32s(req.body, 1)
        FAULTS.get(kind, lambda c, r: None)(conn, req)


def reply_frames(conn, req, body=None, **kw):
    return conn.frames_for(wire.FRAME_REPLY, req.msg_id, FAULT, req.body if body is None else body, **kw)


def broken_reply(conn, req, **kw):
    """A one-piece reply frame rebuilt with the given breakage."""
    piece = wire.encode(FAULT, req.body, conn.key)
    conn.frame_counter += 1
    return wire.frame(wire.FRAME_REPLY, conn.frame_counter, req.msg_id, 1, True, False, piece, **kw)


def after_fault(conn):
    conn.push(AFTER_FAULT, b"still here")


def f_bad_crc(conn, req):
    conn.send_raw(broken_reply(conn, req, crc_delta=1))


def f_length(word):
    def send(conn, req):
        conn.send_raw(wire.u32(word) + b"\x00" * 64)
    return send


def f_chunk_gap(conn, req):
    conn.msg_counter += 1
    encoded = wire.encode(PUSHED, pattern(0, 12000), conn.key)
    pieces = wire.split_pieces(encoded)
    raw = b""
    for chunk in (1, 2, 4):
        conn.frame_counter += 1
        raw += wire.frame(wire.FRAME_MESSAGE, conn.frame_counter, conn.msg_counter, chunk, chunk == 4,
                          False, pieces[min(chunk, len(pieces)) - 1])
    conn.send_raw(raw)
    after_fault(conn)
    conn.reply(req, FAULT, req.body)


def f_reply_id(delta, then_good):
    def send(conn, req):
        piece = wire.encode(FAULT, b"wrong", conn.key)
        conn.frame_counter += 1
        conn.send_raw(wire.frame(wire.FRAME_REPLY, conn.frame_counter, req.msg_id + delta, 1, True, False, piece))
        if then_good:
            conn.reply(req, FAULT, req.body)
    return send


def f_reply_unawaited(conn, req):
    conn.reply(req, FAULT, req.body)
    time.sleep(0.05)
    conn.send_raw(b"".join(reply_frames(conn, req)))


def f_bad_body_length(conn, req):
    plain = struct.pack("<6Ii", 0, PUSHED, 0, 0, 0, 0, 1000) + b"\x01" * 10
    conn.msg_counter += 1
    conn.frame_counter += 1
    conn.send_raw(wire.frame(wire.FRAME_MESSAGE, conn.frame_counter, conn.msg_counter, 1, True, False,
                             wire.encode_plain(plain, conn.key)))
    after_fault(conn)
    conn.reply(req, FAULT, req.body)


def f_reply_bad_body_length(conn, req):
    """A reply that cannot be decoded: its body length is past the data."""
    plain = struct.pack("<6Ii", 0, FAULT, 0, 0, 0, 0, 1000) + b"\x01" * 10
    conn.frame_counter += 1
    conn.send_raw(wire.frame(wire.FRAME_REPLY, conn.frame_counter, req.msg_id, 1, True, False,
                             wire.encode_plain(plain, conn.key)))


def f_reply_chunks(order):
    def send(conn, req):
        body = pattern(7, 9000)
        frames = reply_frames(conn, req, body=body)
        conn.send_raw(b"".join(frames[i - 1] for i in order if i <= len(frames)))
    return send


def f_zero(msg_id_zero):
    """A frame whose message id (a message) or chunk (a reply) is 0, then the reply."""
    def send(conn, req):
        piece = wire.encode(FAULT, b"zero", conn.key)
        conn.frame_counter += 1
        if msg_id_zero:
            bad = wire.frame(wire.FRAME_MESSAGE, conn.frame_counter, 0, 1, True, False, piece)
        else:
            bad = wire.frame(wire.FRAME_REPLY, conn.frame_counter, req.msg_id, 0, True, False, piece)
        conn.send_raw(bad)
        conn.reply(req, FAULT, req.body)
    return send


FAULTS = {
    F_BAD_CRC: f_bad_crc,
    F_LENGTH_56: f_length(56),
    F_LENGTH_HUGE: f_length(0x7FFFFFF0),
    F_LENGTH_4057: f_length(4057),
    F_CHUNK_GAP: f_chunk_gap,
    F_REPLY_HIGHER_ID: f_reply_id(+1, False),
    F_REPLY_OLDER_ID: f_reply_id(-1, True),
    F_REPLY_UNAWAITED: f_reply_unawaited,
    F_BAD_PIECE_LENGTH: lambda c, r: c.send_raw(broken_reply(c, r, piece_length_word=3)),
    F_BAD_TYPE: lambda c, r: c.send_raw(wire.frame(3, 1, r.msg_id, 1, True, False, b"x" * 10)),
    F_BAD_BODY_LENGTH: f_bad_body_length,
    F_REPLY_NO_CRC: lambda c, r: c.reply(r, FAULT, r.body, crc=False),
    F_REPLY_COMPRESSED: lambda c, r: c.reply(r, FAULT, r.body * 50, compress=True),
    F_REPLY_REPEATED_CHUNK: f_reply_chunks((1, 1, 2, 3)),
    F_REPLY_CHUNK_GAP: f_reply_chunks((1, 3)),
    F_MESSAGE_ID_ZERO: f_zero(True),
    F_REPLY_CHUNK_ZERO: f_zero(False),
    F_REPLY_BAD_BODY_LENGTH: f_reply_bad_body_length,
}
