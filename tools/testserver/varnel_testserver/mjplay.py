"""Whole hands over the wire: the players that entered the game play a hand
(mjhand) against the server's robots in the empty chairs. A hand starts
when every entered player has sent ready (201160); the requests of the
hand's players move it on, and after each one the robots move until a
person must act. Every notification goes to the connections it is meant
for. The server prints, besides its other lines:
  PLAY start <hand number> dealer=<chair>
  PLAY refused <code> <why>
  PLAY end winner=<chair or -1> drawn=<0/1>
  PLAY discard <chair> drawn|held   a person's discard: the tile just drawn, or another
  PLAY offer <chair> <flags>        a person may claim a discard (the claim flags)
  PLAY meld <chair> peng|chi|gang|concealed-gang   a person laid a claimed meld or a concealed kong
  SEEN <chair> <n> <json>   with --views, after every batch of notifications:
                            the table as that player may see it once he has
                            had n notifications of the game (mjhand.view)

A player who leaves during a hand (the command "absent <chair>") is
announced to the others (229500, kind 2) and his chair stays his: its
claims pass by themselves, and its draws and discards are made on his
behalf by the player in the chair before his, once the turn's count-down
has run out (the server then chooses the tile discarded and lays aside the
flowers drawn). From the next hand on a robot plays his chair.

With a claim time-out (--claim-seconds), a player who has not answered a
claim window (or the chance to rob a kong) when it runs out passes by
himself, as the table's own count-down ends it.

With an automatic start (--auto-start SECONDS) a hand starts that long
after the first player entered and after each hand's end, whether the
players sent ready or not, as a table that starts by itself; the
count-downs the clients are given (--clock DISCARD,CLAIM,EXTRA) may be
made short for such runs.

With a pace (--pace DEAL,MOVE) the notifications go out as people at a
table would see them: after a deal, nothing more for DEAL seconds (the
clients throw the dice and deal), and each discard of a robot MOVE
seconds after what went before. The hand itself moves on at once;
only what the clients hear is paced, in its order.
"""

import json
import queue
import struct
import threading
import time

from . import mjbodies, mjresync, mjrules
from .mjhand import Hand, HandError, Note

READY = 201160
ROBOT_USER = 3000  # a robot's user id is this plus its chair, as the leave requests name it
DRAW_REPLY_PAD = bytes(16)


