"""How the test server scores a won hand: a small set of standard rules of
its own, in 台 (points of the hand) and 番 (doublings).

台 items, in the round record's order (the six words at +1652):
  底数   1 for every win
  花牌   1 for each flower the winner laid aside
  财神   1 for each joker among the winner's concealed tiles
  风板   not scored (0)
  杠     1 for each kong of the winner's laid in the open, 2 for each concealed one
  百搭皮 not scored (0)
番 items, by their names in the record (+1360, separated by "|"):
  自摸 1 the winner drew the winning tile himself
  门清 1 he laid no claimed meld (concealed kongs allowed)
  碰碰胡 1 his sets are all triplets or kongs
  混一色 1 one suit and honours
  清一色 2 one suit, no honours
  抢杠 1 he won by robbing an added kong
  杠上开花 1 he won on a kong's replacement tile
  海底捞月 1 he won on the wall's last tile
Jokers stand for whatever the hand needs and count towards no suit.

The hand is worth S x 2^F 台 (S the sum of the 台 items, F of the 番): on a
drawn tile each of the three others pays that much, on a discard the
discarder alone (the ganger when his kong was robbed). A win on the
replacement of a kong made on a discard is paid by the one who gave that
kong's tile, for all three (承包). Each 台 is worth the table's stakes:
its points and its silver.
"""

from collections import namedtuple

from . import mjrules

TAI_ITEMS = ("底数", "花牌", "财神", "风板", "杠", "百搭皮")
FAN_ITEMS = (("自摸", 1), ("门清", 1), ("碰碰胡", 1), ("混一色", 1), ("清一色", 2), ("抢杠", 1),
             ("杠上开花", 1), ("海底捞月", 1))
FAN_NAMES = "|".join(name for name, _ in FAN_ITEMS)
MELD_CONCEALED_GANG, MELD_PENG, MELD_GANG, MELD_CHI = 0, 1, 2, 4

Score = namedtuple("Score", "tai fans total payers contractor")
# tai: the six 台 items; fans: the value of each 番 item (0 when it does not
# apply); total: S x 2^F; payers: chair -> how many times the total he
# pays; contractor: the chair that pays for all, or -1.


def suits_and_honours(tiles, jokers):
    faces = {mjrules.face(t) for t in tiles if not mjrules.is_joker(t, jokers)}
    return {f // 10 for f in faces if f < 30}, any(30 < f < 40 for f in faces)


def score(win, players=4):
    """`win` holds what the hand knows of the winner: chair, discarder (-1
    self-drawn), concealed (his tiles, the winning one included), melds
    [(kind, tiles)], flowers, jokers, robbed, on_gang (the giver of the
    kong whose replacement he won on: a chair, the winner's own for a kong
    of his own hand, None when not on a kong), last_tile."""
    jokers = win.jokers
    kongs_open = sum(1 for kind, _ in win.melds if kind == MELD_GANG)
    kongs_concealed = sum(1 for kind, _ in win.melds if kind == MELD_CONCEALED_GANG)
    tai = (1, len(win.flowers), sum(1 for t in win.concealed if mjrules.is_joker(t, jokers)), 0,
           kongs_open + 2 * kongs_concealed, 0)
    tiles = list(win.concealed) + [t for _kind, meld in win.melds for t in meld]
    suits, honours = suits_and_honours(tiles, jokers)
    self_drawn = win.discarder < 0
    applies = {
        "自摸": self_drawn,
        "门清": all(kind == MELD_CONCEALED_GANG for kind, _ in win.melds),
        "碰碰胡": all(kind != MELD_CHI for kind, _ in win.melds) and mjrules.is_all_triplets(win.concealed, jokers),
        "混一色": len(suits) == 1 and honours,
        "清一色": len(suits) == 1 and not honours,
        "抢杠": win.robbed,
        "杠上开花": self_drawn and win.on_gang is not None,
        "海底捞月": self_drawn and win.last_tile,
    }
    fans = tuple(value if applies[name] else 0 for name, value in FAN_ITEMS)
    total = sum(tai) * 2 ** sum(fans)
    others = [c for c in range(players) if c != win.chair]
    contractor = win.on_gang if self_drawn and win.on_gang not in (None, win.chair) else -1
    if contractor >= 0:
        payers = {contractor: len(others)}
    elif self_drawn:
        payers = {c: 1 for c in others}
    else:
        payers = {win.discarder: 1}
    return Score(tai, fans, total, payers, contractor)


def payments(result, winner, players, stakes):
    """chair -> (points, silver) of the hand: what each pays, the winner the
    sum. `stakes`: (points, silver) of one 台."""
    out = {c: (0, 0) for c in range(players)}
    won = [0, 0]
    for c, times in result.payers.items():
        points, silver = (result.total * times * s for s in stakes)
        out[c] = (-points, -silver)
        won[0] += points
        won[1] += silver
    out[winner] = tuple(won)
    return out
