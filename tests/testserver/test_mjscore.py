"""The test server's scoring of a won hand: its 台 items and 番, who pays
how much, and a round record whose figures the settlement adds up the same
way."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "testserver"))

from varnel_testserver import mjhand, mjscore  # noqa: E402
from varnel_testserver.mjhand import Win  # noqa: E402


def S(suit, value, copy=0):
    return suit * 36 + copy * 9 + value - 1


def H(value, copy=0):
    return 108 + copy * 7 + value - 1


def run(*values):
    return [S(s, v) for s, v in values]


PUNG, CHOW, KONG, CONCEALED = mjscore.MELD_PENG, mjscore.MELD_CHI, mjscore.MELD_GANG, mjscore.MELD_CONCEALED_GANG
FAN = [name for name, _ in mjscore.FAN_ITEMS]


def fans_of(result):
    return {FAN[k] for k, v in enumerate(result.fans) if v}


class Scoring(unittest.TestCase):
    def test_items_fans_and_who_pays(self):
        # One suit, triplets only, self-drawn, nothing claimed: a concealed
        # kong, two flowers and a joker standing in for the pair.
        pure = [S(0, 2), S(0, 2, 1), S(0, 2, 2), S(0, 5), S(0, 5, 1), S(0, 5, 2), S(0, 7), S(0, 7, 1), S(0, 7, 2),
                S(0, 9), H(1)]
        cases = [
            ("self-drawn, concealed, pure, all pungs",
             Win(0, -1, pure, [(CONCEALED, [S(0, 1, c) for c in range(4)])], [136, 137], (H(1, 1),), False, None,
                 False),
             (1, 2, 1, 0, 2, 0), {"自摸", "门清", "碰碰胡", "清一色"}, {1: 1, 2: 1, 3: 1}, -1),
            ("on a discard, a chow laid, one suit and honours",
             Win(2, 1, run((1, 1), (1, 2), (1, 3), (1, 7), (1, 8), (1, 9)) + [H(3), H(3, 1), H(3, 2), H(6), H(6, 1)],
                 [(CHOW, run((1, 4), (1, 5), (1, 6)))], [], (), False, None, False),
             (1, 0, 0, 0, 0, 0), {"混一色"}, {1: 1}, -1),
            ("robbing a kong: the ganger pays",
             Win(3, 0, run((0, 1), (0, 2), (0, 3), (1, 4), (1, 5), (1, 6), (2, 7), (2, 8), (2, 9)) +
                 [H(5), H(5, 1), S(0, 5), S(0, 5, 1), S(0, 5, 2)], [], [], (), True, None, False),
             (1, 0, 0, 0, 0, 0), {"门清", "抢杠"}, {0: 1}, -1),
            ("on the replacement of a kong made on a discard: its giver pays for all",
             Win(1, -1, run((2, 1), (2, 2), (2, 3), (2, 4), (2, 5), (2, 6), (2, 7), (2, 8), (2, 9)) + [H(7), H(7, 1)],
                 [(KONG, [S(0, 3, c) for c in range(4)])], [], (), False, 2, True),
             (1, 0, 0, 0, 1, 0), {"自摸", "杠上开花", "海底捞月"}, {2: 3}, 2),
            ("on the replacement of his own concealed kong: all three pay",
             Win(1, -1, run((2, 1), (2, 2), (2, 3), (2, 4), (2, 5), (2, 6), (2, 7), (2, 8), (2, 9)) + [H(7), H(7, 1)],
                 [(CONCEALED, [S(0, 3, c) for c in range(4)])], [], (), False, 1, False),
             (1, 0, 0, 0, 2, 0), {"自摸", "门清", "杠上开花"}, {0: 1, 2: 1, 3: 1}, -1),
        ]
        for name, win, tai, fans, payers, contractor in cases:
            with self.subTest(name):
                result = mjscore.score(win)
                self.assertEqual(result.tai, tai)
                self.assertEqual(fans_of(result), fans)
                self.assertEqual(result.total, sum(tai) * 2 ** sum(result.fans))
                self.assertEqual(result.payers, payers)
                self.assertEqual(result.contractor, contractor)
                pay = mjscore.payments(result, win.chair, 4, (10, 100))
                self.assertEqual(sum(p for p, _ in pay.values()), 0)
                self.assertEqual(pay[win.chair], (10 * result.total * sum(payers.values()),
                                                  100 * result.total * sum(payers.values())))


class RoundRecord(unittest.TestCase):
    def test_the_record_carries_what_the_settlement_adds_up(self):
        hand = mjhand.Hand(5, jokers=False, seats={0: 1001, 1: 3001, 2: 3002, 3: 3003})
        hand.start()
        # Chair 1 wins on his kong's replacement: the kong was chair 2's discard.
        hand.concealed[1] = run((2, 1), (2, 2), (2, 3), (2, 4), (2, 5), (2, 6), (2, 7), (2, 8), (2, 9)) + [H(7), H(7, 1)]
        hand.melds[1] = [(KONG, [S(0, 3, c) for c in range(4)])]
        hand.flowers[1] = [138]
        hand.on_gang, hand.turn, hand.phase = (1, 2), 1, "discard"
        record = hand.win(1, H(7, 1))[0].body
        ints = lambda at, n=1: list(struct.unpack_from("<%di" % n, record, at))
        tai, fans = ints(1652, 6), [-v for v in ints(1676 + 172 + 12, 32)]
        names = record[1360:1652].split(b"\0")[0].decode("gbk").split("|")
        self.assertEqual(dict(zip(mjscore.TAI_ITEMS, tai)), {"底数": 1, "花牌": 1, "财神": 0, "风板": 0, "杠": 1, "百搭皮": 0})
        self.assertEqual({names[k] for k, v in enumerate(fans) if v > 0}, {"自摸", "杠上开花"})
        # The winner's entry: 番 total at +140; the others' entries name their chairs and no 番.
        self.assertEqual(ints(1676 + 172 + 140), [2])
        self.assertEqual([ints(1676 + 172 * c) for c in range(4)], [[0], [1], [2], [3]])
        self.assertEqual(ints(1676 + 12, 32), [0] * 32)
        # 台 count of the winner as the settlement sums it: S x 2^F.
        self.assertEqual(ints(660, 4), [0, 3 * 4, 0, 0])
        # 承包: the giver of the kong pays the three shares alone.
        self.assertEqual(ints(696), [3002])
        self.assertEqual(ints(288, 4), [0, 3 * 12 * 10, -3 * 12 * 10, 0])
        self.assertEqual(ints(320, 4), [0, 3 * 12 * 100, -3 * 12 * 100, 0])
        self.assertEqual(ints(676, 3), [-1, 1, H(7, 1)])
        self.assertEqual(ints(0) [0] & (1 << 24), 0, "a self-drawn win has no discarder")


if __name__ == "__main__":
    unittest.main()
