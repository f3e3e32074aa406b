"""The framework's side of the test game server: the version check, entering
the game, ready, leave, the game-running query, chat and call, the table's
notices, and pushes of any notification a test asks for.

Run it as its own server (the transport's handlers are registered too):

  python3 -m varnel_testserver.framework --key HEX [--version 14.0|15.0|14.1|13.9|empty|silent]
      [--late-ms N] [--close-on-version] [--enter empty|CODE] [--game-data N]
      [--running 0|1] [--leave CODE[:SECS]|none]   (the reply to a leave request:
      codes.LEAVE_AFTER_WAIT with its seconds, codes.LEAVE_REFUSED, or none)

The table's notices (through notices.py, which --shuffle reorders):
  - a player who enters is told of every seat whose player the server can
    name (SEAT_FILLED, right behind the enter reply), then the score list
    (SCORE_LIST) and a welcome record (SYSTEM_RECORD, kind 2); the others at the
    table are told of his seat;
  - a chat line (CHAT) goes to the others as it came (the machine id
    left out); a line typed into the box (CHAT2) comes back to everybody,
    its sender too, as a record of kind 8;
  - a call (CALL) and a player's start (READY, its 16-byte head) go to
    the others;
  - an onlooker (look-on flag at +56 of the enter record) who goes is
    announced to the others (LOOKER_LEFT), a player who goes between hands
    too (SEAT_EMPTIED). The names are codes.py's.
The seats and their figures are seats.py's.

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

from . import codes, fault, leave, notices, say, seats
from .codes import (CALL, CHAT, CHAT2, ENTER_GAME, GAME_RUNNING, LEAVE, READY, REQUEST_201180, REQUEST_LEAVE,
                    STATS, VERSION_CHECK)
from .main import build_parser, run

GAME_DATA_SIZE = 5096
ENTER_RECORD = 108       # the enter record; the player's own entry may follow it
LOOK_ON_AT = 56          # the enter record's look-on flag
CHAT_TEXT_AT = 48
RECORD_TEXT_AT = 36
RECORD_SIZE = 36 + 96
WELCOME = "<c=255>[系统]<c=4953725>欢迎来到练习桌，祝您好运！\r\n"


def register(srv, opts, out=None):
    """Adds the framework's handlers to a server; `out` gets the record lines."""
    out = out or say
    state = {"conn": None}
    h = srv.handler
    record = srv.record
    table = srv.seats = getattr(srv, "seats", None) or seats.from_options(opts)
    outbox = srv.outbox = getattr(srv, "outbox", None) or notices.Outbox(
        getattr(opts, "shuffle", None), out if getattr(opts, "verbose_shuffle", False) else None)
    entered = {}  # connection -> (chair, onlooker flag, user id)
    # Whether a hand runs at the table (a module that plays hands says).
    srv.hand_running = getattr(srv, "hand_running", lambda: False)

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
            answer(conn, req, codes.DONE)
            return
        major, minor = (int(x) for x in opts.version.split("."))
        answer(conn, req, codes.DONE, struct.pack("<ii", major, minor) + b"\0" * 20)

    @h(ENTER_GAME)
    def enter(conn, req):
        if opts.enter == "empty":
            answer(conn, req, codes.ENTERED)
        elif opts.enter:
            answer(conn, req, int(opts.enter))
        elif len(req.body) < ENTER_RECORD:
            answer(conn, req, codes.ENTERED, game_data())
        else:
            seat(conn, req)

    def others(conn):
        return [k for k in list(entered) if k is not conn and not k.closed]

    def seat(conn, req):
        """A player enters: his reply, then the table's notices."""
        state["conn"] = conn
        uid, = struct.unpack_from("<i", req.body, 0)
        tab, chair = struct.unpack_from("<2i", req.body, 16)
        onlooker, = struct.unpack_from("<i", req.body, LOOK_ON_AT)
        entered[conn] = (chair, bool(onlooker), uid)
        if not onlooker:
            own = req.body[ENTER_RECORD:ENTER_RECORD + seats.ENTRY_SIZE]
            table.entered(chair, uid, tab, seats.parse_entry(own) if len(own) == seats.ENTRY_SIZE else None)
        if opts.late_ms:
            time.sleep(opts.late_ms / 1000.0)
        reply = (req, codes.ENTERED, game_data()) if req.need_reply else None
        filled = [(codes.SEAT_FILLED, e) for e in (table.entry(c) for c in range(table.players)) if e]
        # Every seat straight behind the reply, as early as a client can get them.
        outbox.notices(conn, filled, reply, policy="early")
        outbox.notices(conn, [(codes.SCORE_LIST, table.score_list()), (codes.SYSTEM_RECORD, system_record(WELCOME))])
        own = table.entry(chair) if not onlooker else None
        if own:
            for k in others(conn):
                outbox.notice(k, codes.SEAT_FILLED, own)

    def closed(conn):
        who = entered.pop(conn, None)
        outbox.forget(conn)
        if who is None:
            return
        chair, onlooker, uid = who
        if onlooker:
            for k in others(conn):
                outbox.notice(k, codes.LOOKER_LEFT, struct.pack("<i", uid))
        elif not srv.hand_running():
            table.left(chair)
            for k in others(conn):
                outbox.notice(k, codes.SEAT_EMPTIED, table.emptied(chair, table.uid(chair)))
    srv.close_hooks.append(closed)

    @h(GAME_RUNNING)
    def running(conn, req):
        # A player whom the others let leave plays no more.
        playing = opts.running and not leave_table.is_released(conn)
        answer(conn, req, codes.RUNNING if playing else codes.DONE, struct.pack("<i", opts.room_options))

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
        if opts.leave == str(codes.LEAVE_REFUSED):
            answer(conn, req, codes.LEAVE_REFUSED)
        elif opts.leave.startswith(str(codes.LEAVE_AFTER_WAIT)):
            secs = int(opts.leave.split(":")[1]) if ":" in opts.leave else 30
            answer(conn, req, codes.LEAVE_AFTER_WAIT, struct.pack("<i", secs))
        else:
            answer(conn, req, codes.DONE)

    for code in (READY, LEAVE, CHAT, CHAT2, CALL, STATS, REQUEST_201180):
        @h(code)
        def recorded(conn, req, code=code):
            answer(conn, req, codes.DONE)
            passed_on(conn, req)

    def passed_on(conn, req):
        """What the table hears of a player's request."""
        body = req.body
        if req.code == CHAT and len(body) > CHAT_TEXT_AT:
            line = body[:16] + bytes(CHAT_TEXT_AT - 16) + body[CHAT_TEXT_AT:]
            for k in others(conn):
                outbox.notice(k, codes.CHAT_LINE, line)
        elif req.code == CHAT2 and len(body) > CHAT_TEXT_AT:
            text = body[CHAT_TEXT_AT:].split(b"\0")[0]
            uid, = struct.unpack_from("<i", body, 0)
            echo = system_record(text.decode("gbk", "replace") + "\r\n", kind=8, uid=uid)
            for k in others(conn) + [conn]:
                outbox.notice(k, codes.SYSTEM_RECORD, echo)
        elif req.code in (CALL, READY) and len(body) >= 16:
            for k in others(conn):
                outbox.notice(k, req.code, body if req.code == CALL else body[:16])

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


def system_record(text, kind=2, uid=0):
    """A record of the chat pane (SYSTEM_RECORD): kind 2 a text as it stands, kind
    8 a player's line."""
    b = bytearray(RECORD_SIZE)
    struct.pack_into("<i", b, 0, uid)
    struct.pack_into("<i", b, 8, kind)
    data = text.encode("gbk")[:RECORD_SIZE - RECORD_TEXT_AT - 1]
    b[RECORD_TEXT_AT:RECORD_TEXT_AT + len(data)] = data
    return bytes(b)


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
    seats.add_options(p)
    notices.add_options(p)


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
