"""The mahjong side of the test game server: it decodes and records every
mahjong request (mjbodies), answers the ones the client waits for, and
checks a draw or a discard made on another player's behalf.

Run it as its own server (the framework's and the transport's handlers are
registered too):

  python3 -m varnel_testserver.mahjong --key HEX [framework options]
      [--players 4] [--seats UID0,UID1,UID2,UID3] [--play SEED]
      [--auto-start SECONDS] [--clock DISCARD,CLAIM,EXTRA] [--pace DEAL,MOVE]
      [--stack TAKE:TILE,...;...] [--dealer CHAIR] [--record CHAIR:FILE]
      [--names N0,N1,N2,N3] [--churn CHANCE] [--shuffle SEED] [--hidden-draw-id ID]

With --play the entered players play whole hands against robots (mjplay);
the scripted answers are then not used. --names, --churn (seats.py),
--shuffle (notices.py) and --record (record.py) are told in those modules. --stack, for tests only, lays
chosen tiles into the first hand's wall (mjwall.parse_stack), which then
has no jokers. --hidden-draw-id, a fault for tests, puts ID (default 200, the
face-down tile) into the draw notifications of the players who do not see
the drawer's hand, where a server may put anything.

Besides the framework's lines it prints, for every mahjong request:
  MJ <code> <need-reply 0/1> <fields>       (mjbodies.describe)
  MJBAD <code> <why>                         a body that breaks its layout
  BEHALF <code> ok | BEHALF <code> refused <why>
Standard input takes, one a line:
  reply <code> <reply code> [body hex]      the answer to that code from now on
  reply <code> default                      back to the usual answer
  silent <code>                             no answer to that code (a time-out)
  turn <chair> <seconds>                    the chair whose turn it is, and how
                                            long its count-down runs from now
  absent <chair>                            with --play: that player leaves the hand
  drop <code>                               the next request of that code is
                                            neither played nor answered (fault)
  push <code> [body hex] / close            as the framework server
  robot-leave <chair> <why> / resync <mode> as the framework server

The usual answers: 10 with a 32-byte draw reply (+4 tile, +8 wall place,
+12 options) to the draw, the flower and the kong executions, 10 with 48
zero bytes to the kong claim, 10 to everything else that waits.

A request on behalf of another player (a draw whose head names another
chair than its sender, a discard with +16 set) is accepted only from a
connection that entered the game in the chair before the named one, with
the sender fields naming that connection, the head naming the player seated
there, and only once that chair's count-down has run out. A refused request
gets no answer and changes nothing.
"""

import struct
import sys
import threading
import time

from . import codes, framework, mjbodies, mjhand, mjplay, mjwall, record, say, seats
from .codes import ENTER_GAME
from .main import build_parser, run

DRAW_REPLY_CODES = (codes.DRAW, codes.FLOWER, codes.GANG_EXEC, codes.CONCEALED_GANG_EXEC, codes.ADDED_GANG_EXEC)


class Table:
    """What the server knows of the table: seats, entered connections, the
    turn and its count-down, and the scripted answers."""

    def __init__(self, players, accounts):
        self.players = players
        # Who sits where (seats.Seats; a dict chair -> user id will do).
        self.seats = accounts if isinstance(accounts, seats.Seats) else seats.Seats(players, dict(accounts))
        self.lock = threading.Lock()
        self.identities = {}  # connection -> (user id, room, table, chair)
        self.turn_chair = -1
        self.turn_deadline = float("inf")
        self.replies = {}  # code -> (reply code, body) or None for silence
        self.next_tile = 0

    def default_reply(self, code):
        if code in DRAW_REPLY_CODES:
            with self.lock:
                tile = self.next_tile % 144
                self.next_tile += 1
            return codes.DONE, struct.pack("<4i", 0, tile, tile, 0) + bytes(16)
        if code == codes.GANG_CLAIM:
            return codes.DONE, bytes(48)
        return codes.DONE, b""

    def check_on_behalf(self, conn, fields):
        """None when the request may be made, else why not."""
        with self.lock:
            identity = self.identities.get(conn)
            turn_chair, deadline = self.turn_chair, self.turn_deadline
        if identity is None:
            return "sender-not-at-table"
        uid, _room, table, chair = identity
        sender = (mjbodies.field(fields, "table"), mjbodies.field(fields, "sender"), mjbodies.field(fields, "uid"))
        if sender != (table, chair, uid):
            return "sender-fields-not-the-connection"
        head = mjbodies.field(fields, "head")
        named = head[3]
        if named != (chair + 1) % self.players:
            return "not-the-chair-before"
        seated = self.seats.uid(named)
        if seated and head[0] != seated:
            return "head-not-the-seated-player"
        if named != turn_chair:
            return "not-that-chairs-turn"
        if time.monotonic() < deadline:
            return "count-down-still-running"
        return None


