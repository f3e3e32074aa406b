"""The way out to the clients: the hand's notifications, in their order, and
the table's notices (seats, chat, records, scores, started players), which
may come at any moment the client must cope with.

Normally every notice goes out when it is made, and every notification of
a hand on its own. With --shuffle SEED the notices move, seeded, within
what a client must accept:

  early    right away; the seats a newcomer is told of go in the same write
           as his enter reply, before the client has handled anything else
  late     held for up to two seconds
  burst    held until the next notification of the hand and sent with it,
           several in one write
  between  put in among the next batch of the hand's notifications

(one held for the hand's messages goes by itself after five seconds
without any), and each batch of a hand's notifications goes to a client in
one write.
A notice of a seat (filled or emptied) or of a started player only ever
comes between hands: from the hand result (HAND_RESULT) to the next table
record (NEW_HAND), or before the first; one that falls inside a hand waits
for the next result. The order of the hand's own notifications never
changes.

SHUFFLE <seed> <code> <policy> lines tell where each notice went (with
--verbose-shuffle).
"""

import random
import threading
import time

from . import codes

BETWEEN_HANDS = frozenset((codes.SEAT_FILLED, codes.SEAT_EMPTIED, codes.STARTED))
POLICIES = ("early", "late", "burst", "between")
LATE_SECONDS = 2.0
BACKSTOP_SECONDS = 5.0  # a notice held for the hand's messages goes by itself after this


class Lane:
    """What is held for one connection, and whether its client is in a hand."""

    def __init__(self):
        self.in_hand = False
        self.held = []  # [policy, due time, code, body], in the order made


class Outbox:
    def __init__(self, shuffle=None, out=None):
        self.shuffle = shuffle
        self.rng = random.Random(shuffle)
        self.out = out
        self.lock = threading.RLock()
        self.lanes = {}

    def lane(self, conn):
        return self.lanes.setdefault(id(conn), Lane())

    # ---- the hand's notifications -------------------------------------

    def send(self, conn, messages):
        """A batch of the hand's notifications (code, body), in order."""
        with self.lock:
            lane = self.lane(conn)
            if self.shuffle is None:
                for code, body in messages:
                    track(lane, code)
                    conn.push(code, body)
                return
            out = []
            for code, body in messages:
                if code == codes.NEW_HAND:
                    out += self.take(lane, lambda item: item[2] in BETWEEN_HANDS)  # the last moment for them
                out += self.take(lane, lambda item: item[0] == "between" and self.rng.random() < 0.5)
                out.append((code, body))
                track(lane, code)
                if code == codes.HAND_RESULT:
                    out += self.take(lane, lambda item: item[2] in BETWEEN_HANDS)  # waited for a hand's end
            out += self.take(lane, lambda item: item[0] in ("between", "burst"))
            conn.push_many(out)

    def take(self, lane, chosen, now=None):
        """The held notices that `chosen` picks and that may go now, in
        their order; they are no longer held."""
        taken, kept = [], []
        for item in lane.held:
            go = chosen(item) and (now is None or item[1] <= now) and allowed(lane, item[2])
            (taken if go else kept).append(item)
        lane.held = kept
        return [(code, body) for _policy, _due, code, body in taken]

    # ---- the table's notices ------------------------------------------

    def notices(self, conn, messages, reply=None, policy=None):
        """Notices (code, body) for one client, each placed on its own unless
        `policy` places them all; `reply` (request, code, body): the reply
        they follow, sent first (in one write with those that go early)."""
        with self.lock:
            lane = self.lane(conn)
            now = []
            for code, body in messages:
                chosen = policy or (self.rng.choice(POLICIES) if self.shuffle is not None else "early")
                if self.out and self.shuffle is not None:
                    self.out("SHUFFLE %d %d %s" % (self.shuffle, code, chosen))
                if chosen == "early" and (self.shuffle is None or allowed(lane, code)):
                    now.append((code, body))
                    continue
                wait = self.rng.uniform(0.1, LATE_SECONDS) if chosen in ("early", "late") else BACKSTOP_SECONDS
                lane.held.append(["late" if chosen == "early" else chosen, time.monotonic() + wait, code, body])
                timer = threading.Timer(wait + 0.01, self.flush, (conn,))
                timer.daemon = True
                timer.start()
            if reply is not None:
                conn.reply(*reply, also=now)
            elif now:
                conn.push_many(now)

    def notice(self, conn, code, body):
        self.notices(conn, [(code, body)])

    def flush(self, conn):
        """Sends the held notices whose time has come and that may go."""
        with self.lock:
            lane = self.lanes.get(id(conn))
            due = self.take(lane, lambda item: True, time.monotonic()) if lane is not None else []
            if due and not conn.closed:
                conn.push_many(due)

    def forget(self, conn):
        with self.lock:
            self.lanes.pop(id(conn), None)


def track(lane, code):
    if code == codes.NEW_HAND:
        lane.in_hand = True
    elif code == codes.HAND_RESULT:
        lane.in_hand = False


def allowed(lane, code):
    return not (lane.in_hand and code in BETWEEN_HANDS)


def add_options(p):
    p.add_argument("--shuffle", type=int, default=None, metavar="SEED",
                   help="the table's notices come early, late, in bursts or between a hand's messages")
    p.add_argument("--verbose-shuffle", action="store_true", help="print where each notice went")