class Game:
    # The count-down of a turn, after which another player may act for it.
    def __init__(self, seed, players, table, out, turn_seconds=15.0, claim_seconds=None, views=False,
                 auto_start=None, clock=Hand.CLOCK, pace=None, stack=None):
        self.views = views
        self.stack = stack or {}  # the first hand's stacked wall, for tests (mjwall.parse_stack)
        self.delivered = {}  # chair -> the notifications of the game pushed to it
        self.turn_seconds = turn_seconds
        self.pace = pace
        self.outbox = queue.Queue()
        if pace is not None:
            threading.Thread(target=self.send_paced, daemon=True).start()
        self.auto_start = auto_start
        self.clock = clock
        self.claim_seconds = claim_seconds
        self.claim_window = 0  # counts the claim windows, so a stale time-out does nothing
        self.absent = set()
        self.seed = seed
        self.players = players
        self.table = table
        self.identities = table.identities  # connection -> (uid, room, table, chair)
        self.table_lock = table.lock
        self.lock = threading.RLock()
        self.out = out
        self.ready = set()
        self.hand = None
        self.number = 0

    def connections(self):
        with self.table_lock:
            return {ident[3]: conn for conn, ident in self.identities.items() if not conn.closed}

    def seat_users(self):
        """chair -> user id: the people who entered, the robots in the other chairs."""
        with self.table_lock:
            people = {ident[3]: ident[0] for conn, ident in self.identities.items() if not conn.closed}
        return {c: people.get(c, self.table.seats.get(c, ROBOT_USER + c)) for c in range(self.players)}

    # Where the results board of every chair lies in the game data: points of
    # the last hand, points in total, silver of the last hand, silver in total.
    BOARD = (5012, 5028, 5044, 5060)

    def game_data(self, data):
        """The game data of this table in place of the framework's pattern: no
        hand in its table record, no leave requests, and the results board
        of the hands played so far."""
        out = bytearray(len(data))
        with self.lock:
            hand = self.hand
            after = hand.standings_after() if hand else {}
            last = {c: hand.hand_values(c) for c in range(self.players)} if hand else {}
        for c in range(self.players):
            values = (last.get(c, (0, 0))[0], after.get(c, (0, 0))[0], last.get(c, (0, 0))[1], after.get(c, (0, 0))[1])
            for at, v in zip(self.BOARD, values):
                if at + 4 * c + 4 <= len(out):
                    struct.pack_into("<i", out, at + 4 * c, v)
        return bytes(out)

    def chair_of(self, conn):
        with self.table_lock:
            ident = self.identities.get(conn)
        return ident[3] if ident else -1

    def push(self, notes):
        # The turn's count-down starts again whenever the turn moves on.
        with self.table_lock:
            if self.table.turn_chair != self.hand.turn:
                self.table.turn_chair = self.hand.turn
                self.table.turn_deadline = time.monotonic() + self.turn_seconds
        if self.pace is None:
            self.send(notes)
        else:
            self.outbox.put((self.hand, notes))

    def send_paced(self):
        dealt = False
        while True:
            hand, notes = self.outbox.get()
            for note in notes:
                if note.code == 221200:
                    dealt = True
                    self.send([note])
                    continue
                if dealt:
                    dealt = False
                    time.sleep(self.pace[0])
                if note.code == 221170 and struct.unpack_from("<i", note.body, 4)[0] in hand.robots:
                    time.sleep(self.pace[1])
                self.send([note])

    def send(self, notes):
        conns = self.connections()
        for note in notes:
            if note.target == "all":
                targets = list(conns.items())
            elif isinstance(note.target, tuple):
                targets = [(chair, c) for chair, c in conns.items() if chair != note.target[1]]
            else:
                targets = [(note.target, conns[note.target])] if note.target in conns else []
            for chair, conn in targets:
                conn.push(note.code, note.body)
                self.delivered[chair] = self.delivered.get(chair, 0) + 1
            if note.code == 211080:
                self.out("PLAY end winner=%d drawn=%d" % (self.hand.winner, 1 if self.hand.winner < 0 else 0))
                self.schedule_start()
            if note.code == 221170:
                flags = struct.unpack_from("<4i", note.body, 24)
                for chair in sorted(conns):
                    if 0 <= chair < 4 and flags[chair]:
                        self.out("PLAY offer %d %d" % (chair, flags[chair]))
            if note.code in (221170, 229180) and self.claim_seconds is not None:
                self.claim_window += 1
                timer = threading.Timer(self.claim_seconds, self.claim_timeout, (self.hand, self.claim_window))
                timer.daemon = True
                timer.start()
        # A paced table's clients lag behind the hand: no views of it.
        if self.views and self.pace is None and self.hand is not None:
            for chair in sorted(conns):
                self.out("SEEN %d %d %s" % (chair, self.delivered.get(chair, 0),
                                            json.dumps(self.hand.view(chair), separators=(",", ":"))))

    def claim_timeout(self, hand, window):
        """The claim window's count-down ran out: whoever still may answer passes."""
        try:
            self._claim_timeout(hand, window)
        except Exception as e:  # a timer thread has nobody to report to
            import traceback
            self.out("PLAY claim-timeout-error " + repr(e) + " " + traceback.format_exc().replace("\n", "|"))

    def _claim_timeout(self, hand, window):
        with self.lock:
            if hand is not self.hand or window != self.claim_window or hand.phase not in ("claim", "rob"):
                return
            notes = []
            for chair in sorted(hand.waiting):
                if chair not in hand.waiting or hand.phase not in ("claim", "rob"):
                    break
                if hand.phase == "rob":
                    notes += hand.rob_answer(chair, ("pass",))
                else:
                    notes += hand.answer(chair, ("pass",))
            if notes:
                self.out("PLAY claim-timeout")
            notes += self.move_on(hand)
            self.push(notes)

    def on_enter(self):
        """A player entered: with an automatic start the first hand is due."""
        with self.lock:
            if self.number == 0:
                self.schedule_start()

    def schedule_start(self):
        if self.auto_start is None:
            return
        timer = threading.Timer(self.auto_start, self.start_by_itself)
        timer.daemon = True
        timer.start()

    def start_by_itself(self):
        with self.lock:
            if not self.hand or self.hand.phase == "end":
                self.start_hand()

    def on_ready(self, conn):
        with self.lock:
            self.ready.add(self.chair_of(conn))
            people = set(self.connections())
            if not people <= self.ready or (self.hand and self.hand.phase != "end"):
                return
            self.start_hand()

    def start_hand(self):
        with self.lock:
            people = set(self.connections())
            self.ready = set()
            self.absent = set()
            self.number += 1
            robots = [c for c in range(self.players) if c not in people]
            standings = self.hand.standings_after() if self.hand else {}
            stack = self.stack if self.number == 1 else {}
            self.hand = Hand(self.seed * 1000 + self.number, self.players, dealer=(self.number - 1) % self.players,
                             jokers=not stack, robots=robots, number=self.number, seats=self.seat_users(),
                             standings=standings, clock=self.clock, stack=stack)
            self.out("PLAY start %d dealer=%d" % (self.number, self.hand.dealer))
            notes = self.hand.start()
            notes += self.hand.run_robots()
            self.push(notes)

    def on_request(self, conn, code, fields, on_behalf):
        """The reply (code, body) of a mahjong request of the hand."""
        with self.lock:
            hand = self.hand
            if hand is None or hand.phase == "end":
                return 1010, b""
            chair = mjbodies.field(fields, "head")[3] if on_behalf else self.chair_of(conn)
            melds = len(hand.melds.get(chair, ()))
            try:
                reply, notes = self.step(hand, chair, code, fields)
            except HandError as e:
                self.out("PLAY refused %d %s" % (code, str(e).replace(" ", "-")))
                return (229450 if code == mjbodies.DISCARD else 1010), b""
            if len(hand.melds.get(chair, ())) > melds:
                kind = hand.melds[chair][-1][0]
                self.out("PLAY meld %d %s" % (chair, {1: "peng", 2: "gang", 4: "chi"}.get(kind, "concealed-gang")))
            notes += self.move_on(hand)
            self.push(notes)
            return reply

    def move_on(self, hand):
        """The robots' moves and the absent chairs' passes, until a person must act."""
        notes = []
        for _ in range(100):
            notes += hand.run_robots()
            absent = [c for c in sorted(hand.waiting) if c in self.absent] if hand.phase == "claim" else []
            if not absent:
                break
            notes += hand.answer(absent[0], ("pass",))
        return notes

    def table_for(self, conn):
        """The resync answer's pieces for the asking player while a hand
        runs (None otherwise); the table is printed as VIEW lines."""
        with self.lock:
            hand = self.hand
            if hand is None or hand.phase == "end":
                return None
            for line in mjresync.view_lines(hand):
                self.out(line)
            return mjresync.table_pieces(hand, self.chair_of(conn))

    def leave(self, chair):
        """A player leaves during the hand: the others hear of it."""
        with self.lock:
            self.absent.add(chair)
            conn = self.connections().get(chair)
            if conn is not None:
                conn.close()
            body = struct.pack("<5i", 0, 0, 0, chair, 2)
            notes = [Note(("others", chair), 229500, body)]
            if self.hand is not None and self.hand.phase != "end":
                notes += self.move_on(self.hand)
            self.push(notes)

    @staticmethod
    def win_still_possible(hand, chair):
        """Another player may still win on the discard: a meld waits (210050)."""
        return any(flags & 8 for c, flags in hand.waiting.items() if c != chair)

    def step(self, hand, chair, code, fields):
        f = dict(fields)
        if code == 229500:
            self.absent.discard(chair)
            return (10, b""), [Note(("others", chair), 229500, struct.pack("<5i", 0, 0, 0, chair, 1))]
        if code == 229000:
            notes = []
            if hand.phase == "claim" and list(hand.waiting) == [chair] and not hand.claims \
                    and chair == hand.next_chair(hand.last[0]):
                # The last one who may still claim the discard before his own
                # turn draws instead: his count-down ran out first, he passes.
                notes = hand.answer(chair, ("pass",))
            rc, body, more = hand.draw(chair)
            notes += more
            if chair in self.absent and rc == 10:
                for t in [t for t in hand.concealed[chair] if mjrules.is_flower(t)]:
                    if hand.phase == "discard":
                        notes += hand.flower(chair, t)[2]
            return (rc, body), notes
        if code == mjbodies.DISCARD:
            tiles = f["tiles"]
            tile = tiles[0] if tiles else None
            drawn = hand.drawn
            notes = hand.discard(chair, tile)
            # Whether the player let the tile he drew go, or kept it and chose another.
            self.out("PLAY discard %d %s" % (chair, "drawn" if tile is None or tile == drawn else "held"))
            return (10, b""), notes
        if code == 229005:
            if hand.late_pass(chair, f.get("chair"), f.get("tile")):
                return (10, b""), []
            if hand.phase == "rob":
                return (10, b""), hand.rob_answer(chair, ("pass",))
            return (10, b""), hand.answer(chair, ("pass",))
        if code == 229015 and f["kind"] == 2:
            return (10, bytes(48)), hand.added_gang(chair, f["tile"])
        if code == 229049:
            done = hand.finish_added_gang(chair)
            if done is None:
                return (210050, b""), []  # someone may still rob it
            return (10, done[0]), done[1]
        if code in (229025, 229030, 229045) and self.win_still_possible(hand, chair):
            return (210050, b""), []
        if code in (229010, 229020, 229015) and f.get("kind", 1) in (0, 1):
            # A claim announced: the others hear of it, the execution follows.
            if chair not in hand.waiting:
                raise HandError("%d may not claim" % chair)
            note = {229010: 229170, 229020: 229175, 229015: 229180}[code]
            body = struct.pack("<5i", chair, f["chair"], f["tile"], 1 if code == 229015 else 0, chair) + bytes(12)
            return (10, bytes(48)), [Note(("others", chair), note, body)]
        if code == 229025:
            return (10, b""), hand.answer(chair, ("peng",))
        if code == 229030:
            return (10, b""), hand.answer(chair, ("chi", f["a"], f["b"]))
        if code == 229045:
            notes = hand.answer(chair, ("gang",))
            repl, place = next(((struct.unpack_from("<2i", n.body, 40)) for n in notes if n.code == 229195), (-1, -1))
            return (10, struct.pack("<4i", 0, repl, place, 0) + DRAW_REPLY_PAD), notes
        if code == 229047:
            reply, notes = hand.concealed_gang(chair, f["tile"])
            return (10, reply), notes
        if code == 229060:
            rc, body, notes = hand.flower(chair, f["tile"])
            return (rc, body), notes
        if code == 229080:
            if f["kind"] == 2:
                if chair != hand.turn or hand.phase != "discard":
                    raise HandError("not %d's turn" % chair)
                return (10, b""), hand.win(chair, f["tile"])
            if f["kind"] == 4:
                return (10, b""), hand.rob_answer(chair, ("hu",))
            return (10, b""), hand.answer(chair, ("hu",))
        raise HandError("request %d is not played" % code)

