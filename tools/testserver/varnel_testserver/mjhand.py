"""One hand of four-handed mahjong as the test server plays it: the wall,
the deal, draws and discards, claims (pass, pung, chow, kong on a discard,
concealed and added kongs, robbing an added kong, wins on a discard and on
a draw), flowers
replaced from the back end, and the hand's end, with the notifications each
step sends. Chairs can be left to the server's own robots, so a hand plays
to its end with any number of people at the table. Everything is seeded: a
seed and the same requests replay a hand exactly.

A step returns the notifications it produces as Note(target, code, body):
target is "all", a chair (that player only) or ("others", chair).

A won hand is scored by mjscore; its round record (HAND_RESULT) carries the
scores, each chair's standing and level, the 台 items and the 番 names and,
behind the record, one 172-byte entry per chair with its 番.
"""

import struct
from collections import namedtuple

from . import codes, mjrules, mjscore, seats
from .codes import CHI, GANG, GANG_ADDED, HU, PENG
from .codes import PASS_FLAG as PASS
from .mjwall import Wall

Note = namedtuple("Note", "target code body")
Win = namedtuple("Win", "chair discarder concealed melds flowers jokers robbed on_gang last_tile")

TABLE_RECORD = 932
ROUND_RECORD = 1676
ROUND_ENTRY = 172
UNKNOWN = 200
STAKE_SILVER, STAKE_POINTS = 100, 10  # what one 台 is worth, as the table record says
# Result flags of the round record.
DRAWN_HAND, DEALT_THE_WIN, WIN_TILE_APART, ROBBED = 1 << 1, 1 << 24, 1 << 25, 1 << 26


def i32(*values):
    return struct.pack("<%di" % len(values), *values)


def put(buf, offset, *values):
    struct.pack_into("<%di" % len(values), buf, offset, *values)


class HandError(Exception):
    """A request the hand refuses (out of turn, a tile not held...)."""