def is_on_behalf(code, fields):
    if code == codes.DISCARD:
        return mjbodies.field(fields, "behalf") == 1
    if code == codes.DRAW:
        return mjbodies.field(fields, "head")[3] != mjbodies.field(fields, "sender")
    return False


def register(srv, opts, out=None):
    """Adds the mahjong handlers to a server that has the framework's; returns
    the command loop for standard input."""
    out = out or say
    table = srv.mahjong_table = Table(opts.players, getattr(srv, "seats", None) or seats.from_options(opts))
    state = {"conn": None}
    game = None
    if opts.play is not None:
        clock = tuple(int(v) for v in opts.clock.split(","))
        pace = tuple(float(v) for v in opts.pace.split(",")) if opts.pace else None
        recorder = record.from_options(srv, opts, out)
        game = mjplay.Game(opts.play, opts.players, table, out, opts.turn_seconds, opts.claim_seconds,
                           opts.views, opts.auto_start, clock, pace, mjwall.parse_stack(opts.stack),
                           outbox=getattr(srv, "outbox", None), recorder=recorder,
                           leave_table=getattr(srv, "leave_table", None), first_dealer=opts.dealer,
                           hidden_draw=opts.hidden_draw_id)
        srv.game_data_patches = getattr(srv, "game_data_patches", []) + [game.game_data]
        srv.hand_running = game.hand_running
        if hasattr(srv, "resync"):
            srv.resync.live = game.table_for
        ready = srv.handlers.get(codes.READY)

        @srv.handler(codes.READY)
        def on_ready(conn, req):
            if ready:
                ready(conn, req)
            game.on_ready(conn)

    entered = srv.handlers.get(ENTER_GAME)

    @srv.handler(ENTER_GAME)
    def enter(conn, req):
        # The identity the connection entered with: user id +0, room +12,
        # table +16, chair +20 of the enter-game record; an onlooker (+56)
        # plays no chair.
        if len(req.body) >= 24 and not (len(req.body) >= 60 and struct.unpack_from("<i", req.body, 56)[0]):
            uid, = struct.unpack_from("<i", req.body, 0)
            room, tab, chair = struct.unpack_from("<3i", req.body, 12)
            with table.lock:
                table.identities[conn] = (uid, room, tab, chair)
        state["conn"] = conn
        if entered:
            entered(conn, req)
        if game is not None:
            game.on_enter()

    def handle(conn, req):
        state["conn"] = conn
        try:
            fields = mjbodies.decode(req.code, req.body)
        except mjbodies.BodyError as e:
            out("MJBAD %d %s" % (req.code, e))
            return
        out("MJ %d %d %s" % (req.code, 1 if req.need_reply else 0, mjbodies.describe(fields)))
        if hasattr(srv, "resync") and srv.resync.should_drop(req.code):
            return
        if is_on_behalf(req.code, fields):
            why = table.check_on_behalf(conn, fields)
            out("BEHALF %d %s" % (req.code, "ok" if why is None else "refused " + why))
            if why is not None:
                return
        if game is not None:
            reply = game.on_request(conn, req.code, fields, is_on_behalf(req.code, fields))
            if req.need_reply:
                conn.reply(req, *reply)
            return
        if not req.need_reply:
            return
        with table.lock:
            scripted = table.replies.get(req.code, "default")
        if scripted is None:
            return
        code, body = table.default_reply(req.code) if scripted == "default" else scripted
        conn.reply(req, code, body)

    for code in mjbodies.CODES:
        # A code another module handles too (the leave requests) goes on to it.
        previous = srv.handlers.get(code)
        if previous is None:
            srv.handler(code)(handle)
        else:
            def chained(conn, req, previous=previous):
                handle(conn, req)
                previous(conn, req)
            srv.handler(code)(chained)

    def commands():
        for line in sys.stdin:
            parts = line.split()
            if not parts:
                continue
            word = parts[0]
            if word == "reply" and len(parts) >= 3:
                code = int(parts[1])
                with table.lock:
                    if parts[2] == "default":
                        table.replies.pop(code, None)
                    else:
                        table.replies[code] = (int(parts[2]), bytes.fromhex(parts[3]) if len(parts) > 3 else b"")
                out("OK reply %d" % code)
            elif word == "silent" and len(parts) >= 2:
                with table.lock:
                    table.replies[int(parts[1])] = None
                out("OK silent %s" % parts[1])
            elif word == "turn" and len(parts) >= 3:
                with table.lock:
                    table.turn_chair = int(parts[1])
                    table.turn_deadline = time.monotonic() + float(parts[2])
                out("OK turn %s" % parts[1])
            elif word == "absent" and len(parts) >= 2 and game is not None:
                game.leave(int(parts[1]))
                out("OK absent %s" % parts[1])
            elif word == "robot-leave" and len(parts) >= 2 and hasattr(srv, "leave_table"):
                srv.leave_table.robot_request(int(parts[1]), " ".join(parts[2:]))
            elif word == "resync" and len(parts) >= 2 and hasattr(srv, "resync"):
                srv.resync.set_mode(parts[1])
                out("OK resync %s" % parts[1])
            elif word == "drop" and len(parts) >= 2 and hasattr(srv, "resync"):
                srv.resync.drop_next(int(parts[1]))
                out("OK drop %s" % parts[1])
            elif word in ("push", "close"):
                conn = state["conn"]
                if conn is None:
                    out("NOCLIENT")
                elif word == "push" and len(parts) >= 2:
                    conn.push(int(parts[1]), bytes.fromhex(parts[2]) if len(parts) > 2 else b"")
                    out("PUSHED %s" % parts[1])
                elif word == "close":
                    conn.close()
                    out("CLOSED")
    return commands


