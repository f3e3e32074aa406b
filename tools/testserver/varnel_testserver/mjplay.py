"""Whole hands over the wire: the players that entered the game play a hand
(mjhand) against the server's robots in the empty chairs. A hand starts
when every entered player has sent ready (201160); the requests of the
hand's players move it on, and after each one the robots move until a
person must act. Every notification goes to the connections it is meant
for. The server prints, besides its other lines:
  PLAY start <hand number> dealer=<chair>
  PLAY refused <code> <why>
  PLAY end winner=<chair or -1> drawn=<0/1>
"""

import struct
import threading
import time

from . import mjbodies
from .mjhand import Hand, HandError, Note

READY = 201160
DRAW_REPLY_PAD = bytes(16)


class Game:
    # The count-down of a turn, after which another player may act for it.
    TURN_SECONDS = 15

    def __init__(self, seed, players, table, out):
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

    def chair_of(self, conn):
        with self.table_lock:
            ident = self.identities.get(conn)
        return ident[3] if ident else -1

    def push(self, notes):
        # The turn's count-down starts again whenever the turn moves on.
        with self.table_lock:
            if self.table.turn_chair != self.hand.turn:
                self.table.turn_chair = self.hand.turn
                self.table.turn_deadline = time.monotonic() + self.TURN_SECONDS
        conns = self.connections()
        for note in notes:
            if note.target == "all":
                targets = conns.values()
            elif isinstance(note.target, tuple):
                targets = [c for chair, c in conns.items() if chair != note.target[1]]
            else:
                targets = [conns[note.target]] if note.target in conns else []
            for conn in targets:
                conn.push(note.code, note.body)
            if note.code == 211080:
                self.out("PLAY end winner=%d drawn=%d" % (self.hand.winner, 1 if self.hand.winner < 0 else 0))

    def on_ready(self, conn):
        with self.lock:
            self.ready.add(self.chair_of(conn))
            people = set(self.connections())
            if not people <= self.ready or (self.hand and self.hand.phase != "end"):
                return
            self.ready = set()
            self.number += 1
            robots = [c for c in range(self.players) if c not in people]
            self.hand = Hand(self.seed * 1000 + self.number, self.players, dealer=(self.number - 1) % self.players,
                             robots=robots, number=self.number)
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
            try:
                reply, notes = self.step(hand, chair, code, fields)
            except HandError as e:
                self.out("PLAY refused %d %s" % (code, str(e).replace(" ", "-")))
                return (229450 if code == mjbodies.DISCARD else 1010), b""
            notes += hand.run_robots()
            self.push(notes)
            return reply

    def step(self, hand, chair, code, fields):
        f = dict(fields)
        if code == 229000:
            rc, body, notes = hand.draw(chair)
            return (rc, body), notes
        if code == mjbodies.DISCARD:
            tiles = f["tiles"]
            return (10, b""), hand.discard(chair, tiles[0] if tiles else None)
        if code == 229005:
            return (10, b""), hand.answer(chair, ("pass",))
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
            return (10, b""), hand.answer(chair, ("hu",))
        raise HandError("request %d is not played" % code)