class Hand:
    # The count-downs the table record gives the clients: the discard turn,
    # the claim window and the extra seconds before playing for another.
    CLOCK = (15, 10, 3)

    def __init__(self, seed, players=4, dealer=0, jokers=True, chows=True, robots=(), number=1,
                 seats=None, standings=None, clock=CLOCK, stack=None, accounts=None, hidden_draw=UNKNOWN):
        self.players = players
        # The tile id a draw tells the players who do not see the drawer's
        # hand: the face-down id, or anything else a server may put there.
        self.hidden_draw = hidden_draw
        self.clock = clock
        # Who sits where (chair -> user id), the running (points, silver) of
        # each chair at this table before this hand (the results board),
        # and each player's own (score, silver) before it: the hand's end
        # reports them all.
        self.seats = dict(seats or {})
        self.standings = {c: (standings or {}).get(c, (0, 0)) for c in range(players)}
        self.accounts = {c: (accounts or self.standings).get(c, (0, 0)) for c in range(players)}
        self.dealer = dealer
        self.number = number
        self.chows = chows
        self.robots = set(robots)
        self.wall = Wall(seed, jokers, stack)
        self.jokers = (self.wall.joker_tile,) if jokers else ()
        self.concealed = {c: [] for c in range(players)}
        self.melds = {c: [] for c in range(players)}  # (kind, tiles)
        # For each meld, by its index: the chair its claimed tile came from
        # (the melder's own for a concealed kong) and whether it is an added
        # kong.
        self.meld_from = {c: {} for c in range(players)}
        self.discards = {c: [] for c in range(players)}
        self.flowers = {c: [] for c in range(players)}
        self.shown_flowers = {c: [] for c in range(players)}  # the flowers declared in play
        self.turn = dealer
        self.phase = "deal"
        self.last = None  # (discarder, tile) while it may be claimed
        self.waiting = {}  # chair -> claim flags still to answer
        self.claims = {}   # chair -> ("peng",) / ("chi", a, b) / ("gang",) / ("hu",)
        self.winner = -1
        self.win_tile = -1
        self.discarder = -1
        self.drawn = None  # the tile the player to move has just drawn
        self.robbed = False
        # (chair, giver) while the chair holds a kong's replacement and has
        # not discarded yet: the giver of the kong's tile (his own chair for
        # a kong of his own hand).
        self.on_gang = None
        self.score = None  # mjscore.Score of a won hand

    # ---- helpers -------------------------------------------------------

    def next_chair(self, chair):
        # The turn runs down through the chairs: from a player to the one
        # on his right, the chair before his.
        return (chair - 1) % self.players

    def giver_of(self, chair, index):
        """The chair that gave the claimed tile of a meld; for a meld laid
        without a claim, the player before the melder."""
        return self.meld_from[chair].get(index, ((chair + 1) % self.players, False))[0]

    def all_tiles(self):
        """Every tile where the hand keeps it, for the conservation check."""
        tiles = [self.wall.tiles[p] for p in range(144) if p not in self.wall.taken]
        if self.wall.joker_place >= 0:
            tiles.append(self.wall.joker_tile)
        for c in range(self.players):
            tiles += self.concealed[c] + self.discards[c] + self.flowers[c]
            for _kind, meld in self.melds[c]:
                tiles += meld
        if self.last:
            tiles.append(self.last[1])
        return tiles

    def take_replacing_flowers(self, chair, first):
        """Takes a tile (front or back end) and replaces flowers from the back
        end; returns the (tile, place) that ends in the hand, or None."""
        got = self.wall.take_front() if first == "front" else self.wall.take_back()
        while got and mjrules.is_flower(got[0]):
            self.flowers[chair].append(got[0])
            got = self.wall.take_back()
        return got

    def flags_for(self, chair, discarder, tile):
        hand = self.concealed[chair]
        flags = 0
        if mjrules.is_win(hand + [tile], self.jokers):
            flags |= HU
        same = mjrules.same_face(hand, tile, self.jokers)
        if len(same) >= 2:
            flags |= PENG
        if len(same) >= 3:
            flags |= GANG
        if self.chows and chair == self.next_chair(discarder) and mjrules.chow_pairs(hand, tile, self.jokers):
            flags |= CHI
        return flags | PASS if flags else 0

    def view(self, chair):
        """The table as the player in `chair` may see it: his own hand's
        tiles, the others' hand sizes, every chair's laid tiles (every hand
        once the hand has ended), discards (the
        one still open to claims last) and declared flowers, and the wall
        places still holding a tile (a "1" per place)."""
        seats = []
        for c in range(self.players):
            discards = list(self.discards[c])
            if self.phase == "claim" and self.last and self.last[0] == c:
                discards.append(self.last[1])
            laid = [t for _kind, meld in self.melds[c] for t in meld]
            hand = self.concealed[c]
            if self.phase == "rob" and self.last and self.last[0] == c:
                # An added kong the others may still rob: its tile stays in
                # the hand until the kong is laid.
                hand = hand + [self.last[1]]
            if self.phase == "end":
                # The hand's end shows every hand laid open.
                laid, hand = laid + hand, []
            seats.append({
                "hand": sorted(hand) if c == chair else len(hand),
                "laid": sorted(laid),
                "discards": discards,
                "flowers": sorted(self.shown_flowers[c]),
            })
        in_use = set(self.wall.in_use())
        return {"seats": seats, "wall": "".join("1" if p in in_use else "0" for p in range(144))}

    # ---- records ---------------------------------------------------------

    def table_record(self, chair, onlooker=False):
        b = bytearray(TABLE_RECORD)
        put(b, 32, self.number, STAKE_SILVER, STAKE_POINTS, self.dealer, 0, self.turn, 0x101)
        options = 8 if mjrules.is_win(self.concealed[self.turn], self.jokers) else 0
        put(b, 60, options)
        put(b, 72, self.clock[0])
        put(b, 92, 3, 4, 0, 0)
        put(b, 108, 1, 1 if self.chows else 0, 1, 0, 0)
        w = self.wall
        put(b, 128, w.start, w.joker_place)
        put(b, 136, self.jokers[0] if self.jokers else -1, -1, w.joker_tile, w.back_taken, w.front, *self.clock[1:])
        for c in range(4):
            put(b, 196 + 4 * c, len(self.concealed[c]) if c < self.players else 0)
        ids = [] if onlooker else self.concealed[chair]
        for i in range(32):
            put(b, 212 + 4 * i, ids[i] if i < len(ids) else -1)
        # The flowers each chair has laid aside, 36 ids a chair.
        for c in range(4):
            flowers = self.flowers[c][:36] if c < self.players else []
            put(b, 340 + 144 * c, *(flowers + [-1] * (36 - len(flowers))))
        return bytes(b)

    def hand_values(self, chair):
        """(points, silver) the chair won (positive) or lost in the hand."""
        if self.score is None:
            return 0, 0
        return mjscore.payments(self.score, self.winner, self.players, (STAKE_POINTS, STAKE_SILVER))[chair]

    def standings_after(self):
        """The running (points, silver) of each chair after the hand."""
        return {c: tuple(a + b for a, b in zip(self.standings[c], self.hand_values(c))) for c in range(self.players)}

    def round_record(self, drawn):
        b = bytearray(ROUND_RECORD)
        flags = DRAWN_HAND if drawn else 0
        if self.winner >= 0:
            # The winner's end tiles hold the winning tile: the clients take
            # it out of the list, as they show it apart.
            flags |= WIN_TILE_APART
            flags |= ROBBED if self.robbed else DEALT_THE_WIN if self.discarder >= 0 else 0
        put(b, 0, flags)
        put(b, 8, self.players)
        put(b, 16, self.dealer)
        for c in range(self.players):
            points, silver = self.hand_values(c)
            score, wealth = self.accounts[c]
            level, title = seats.level_of(score + points)
            put(b, 160 + 4 * c, score)
            put(b, 192 + 4 * c, wealth)
            put(b, 288 + 4 * c, points)
            put(b, 320 + 4 * c, silver)
            put(b, 384 + 4 * c, level)
            b[416 + 16 * c:432 + 16 * c] = seats.gbk(title, 16)
            put(b, 660 + 4 * c, self.score.total if c == self.winner else 0)
            tiles = self.concealed[c]
            for i in range(32):
                put(b, 848 + 128 * c + 4 * i, tiles[i] if i < len(tiles) else -1)
        put(b, 544, STAKE_SILVER)
        put(b, 676, self.discarder, self.winner, self.win_tile)
        contractor = self.score.contractor if self.score else -1
        put(b, 696, self.seats.get(contractor, 0) if contractor >= 0 else 0)
        put(b, 724, self.players)
        names = mjscore.FAN_NAMES.encode("gbk")
        b[1360:1360 + len(names)] = names
        if self.score:
            put(b, 1652, *self.score.tai)
        for c in range(self.players):
            entry = bytearray(ROUND_ENTRY)
            put(entry, 0, c)
            if self.score and c == self.winner:
                # An item applies when its value is negative.
                put(entry, 12, *(-v for v in self.score.fans))
                put(entry, 140, sum(self.score.fans))
            b += entry
        return bytes(b)

    # ---- steps -------------------------------------------------------------

    def start(self):
        order = [(self.dealer - i) % self.players for i in range(self.players)]
        for _ in range(13):
            for c in order:
                got = self.take_replacing_flowers(c, "front")
                self.concealed[c].append(got[0])
        got = self.take_replacing_flowers(self.dealer, "front")
        self.concealed[self.dealer].append(got[0])
        self.drawn = got[0]
        self.phase = "discard"
        notes = [Note(c, codes.NEW_HAND, self.table_record(c)) for c in range(self.players)]
        for c in range(self.players):
            ids = self.concealed[c]
            notes.append(Note(c, codes.DEALT, i32(0, c, len(ids), *ids) + bytes(4 * (32 - len(ids)))))
        return notes

    def draw(self, chair):
        """The draw of the chair to move: (code, reply body, notes)."""
        if self.phase != "draw" or chair != self.turn:
            raise HandError("not %d's draw" % chair)
        got = self.wall.take_front()
        if got is None:
            return codes.NO_TILE, b"", self.end(drawn=True)
        tile, place = got
        self.concealed[chair].append(tile)
        self.drawn = tile
        self.phase = "discard"
        options = 8 if mjrules.is_win(self.concealed[chair], self.jokers) else 0
        reply = i32(0, tile, place, options) + bytes(16)
        notes = [Note(c, codes.DRAWN, i32(chair, tile if c == chair else self.hidden_draw, place))
                 for c in range(self.players)]
        return 10, reply, notes

    def flower(self, chair, tile):
        if self.phase != "discard" or chair != self.turn or tile not in self.concealed[chair]:
            raise HandError("no flower %d at %d" % (tile, chair))
        if not mjrules.is_flower(tile):
            raise HandError("%d is no flower" % tile)
        self.concealed[chair].remove(tile)
        self.flowers[chair].append(tile)
        self.shown_flowers[chair].append(tile)
        got = self.wall.take_back()
        repl, place = got if got else (-1, -1)
        if repl >= 0:
            self.concealed[chair].append(repl)
        reply = i32(0, repl, place, 0) + bytes(16)
        notes = [Note(("others", chair), codes.FLOWER_SHOWN, i32(0, 0, 0, chair, tile, repl, place))]
        if not got:
            # The wall is used up: a drawn hand.
            return codes.NO_TILE, b"", notes + self.end(drawn=True)
        return 10, reply, notes

    def discard(self, chair, tile=None):
        """A discard; tile None lets the server choose (a discard on behalf)."""
        if self.phase != "discard" or chair != self.turn:
            raise HandError("not %d's discard" % chair)
        hand = self.concealed[chair]
        if tile is None:
            tile = self.robot_discard(chair)
        if tile not in hand:
            raise HandError("%d does not hold %d" % (chair, tile))
        hand.remove(tile)
        self.last = (chair, tile)
        self.drawn = None
        self.on_gang = None
        flags = [0] * 4
        for c in range(self.players):
            if c != chair:
                flags[c] = self.flags_for(c, chair, tile)
        self.waiting = {c: f for c, f in enumerate(flags) if f}
        self.claims = {}
        body = bytearray(88)
        put(body, 4, chair)
        put(body, 24, *flags)
        put(body, 84, tile)
        notes = [Note("all", codes.DISCARDED, bytes(body))]
        self.phase = "claim"
        if not self.waiting:
            notes += self.close_claims()
        return notes

    def answer(self, chair, claim):
        """A claim answer: ("pass",), ("peng",), ("chi", a, b), ("gang",), ("hu",)."""
        if self.phase != "claim" or chair not in self.waiting:
            raise HandError("%d may not claim" % chair)
        flags = self.waiting.pop(chair)
        need = {"pass": PASS, "peng": PENG, "chi": CHI, "gang": GANG, "hu": HU}[claim[0]]
        if not flags & need:
            raise HandError("%d may not %s" % (chair, claim[0]))
        if claim[0] != "pass":
            self.claims[chair] = claim
        if claim[0] == "hu" or not self.waiting:
            return self.close_claims()
        # A claim that no answer still to come can beat is taken at once.
        beaten_by = {"peng": HU, "gang": HU, "chi": HU | PENG | GANG}.get(claim[0], 0)
        if beaten_by and not any(f & beaten_by for f in self.waiting.values()):
            return self.close_claims()
        return []

    def late_pass(self, chair, discarder=None, tile=None):
        """A pass that crossed the close of the window it answered (it names
        another discard than the one open now): harmless."""
        if self.phase not in ("claim", "rob") or chair not in self.waiting:
            return True
        return self.phase == "claim" and tile is not None and self.last is not None and (discarder, tile) != self.last

    def close_claims(self):
        discarder, tile = self.last
        for kind in ("hu", "gang", "peng", "chi"):
            for c, claim in sorted(self.claims.items()):
                if claim[0] == kind:
                    return self.take_claim(c, claim, discarder, tile)
        # Nobody claims: the tile stays with the discarder and the next draws.
        self.discards[discarder].append(tile)
        self.last = None
        self.turn = self.next_chair(discarder)
        self.phase = "draw"
        return [Note("all", codes.COUNTDOWN_END, i32(discarder))]

    def take_claim(self, chair, claim, discarder, tile):
        hand = self.concealed[chair]
        self.last = None
        self.waiting = {}
        if claim[0] == "hu":
            hand.append(tile)
            return self.win(chair, tile, discarder)
        if claim[0] == "chi":
            used = [claim[1], claim[2]]
        else:
            used = mjrules.same_face(hand, tile, self.jokers)[:3 if claim[0] == "gang" else 2]
        for t in used:
            hand.remove(t)
        meld = used + [tile]
        body = bytearray(64)
        put(body, 12, chair, discarder, tile, *(used + [-1] * (3 - len(used))))
        notes = []
        self.meld_from[chair][len(self.melds[chair])] = (discarder, False)
        if claim[0] == "gang":
            self.melds[chair].append((GANG, meld))
            self.on_gang = (chair, discarder)
            got = self.take_replacing_flowers(chair, "back")
            repl, place = got if got else (-1, -1)
            if repl >= 0:
                hand.append(repl)
            put(body, 40, repl, place)
            notes.append(Note(("others", chair), codes.GANG_PLACED, bytes(body)))
            if repl < 0:
                return notes + self.end(drawn=True)
        else:
            kind = PENG if claim[0] == "peng" else CHI
            self.melds[chair].append((kind, meld))
            notes.append(Note(("others", chair), codes.PENG_PLACED if kind == PENG else codes.CHI_PLACED, bytes(body)))
        self.turn = chair
        self.phase = "discard"
        return notes

    def concealed_gang(self, chair, tile):
        if self.phase != "discard" or chair != self.turn:
            raise HandError("not %d's turn" % chair)
        four = [t for t in mjrules.copies(tile) if t in self.concealed[chair]]
        if len(four) != 4:
            raise HandError("%d holds no kong of %d" % (chair, tile))
        for t in four:
            self.concealed[chair].remove(t)
        self.meld_from[chair][len(self.melds[chair])] = (chair, False)
        self.melds[chair].append((0, four))
        self.on_gang = (chair, chair)
        got = self.take_replacing_flowers(chair, "back")
        repl, place = got if got else (-1, -1)
        if repl >= 0:
            self.concealed[chair].append(repl)
        body = bytearray(64)
        put(body, 12, chair, chair, *four)
        put(body, 40, repl, place)
        notes = [Note(("others", chair), codes.CONCEALED_GANG_PLACED, bytes(body))]
        if repl < 0:
            notes += self.end(drawn=True)
        return i32(0, repl, place, 0) + bytes(16), notes

    def added_gang(self, chair, tile):
        """A fourth tile to an exposed pung: the others hear of it and may rob
        it; the kong is made when none does (finish_added_gang)."""
        if self.phase != "discard" or chair != self.turn or tile not in self.concealed[chair]:
            raise HandError("no added kong of %d at %d" % (tile, chair))
        meld = next((m for m in self.melds[chair] if m[0] == PENG and mjrules.face(m[1][0]) == mjrules.face(tile)), None)
        if meld is None:
            raise HandError("%d has no pung of %d" % (chair, tile))
        flags = [0] * 4
        for c in range(self.players):
            if c != chair and mjrules.is_win(self.concealed[c] + [tile], self.jokers):
                flags[c] = HU | PASS
        self.concealed[chair].remove(tile)
        self.last = (chair, tile)
        self.waiting = {c: f for c, f in enumerate(flags) if f}
        self.claims = {}
        self.phase = "rob"
        body = bytearray(32)
        put(body, 0, chair, chair, tile, GANG_ADDED, *flags)
        notes = [Note(("others", chair), codes.GANG_CLAIMED, bytes(body))]
        return notes

    def rob_answer(self, chair, claim):
        if self.phase != "rob" or chair not in self.waiting:
            raise HandError("%d may not rob" % chair)
        self.waiting.pop(chair)
        if claim[0] == "hu":
            ganger, tile = self.last
            self.last = None
            self.waiting = {}
            self.concealed[chair].append(tile)
            self.robbed = True
            return self.win(chair, tile, ganger)
        return []

    def finish_added_gang(self, chair):
        """The added kong's execution: (reply body, notes); refused while a
        player may still rob it."""
        if self.phase != "rob" or self.last is None or self.last[0] != chair:
            raise HandError("no added kong pending at %d" % chair)
        if self.waiting:
            return None
        tile = self.last[1]
        self.last = None
        index = next(i for i, m in enumerate(self.melds[chair])
                     if m[0] == PENG and mjrules.face(m[1][0]) == mjrules.face(tile))
        three = self.melds[chair][index][1]
        self.melds[chair][index] = (GANG, three + [tile])
        self.meld_from[chair][index] = (self.giver_of(chair, index), True)
        self.on_gang = (chair, chair)
        got = self.take_replacing_flowers(chair, "back")
        repl, place = got if got else (-1, -1)
        if repl >= 0:
            self.concealed[chair].append(repl)
        self.turn = chair
        self.phase = "discard"
        body = bytearray(64)
        put(body, 12, chair, chair, tile, *three[:3])
        put(body, 40, repl, place)
        notes = [Note(("others", chair), codes.ADDED_GANG_PLACED, bytes(body))]
        if repl < 0:
            notes += self.end(drawn=True)
        return i32(0, repl, place, 0) + bytes(16), notes

    def win(self, chair, tile, discarder=-1):
        hand = self.concealed[chair]
        if not mjrules.is_win(hand, self.jokers):
            raise HandError("%d has no winning hand" % chair)
        self.winner = chair
        self.win_tile = tile
        self.discarder = discarder
        on_gang = self.on_gang[1] if self.on_gang and self.on_gang[0] == chair else None
        self.score = mjscore.score(Win(chair, discarder, list(hand), list(self.melds[chair]), list(self.flowers[chair]),
                                       self.jokers, self.robbed, on_gang, discarder < 0 and self.wall.left() == 0),
                                   self.players)
        return self.end(drawn=False)

    def end(self, drawn):
        self.phase = "end"
        return [Note("all", codes.HAND_RESULT, self.round_record(drawn))]

    # ---- robots ----------------------------------------------------------

    def robot_discard(self, chair):
        """The tile with the fewest near faces in the hand, honours first."""
        hand = self.concealed[chair]
        faces = [mjrules.face(t) for t in hand]

        def value(i):
            f = faces[i]
            if mjrules.is_joker(hand[i], self.jokers):
                return 100
            near = sum(1 for g in faces if g == f) * 3
            if f < 30:
                near += sum(1 for g in faces if g != f and abs(g - f) <= 2 and g // 10 == f // 10)
            return near
        return hand[min(range(len(hand)), key=lambda i: (value(i), -faces[i]))]

    def robot_claim(self, chair):
        flags = self.waiting[chair]
        _discarder, tile = self.last
        if flags & HU:
            return ("hu",)
        if flags & GANG:
            return ("gang",)
        if flags & PENG and mjrules.face(tile) > 30:
            return ("peng",)
        if flags & CHI and mjrules.face(tile) % 10 == 5:
            return ("chi",) + mjrules.chow_pairs(self.concealed[chair], tile, self.jokers)[0]
        return ("pass",)

    def run_robots(self, limit=1000):
        """Lets the robots move until a person must act or the hand ends;
        returns the notes of their moves."""
        notes = []
        for _ in range(limit):
            if self.phase == "end":
                break
            if self.phase == "claim":
                robot = next((c for c in sorted(self.waiting) if c in self.robots), None)
                if robot is None:
                    break
                notes += self.answer(robot, self.robot_claim(robot))
            elif self.phase == "rob":
                robot = next((c for c in sorted(self.waiting) if c in self.robots), None)
                if robot is not None:
                    notes += self.rob_answer(robot, ("hu",))
                elif not self.waiting and self.turn in self.robots:
                    notes += self.finish_added_gang(self.turn)[1]
                else:
                    break
            elif self.turn in self.robots and self.phase == "draw":
                code, _reply, more = self.draw(self.turn)
                notes += more
                if code != 10:
                    continue
                for t in [t for t in self.concealed[self.turn] if mjrules.is_flower(t)]:
                    notes += self.flower(self.turn, t)[2]
            elif self.turn in self.robots and self.phase == "discard":
                if mjrules.is_win(self.concealed[self.turn], self.jokers):
                    notes += self.win(self.turn, self.drawn if self.drawn is not None else -1)
                    continue
                kong = next((t for t in self.concealed[self.turn]
                             if len([u for u in mjrules.copies(t) if u in self.concealed[self.turn]]) == 4), None)
                if kong is not None:
                    notes += self.concealed_gang(self.turn, kong)[1]
                    continue
                added = next((t for t in self.concealed[self.turn] for kind, m in self.melds[self.turn]
                              if kind == PENG and mjrules.face(m[0]) == mjrules.face(t)), None)
                if added is not None:
                    notes += self.added_gang(self.turn, added)
                    continue
                notes += self.discard(self.turn)
            else:
                break
        return notes