def add_options(p):
    p.add_argument("--players", type=int, default=4)
    p.add_argument("--seats", default="", help="user ids by chair, comma-separated")
    p.add_argument("--turn-seconds", type=float, default=15.0,
                   help="with --play: the count-down after which a turn may be played on behalf")
    p.add_argument("--claim-seconds", type=float, default=None,
                   help="with --play: a claim window not answered within this time passes by itself")
    p.add_argument("--auto-start", type=float, default=None, metavar="SECONDS",
                   help="with --play: start each hand this long after entry or the last hand, without ready")
    p.add_argument("--clock", default="15,10,3", metavar="DISCARD,CLAIM,EXTRA",
                   help="with --play: the count-down seconds the table record gives the clients")
    p.add_argument("--pace", default="", metavar="DEAL,MOVE",
                   help="with --play: seconds of quiet after a deal, and before each robot's discard")
    p.add_argument("--views", action="store_true",
                   help="with --play: print each player's view of the table after every batch of notifications")
    p.add_argument("--stack", default="", metavar="TAKE:TILE,...;...",
                   help="with --play, for tests: the first hand's wall stacked (mjwall.parse_stack), without jokers")
    p.add_argument("--play", type=int, default=None, metavar="SEED",
                   help="play whole hands (mjplay) with robots in the empty chairs")
    p.add_argument("--dealer", type=int, default=0, metavar="CHAIR",
                   help="with --play: the first hand's dealer; the deal then goes round")
    p.add_argument("--hidden-draw-id", type=int, default=mjhand.UNKNOWN, metavar="ID",
                   help="with --play: the tile id a draw tells the players who do not see the drawer's hand")
    record.add_options(p)


def main(argv=None):
    p = build_parser("testserver-mahjong", __doc__.splitlines()[0])
    framework.add_options(p)
    add_options(p)
    opts = p.parse_args(argv)
    if opts.practice:
        opts.lifetime = max(opts.lifetime, 3600.0)

    def setup(srv):
        framework.register(srv, opts)
        threading.Thread(target=register(srv, opts), daemon=True).start()

    run(p, opts, setup)


if __name__ == "__main__":
    main()
