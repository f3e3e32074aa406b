"""The rules the test server judges hands by, on tile ids 0-143: three suits
of 36 (four copies of nine values), 28 honours (four copies of seven), eight
flowers 136-143. Faces are counting indices, shape * 10 + value: suits
1-9, 11-19, 21-29, honours 31-37, flowers 41-48. A joker face is a tile id;
every tile of its face is wild. Wins are four sets and a pair (a set is
three of a face, or a run of three values in one suit), jokers standing in
for any tile."""

from functools import lru_cache


def face(tile):
    if 0 <= tile < 108:
        return (tile // 36) * 10 + tile % 9 + 1
    if 108 <= tile < 136:
        return 30 + (tile - 108) % 7 + 1
    if 136 <= tile < 152:
        return 40 + tile - 135
    return 0


def is_flower(tile):
    return 136 <= tile <= 151


def joker_faces(jokers):
    return {face(j) for j in jokers if j is not None and j >= 0}


def is_joker(tile, jokers):
    return face(tile) in joker_faces(jokers)


def copies(tile):
    """The four ids of a tile's face (a flower is its own only copy)."""
    f = face(tile)
    if f == 0:
        return []
    if f > 40:
        return [tile]
    if f > 30:
        first = 108 + f - 31
        return [first + 7 * i for i in range(4)]
    first = (f // 10) * 36 + f % 10 - 1
    return [first + 9 * i for i in range(4)]


@lru_cache(maxsize=None)
def _sets(counts, wild):
    """True when the counts (a tuple over faces 0-37) and `wild` jokers make
    only complete sets."""
    first = next((f for f, n in enumerate(counts) if n), None)
    if first is None:
        return wild % 3 == 0
    c = list(counts)
    # Three of a face, jokers filling in.
    have = min(c[first], 3)
    need = 3 - have
    if need <= wild:
        c[first] -= have
        if _sets(tuple(c), wild - need):
            return True
        c[first] += have
    # A run starting here, within one suit.
    if first < 30 and first % 10 <= 7:
        need = 0
        for f in (first + 1, first + 2):
            if c[f] == 0:
                need += 1
        if need <= wild:
            c[first] -= 1
            for f in (first + 1, first + 2):
                if c[f]:
                    c[f] -= 1
            if _sets(tuple(c), wild - need):
                return True
    return False


def is_win(concealed, jokers):
    """Whether the concealed tiles (melds laid apart) make sets and one pair."""
    if len(concealed) % 3 != 2:
        return False
    jf = joker_faces(jokers)
    wild = 0
    counts = [0] * 38
    for t in concealed:
        f = face(t)
        if f in jf:
            wild += 1
        elif 0 < f < 38:
            counts[f] += 1
        else:
            return False  # a flower or no tile
    for f in range(38):
        for use in ((2, 0), (1, 1)):
            if counts[f] >= use[0] and wild >= use[1]:
                counts[f] -= use[0]
                ok = _sets(tuple(counts), wild - use[1])
                counts[f] += use[0]
                if ok:
                    return True
    return wild >= 2 and _sets(tuple(counts), wild - 2)


def same_face(hand, tile, jokers=()):
    """The hand tiles of the tile's face, jokers not counted."""
    f = face(tile)
    if f in joker_faces(jokers):
        return []
    return [t for t in hand if face(t) == f]


def chow_pairs(hand, tile, jokers=()):
    """Every pair of hand tiles (in hand order) that makes a run with the tile."""
    f = face(tile)
    jf = joker_faces(jokers)
    if not 0 < f < 30 or f in jf:
        return []
    pairs = []
    for a, b in ((f - 2, f - 1), (f - 1, f + 1), (f + 1, f + 2)):
        if a // 10 != f // 10 or b // 10 != f // 10 or a % 10 == 0 or b % 10 == 0:
            continue
        ta = next((t for t in hand if face(t) == a and face(t) not in jf), None)
        tb = next((t for t in hand if face(t) == b and face(t) not in jf), None)
        if ta is not None and tb is not None:
            pairs.append((ta, tb))
    return pairs


def is_all_triplets(concealed, jokers):
    """Whether the concealed tiles make one pair and triplets only, jokers
    standing in for any tile."""
    if len(concealed) % 3 != 2:
        return False
    jf = joker_faces(jokers)
    wild = sum(1 for t in concealed if face(t) in jf)
    counts = {}
    for t in concealed:
        if face(t) not in jf:
            counts[face(t)] = counts.get(face(t), 0) + 1

    def need(n):  # jokers that make n tiles of a face whole triplets
        return (3 - n % 3) % 3

    base = sum(need(n) for n in counts.values())
    options = [wild - 2 >= 0 and base <= wild - 2]  # two jokers make the pair
    for f, n in counts.items():
        # This face gives the pair (with a joker when it has only one left).
        rest = base - need(n) + (need(n - 2) if n >= 2 else need(0))
        pair_jokers = 0 if n >= 2 else 1
        options.append(rest + pair_jokers <= wild)
    # The jokers left over then make whole triplets: the tiles add up to 2 mod 3.
    return any(options)
