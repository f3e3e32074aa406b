"""The table of a hand in progress as the resync answer (codes.RESYNC) carries it:
the pieces of the game data area that a client rebuilds its table from, for
the chair that asks.

  0     the table record's 196-byte head, with the hand's real turn flags
  1200  the melds: five lists (pungs, chows, kongs on a discard, added kongs,
        concealed kongs), each 4 counts by chair, then 4 chairs x 4 entries
        x 7 words: giver chair, claimed tile, the other tiles (three words,
        -1 unused), two zero words. An added kong gives its pung's claimed
        tile and hand tiles, then the added tile; a concealed kong the
        melder's own chair and its four tiles.
  3636  the discards: 36 ids by chair (-1 after the last), counts at 4212
  4228  the flowers laid aside: 36 ids by chair (-1 after the last)
  4852  the concealed tile counts by chair (the drawn tile included)
  4868  the asking player's concealed tiles (32 ids, -1 after the last)

view_lines() gives the same table as text, for a test to hold the client's
rebuilt model against.
"""

import struct

from .mjhand import GANG, PENG

MELD_LISTS = 1200
MELD_LIST_SIZE = 16 + 4 * 4 * 28
DISCARDS = 3636
DISCARD_COUNTS = 4212
FLOWERS = 4228
HAND_COUNTS = 4852
TILE_LIST = 4868

LIST_PENG, LIST_CHI, LIST_GANG, LIST_ADDED, LIST_CONCEALED = range(5)


def meld_entries(hand, chair):
    """(list, seven words) for each of the chair's melds."""
    out = []
    for index, (kind, tiles) in enumerate(hand.melds[chair]):
        giver = hand.giver_of(chair, index)
        added = hand.meld_from[chair].get(index, (giver, False))[1]
        if kind == 0:
            out.append((LIST_CONCEALED, [chair] + tiles[:4] + [0, 0]))
        elif added:
            # The pung's two hand tiles and its claimed tile, then the added one.
            a, b, claimed, extra = tiles[:4]
            out.append((LIST_ADDED, [giver, claimed, a, b, extra, 0, 0]))
        elif kind == GANG:
            a, b, c, claimed = tiles[:4]
            out.append((LIST_GANG, [giver, claimed, a, b, c, 0, 0]))
        else:
            a, b, claimed = tiles[:3]
            out.append((LIST_PENG if kind == PENG else LIST_CHI, [giver, claimed, a, b, -1, 0, 0]))
    return out


def table_pieces(hand, chair, onlooker=False):
    """[(offset, bytes)] of the game data for the player in `chair`."""
    record = bytearray(hand.table_record(chair, onlooker))
    # A hand runs (bit 0); bit 8 while the player to move holds his extra tile.
    struct.pack_into("<i", record, 56, 1 | (0x100 if hand.phase == "discard" else 0))
    pieces = [(0, bytes(record[:196])), (HAND_COUNTS, bytes(record[196:212])), (TILE_LIST, bytes(record[212:340])),
              (FLOWERS, bytes(record[340:916]))]

    lists = bytearray(5 * MELD_LIST_SIZE)
    counts = [[0] * 4 for _ in range(5)]
    for c in range(hand.players):
        for kind, words in meld_entries(hand, c):
            n = counts[kind][c]
            if n >= 4:
                continue
            struct.pack_into("<7i", lists, kind * MELD_LIST_SIZE + 16 + 112 * c + 28 * n, *words)
            counts[kind][c] = n + 1
    for kind in range(5):
        struct.pack_into("<4i", lists, kind * MELD_LIST_SIZE, *counts[kind])
    pieces.append((MELD_LISTS, bytes(lists)))

    discards = bytearray(4 * 144)
    for c in range(4):
        ids = hand.discards[c] if c < hand.players else []
        struct.pack_into("<36i", discards, 144 * c, *(ids[:36] + [-1] * (36 - len(ids[:36]))))
    pieces.append((DISCARDS, bytes(discards)))
    pieces.append((DISCARD_COUNTS, struct.pack("<4i", *[len(hand.discards.get(c, [])) for c in range(4)])))
    return pieces


# The meld kinds as a client's model holds them: pung 1, kong 2 (on a discard
# or added), chow 3, and 0 for a concealed kong.
MODEL_KIND = {LIST_PENG: 1, LIST_CHI: 3, LIST_GANG: 2, LIST_ADDED: 2, LIST_CONCEALED: 0}


def view_lines(hand):
    """VIEW <chair> hand=<n> melds=<kind>:<ids>/... discards=<ids>
    flowers=<ids> by chair, ids sorted inside each meld."""
    lines = []
    for c in range(hand.players):
        melds = []
        for kind, words in meld_entries(hand, c):
            ids = sorted(t for t in words[1:5] if t >= 0)
            melds.append("%d:%s" % (MODEL_KIND[kind], ",".join(map(str, ids))))
        lines.append("VIEW %d hand=%d melds=%s discards=%s flowers=%s" % (
            c, len(hand.concealed[c]), "/".join(sorted(melds)) or "-",
            ",".join(map(str, hand.discards[c])) or "-", ",".join(map(str, hand.flowers[c])) or "-"))
    return lines
