"""Whole hands over the wire: the players that entered the game play a hand
(mjhand) against the server's robots in the empty chairs. A hand starts
when every entered player has sent ready; the requests of the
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
                            had n notifications of the hand (codes.HAND_CODES;
                            the table's notices not counted) (mjhand.view)

Between hands the table's notices go out (notices.py): the score list with
every player's standing and level, the robots pressing start, a robot's
line when he won, and with --churn a robot who leaves and another who sits
down in his chair (seats.py). With --shuffle robots also speak in the
middle of a hand now and then.

A player who leaves during a hand (the command "absent <chair>") is
announced to the others (left, codes.LEFT_OR_BACK) and his chair stays his: its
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
import random
import struct
import threading
import time

from . import codes, mjbodies, mjresync, mjrules, notices
from .codes import HAND_CODES
from .mjhand import UNKNOWN, Hand, HandError, Note

DRAW_REPLY_PAD = bytes(16)
CHAT_SIZE = 128
CHAT_TEXT_AT = 48
WINNER_LINE = "胡了，承让承让！"
ROBOT_LINES = ("这把手气不错", "下一把再来", "好牌！", "大家打快点哦", "稍等，我想想")
MID_HAND_CHAT = 0.05  # with --shuffle: the chance that a batch of a hand brings a robot's line


class Game:
    # The count-down of a turn, after which another player may act for it.
    def __init__(self, seed, players, table, out, turn_seconds=15.0, claim_seconds=None, views=False,
                 auto_start=None, clock=Hand.CLOCK, pace=None, stack=None, seats=None, outbox=None,
                 recorder=None, leave_table=None, first_dealer=0, hidden_draw=UNKNOWN):
        self.first_dealer = first_dealer  # the first hand's dealer; the deal then goes round
        self.hidden_draw = hidden_draw  # the draw's tile id for those who do not see the hand
        self.seats = seats or table.seats
        self.outbox = outbox or notices.Outbox()
        self.recorder = recorder
        self.leave_table = leave_table
        self.chatter = random.Random(seed)
        self.views = views
        self.stack = stack or {}  # the first hand's stacked wall, for tests (mjwall.parse_stack)
        self.delivered = {}  # chair -> the notifications of the game pushed to it
        self.turn_seconds = turn_seconds
        self.pace = pace
        self.paced = queue.Queue()  # (hand, notes) to send at a pace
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
        return {c: people.get(c, self.seats.uid(c)) for c in range(self.players)}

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

    def hand_running(self):
        with self.lock:
            return self.hand is not None and self.hand.phase != "end"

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
        if any(n.code == codes.HAND_RESULT for n in notes):
            notes = notes + self.hand_over(self.hand)
        elif self.outbox.shuffle is not None and notes and self.chatter.random() < MID_HAND_CHAT:
            notes = notes + [self.robot_line(self.chatter.choice(ROBOT_LINES))]
        if self.pace is None:
            self.send(notes)
        else:
            self.paced.put((self.hand, notes))

    def send_paced(self):
        dealt = False
        while True:
            hand, notes = self.paced.get()
            for note in notes:
                if note.code == codes.DEALT:
                    dealt = True
                    self.send([note])
                    continue
                if dealt:
                    dealt = False
                    time.sleep(self.pace[0])
                if note.code == codes.DISCARDED and struct.unpack_from("<i", note.body, 4)[0] in hand.robots:
                    time.sleep(self.pace[1])
                self.send([note])

    # ---- between hands ---------------------------------------------------

    def hand_over(self, hand):
        """The table's notices at a hand's end, after the players' accounts
        have been paid: the score list, the robots' lines and starts, and a
        robot leaving for another."""
        self.seats.settle({c: hand.hand_values(c) for c in range(self.players)})
        notes = [Note("all", codes.SCORE_LIST, self.seats.score_list())]
        robots = [c for c in range(self.players) if c in hand.robots]
        if hand.winner in robots:
            notes.append(self.robot_line(WINNER_LINE, hand.winner))
        churned = self.seats.churn_robots()
        if churned:
            chair, old, new = churned
            self.out("PLAY churn %d %d %d" % (chair, old, new))
            if self.leave_table is not None:
                self.leave_table.seats[chair] = new
            notes += [Note("all", codes.SEAT_EMPTIED, self.seats.emptied(chair, old)),
                      Note("all", codes.SEAT_FILLED, self.seats.entry(chair))]
        room = next(iter(self.identities.values()), (0, 0, 0, 0))[1]
        for c in robots:
            notes.append(Note("all", codes.STARTED, struct.pack("<4i", self.seats.uid(c), room, self.seats.table, c)))
        return notes

    def robot_line(self, text, chair=None):
        """A robot's chat line (the first robot's when no chair is given)."""
        robots = sorted(self.hand.robots) if self.hand else []
        chair = robots[0] if chair is None and robots else chair
        body = bytearray(CHAT_SIZE)
        struct.pack_into("<i", body, 0, self.seats.uid(chair) if chair is not None else 0)
        data = text.encode("gbk")[:CHAT_SIZE - CHAT_TEXT_AT - 1]
        body[CHAT_TEXT_AT:CHAT_TEXT_AT + len(data)] = data
        return Note("all", codes.CHAT_LINE, bytes(body))

    def send(self, notes):
        conns = self.connections()
        batches = {}  # connection -> [note], in order
        for note in notes:
            if note.target == "all":
                targets = list(conns.items())
            elif isinstance(note.target, tuple):
                targets = [(chair, c) for chair, c in conns.items() if chair != note.target[1]]
            else:
                targets = [(note.target, conns[note.target])] if note.target in conns else []
            for chair, conn in targets:
                batches.setdefault(conn, []).append(note)
                if note.code in HAND_CODES:
                    self.delivered[chair] = self.delivered.get(chair, 0) + 1
        for conn, batch in batches.items():
            run = []
            for note in batch + [None]:
                if note is not None and note.code in HAND_CODES:
                    run.append((note.code, note.body))
                    continue
                self.outbox.send(conn, run)
                run = []
                if note is not None:
                    self.outbox.notice(conn, note.code, note.body)
        for note in notes:
            if note.code == codes.HAND_RESULT:
                self.out("PLAY end winner=%d drawn=%d" % (self.hand.winner, 1 if self.hand.winner < 0 else 0))
                self.schedule_start()
            if note.code == codes.DISCARDED:
                flags = struct.unpack_from("<4i", note.body, 24)
                for chair in sorted(conns):
                    if 0 <= chair < 4 and flags[chair]:
                        self.out("PLAY offer %d %d" % (chair, flags[chair]))
            if note.code in (codes.DISCARDED, codes.GANG_CLAIMED) and self.claim_seconds is not None:
                self.claim_window += 1
                timer = threading.Timer(self.claim_seconds, self.claim_timeout, (self.hand, self.claim_window))
                timer.daemon = True
                timer.start()
        # A paced table's clients lag behind the hand: no views of it.
        if (self.views or self.recorder) and self.pace is None and self.hand is not None:
            for chair in sorted(conns):
                line = "SEEN %d %d %s" % (chair, self.delivered.get(chair, 0),
                                          json.dumps(self.hand.view(chair), separators=(",", ":")))
                if self.views:
                    self.out(line)
                if self.recorder:
                    self.recorder.view(chair, line)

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
            dealer = (self.first_dealer + self.number - 1) % self.players
            self.hand = Hand(self.seed * 1000 + self.number, self.players, dealer=dealer,
                             jokers=not stack, robots=robots, number=self.number, seats=self.seat_users(),
                             standings=standings, clock=self.clock, stack=stack,
                             accounts={c: self.seats.standing(c)[:2] for c in range(self.players)},
                             hidden_draw=self.hidden_draw)
            self.out("PLAY start %d dealer=%d" % (self.number, self.hand.dealer))
            notes = self.hand.start()
            notes += self.hand.run_robots()
            self.push(notes)

    def on_request(self, conn, code, fields, on_behalf):
        """The reply (code, body) of a mahjong request of the hand."""
        with self.lock:
            hand = self.hand
            if hand is None or hand.phase == "end":
                return codes.FAILED, b""
            chair = mjbodies.field(fields, "head")[3] if on_behalf else self.chair_of(conn)
            melds = len(hand.melds.get(chair, ()))
            try:
                reply, notes = self.step(hand, chair, code, fields)
            except HandError as e:
                self.out("PLAY refused %d %s" % (code, str(e).replace(" ", "-")))
                return (codes.DISCARD_REFUSED if code == codes.DISCARD else codes.FAILED), b""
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
            body = struct.pack("<5i", 0, 0, 0, chair, codes.LEFT)
            notes = [Note(("others", chair), codes.LEFT_OR_BACK, body)]
            if self.hand is not None and self.hand.phase != "end":
                notes += self.move_on(self.hand)
            self.push(notes)

    @staticmethod
    def win_still_possible(hand, chair):
        """Another player may still win on the discard: a meld waits (codes.PENDING)."""
        return any(flags & 8 for c, flags in hand.waiting.items() if c != chair)

    def step(self, hand, chair, code, fields):
        f = dict(fields)
        done = (codes.DONE, b"")
        if code == codes.BACK_AT_TABLE:
            self.absent.discard(chair)
            return done, [Note(("others", chair), codes.LEFT_OR_BACK, struct.pack("<5i", 0, 0, 0, chair, codes.BACK))]
        if code == codes.DRAW:
            notes = []
            if hand.phase == "claim" and list(hand.waiting) == [chair] and not hand.claims \
                    and chair == hand.next_chair(hand.last[0]):
                # The last one who may still claim the discard before his own
                # turn draws instead: his count-down ran out first, he passes.
                notes = hand.answer(chair, ("pass",))
            rc, body, more = hand.draw(chair)
            notes += more
            if chair in self.absent and rc == codes.DONE:
                for t in [t for t in hand.concealed[chair] if mjrules.is_flower(t)]:
                    if hand.phase == "discard":
                        notes += hand.flower(chair, t)[2]
            return (rc, body), notes
        if code == codes.DISCARD:
            tiles = f["tiles"]
            tile = tiles[0] if tiles else None
            drawn = hand.drawn
            notes = hand.discard(chair, tile)
            # Whether the player let the tile he drew go, or kept it and chose another.
            self.out("PLAY discard %d %s" % (chair, "drawn" if tile is None or tile == drawn else "held"))
            return done, notes
        if code == codes.PASS:
            if hand.late_pass(chair, f.get("chair"), f.get("tile")):
                return done, []
            if hand.phase == "rob":
                return done, hand.rob_answer(chair, ("pass",))
            return done, hand.answer(chair, ("pass",))
        if code == codes.GANG_CLAIM and f["kind"] == codes.GANG_ADDED:
            return (codes.DONE, bytes(48)), hand.added_gang(chair, f["tile"])
        if code == codes.ADDED_GANG_EXEC:
            made = hand.finish_added_gang(chair)
            if made is None:
                return (codes.PENDING, b""), []  # someone may still rob it
            return (codes.DONE, made[0]), made[1]
        if code in (codes.PENG_EXEC, codes.CHI_EXEC, codes.GANG_EXEC) and self.win_still_possible(hand, chair):
            return (codes.PENDING, b""), []
        if code in (codes.PENG_CLAIM, codes.CHI_CLAIM, codes.GANG_CLAIM) and f.get("kind", 1) in (0, 1):
            # A claim announced: the others hear of it, the execution follows.
            if chair not in hand.waiting:
                raise HandError("%d may not claim" % chair)
            note = {codes.PENG_CLAIM: codes.PENG_CLAIMED, codes.CHI_CLAIM: codes.CHI_CLAIMED,
                    codes.GANG_CLAIM: codes.GANG_CLAIMED}[code]
            kind = codes.GANG_ON_DISCARD if code == codes.GANG_CLAIM else 0
            body = struct.pack("<5i", chair, f["chair"], f["tile"], kind, chair) + bytes(12)
            return (codes.DONE, bytes(48)), [Note(("others", chair), note, body)]
        if code == codes.PENG_EXEC:
            return done, hand.answer(chair, ("peng",))
        if code == codes.CHI_EXEC:
            return done, hand.answer(chair, ("chi", f["a"], f["b"]))
        if code == codes.GANG_EXEC:
            notes = hand.answer(chair, ("gang",))
            repl, place = next(((struct.unpack_from("<2i", n.body, 40)) for n in notes if n.code == codes.GANG_PLACED),
                               (-1, -1))
            return (codes.DONE, struct.pack("<4i", 0, repl, place, 0) + DRAW_REPLY_PAD), notes
        if code == codes.CONCEALED_GANG_EXEC:
            reply, notes = hand.concealed_gang(chair, f["tile"])
            return (codes.DONE, reply), notes
        if code == codes.FLOWER:
            rc, body, notes = hand.flower(chair, f["tile"])
            return (rc, body), notes
        if code == codes.WIN:
            if f["kind"] == codes.WIN_ON_DRAW:
                if chair != hand.turn or hand.phase != "discard":
                    raise HandError("not %d's turn" % chair)
                return done, hand.win(chair, f["tile"])
            if f["kind"] == codes.WIN_ROBBING:
                return done, hand.rob_answer(chair, ("hu",))
            return done, hand.answer(chair, ("hu",))
        raise HandError("request %d is not played" % code)

