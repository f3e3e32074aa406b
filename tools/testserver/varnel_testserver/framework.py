"""The framework's side of the test game server: the version check, entering
the game, ready, leave, the game-running query, chat and call, and pushes of
any notification a test asks for.

Run it as its own server (the transport's handlers are registered too):

  python3 -m varnel_testserver.framework --key HEX [--version 14.0|15.0|14.1|13.9|empty|silent]
      [--late-ms N] [--close-on-version] [--enter empty|CODE] [--game-data N]
      [--running 0|1] [--leave 210085:SECS|210086|none]

It prints "PORT n", then one line per thing it receives:
  GREETING <hex of the 25 bytes>
  REQUEST <code> <need-reply 0/1> <body hex> <frames hex>
Standard input takes commands, one a line:
  push <code> <body hex>     a notification to the last client
  close                      close the last client's connection
  robot-leave <chair> <why>  a robot asks for leave (varnel_testserver.leave)
  resync answer|never|after:N  the next table resyncs (varnel_testserver.fault)
"""

import struct
import sys
import threading
import time

from . import fault, leave, say
from .main import build_parser, run

VERSION_CHECK = 201001
ENTER_GAME = 200110
GAME_RUNNING = 201130
RESYNC = 201140
READY = 201160
LEAVE = 201120
REQUEST_LEAVE = 201125
CHAT = 201210
CHAT2 = 201211
CALL = 201200
STATS = 201020
GAME_DATA_SIZE = 5096


def register(srv, opts, out=None):
    """Adds the framework's handlers to a server; `out` gets the record lines."""
    out = out or say
    state = {"conn": None}
    h = srv.handler
    record = srv.record

    def record_and_print(kind, what):
        record(kind, what)
        if kind == "greeting":
            out("GREETING %s" % what.hex())
        elif kind == "request":
            out("REQUEST %d %d %s %s" % (what.code, 1 if what.need_reply else 0, what.body.hex(),
                                         b"".join(what.frames).hex()))
    srv.record = record_and_print

    def answer(conn, req, code, body=b""):
        state["conn"] = conn
        if not req.need_reply:
            return
        if opts.late_ms:
            time.sleep(opts.late_ms / 1000.0)
        conn.reply(req, code, body)

    @h(VERSION_CHECK)
    def version(conn, req):
        state["conn"] = conn
        if opts.close_on_version:
            conn.close()
            return
        if opts.version == "silent":
            return
        if opts.version == "empty":
            answer(conn, req, 10)
            return
        major, minor = (int(x) for x in opts.version.split("."))
        answer(conn, req, 10, struct.pack("<ii", major, minor) + b"\0" * 20)

    @h(ENTER_GAME)
    def enter(conn, req):
        if opts.enter == "empty":
            answer(conn, req, 200500)
        elif opts.enter:
            answer(conn, req, int(opts.enter))
        else:
            answer(conn, req, 200500, game_data())

    @h(GAME_RUNNING)
    def running(conn, req):
        # A player whom the others let leave plays no more.
        playing = opts.running and not leave_table.is_released(conn)
        answer(conn, req, 210030 if playing else 10, struct.pack("<i", opts.room_options))

    def game_data():
        """The enter-game data, with what other modules keep in it."""
        data = bytes((i * 7) % 251 for i in range(opts.game_data))
        for patch in getattr(srv, "game_data_patches", []):
            data = patch(data)
        return data

    # Leave requests between players and the resync after a fault have
    # modules of their own.
    leave_table = srv.leave_table = leave.register(srv, opts, out)
    resync = srv.resync = fault.register(srv, opts, game_data, out)

    @h(REQUEST_LEAVE)
    def request_leave(conn, req):
        if opts.leave == "210086":
            answer(conn, req, 210086)
        elif opts.leave.startswith("210085"):
            secs = int(opts.leave.split(":")[1]) if ":" in opts.leave else 30
            answer(conn, req, 210085, struct.pack("<i", secs))
        else:
            answer(conn, req, 10)

    for code in (READY, LEAVE, CHAT, CHAT2, CALL, STATS, 201180):
        @h(code)
        def recorded(conn, req, code=code):
            answer(conn, req, 10)

    def commands():
        for line in sys.stdin:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "robot-leave" and len(parts) >= 2:
                leave_table.robot_request(int(parts[1]), " ".join(parts[2:]))
                continue
            if parts[0] == "resync" and len(parts) >= 2:
                resync.set_mode(parts[1])
                out("OK resync %s" % parts[1])
                continue
            conn = state["conn"]
            if conn is None:
                out("NOCLIENT")
                continue
            if parts[0] == "push" and len(parts) >= 2:
                conn.push(int(parts[1]), bytes.fromhex(parts[2]) if len(parts) > 2 else b"")
                out("PUSHED %s" % parts[1])
            elif parts[0] == "close":
                conn.close()
                out("CLOSED")
    return commands


def add_options(p):
    """The framework's options, for every server flavour that registers its handlers."""
    p.add_argument("--version", default="14.0")
    p.add_argument("--late-ms", type=int, default=0)
    p.add_argument("--close-on-version", action="store_true")
    p.add_argument("--enter", default="")
    p.add_argument("--game-data", type=int, default=GAME_DATA_SIZE)
    p.add_argument("--running", type=int, default=0)
    p.add_argument("--room-options", type=int, default=0)
    p.add_argument("--leave", default="none")
    p.add_argument("--practice", action="store_true")
    leave.add_options(p)
    fault.add_options(p)


def main(argv=None):
    p = build_parser("testserver-framework", __doc__.splitlines()[0])
    add_options(p)
    opts = p.parse_args(argv)
    if opts.practice:
        opts.lifetime = max(opts.lifetime, 3600.0)

    def setup(srv):
        threading.Thread(target=register(srv, opts), daemon=True).start()

    run(p, opts, setup)


if __name__ == "__main__":
    main()
