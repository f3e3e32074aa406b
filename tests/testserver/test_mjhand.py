"""The test server's hands, played by its robots alone: every tile stays
somewhere, the wall ends read back as the client rebuilds them, wins are
judged by the standard rules, and a seed replays a hand exactly."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "testserver"))

from varnel_testserver import mjhand, mjrules  # noqa: E402
from varnel_testserver.mjwall import back_place  # noqa: E402


def S(suit, value, copy=0):
    return suit * 36 + copy * 9 + value - 1


def H(value, copy=0):
    return 108 + copy * 7 + value - 1


def restore_wall(start, joker_place, back_count, front, tiles=144):
    """The client's rebuild of the wall from the table record's words."""
    in_use = set(range(tiles))
    counter = 0
    for _ in range(tiles):
        if counter >= back_count:
            break
        place, counter = back_place(start, joker_place, counter)
        in_use.discard(place)
    for i in range(tiles):
        place = (start + i) % tiles
        if place == front:
            break
        in_use.discard(place)
    return in_use


class Rules(unittest.TestCase):
    def test_wins(self):
        win = [S(0, 1), S(0, 2), S(0, 3), S(1, 5), S(1, 5, 1), S(1, 5, 2), S(2, 7), S(2, 8), S(2, 9),
               H(1), H(1, 1), H(1, 2), H(5), H(5, 1)]
        self.assertTrue(mjrules.is_win(win, ()))
        self.assertFalse(mjrules.is_win(win[:-1] + [S(0, 9)], ()))
        # A joker stands in for the missing pair tile, or for a run's middle.
        self.assertTrue(mjrules.is_win(win[:-1] + [S(0, 9)], (S(0, 9, 3),)))
        self.assertTrue(mjrules.is_win([S(1, 1), S(1, 3), S(2, 2)], (S(2, 2, 1),)) is False)
        self.assertTrue(mjrules.is_win([S(1, 1), S(1, 3), S(2, 2), H(3), H(3, 1)], (S(2, 2, 1),)))
        # No run across suits or among honours; melds laid apart leave 2 mod 3.
        self.assertFalse(mjrules.is_win([S(0, 8), S(0, 9), S(1, 1), H(2), H(2, 1)], ()))
        self.assertFalse(mjrules.is_win([H(1), H(2), H(3), H(4), H(4, 1)], ()))
        self.assertTrue(mjrules.is_win([H(4), H(4, 1)], ()))
        self.assertFalse(mjrules.is_win([H(4), H(4, 1), H(4, 2)], ()))

    def test_copies_follow_the_formula(self):
        self.assertEqual(mjrules.copies(40), [40, 49, 58, 67])
        self.assertEqual(mjrules.copies(120), [113, 120, 127, 134])


class Hands(unittest.TestCase):
    def play(self, seed):
        hand = mjhand.Hand(seed, robots=range(4))
        notes = hand.start()
        total = sorted(hand.all_tiles())
        self.assertEqual(total, list(range(144)))
        for _ in range(400):
            if hand.phase == "end":
                break
            notes += hand.run_robots(limit=1)
            self.assertEqual(sorted(hand.all_tiles()), total)
            w = hand.wall
            self.assertEqual(restore_wall(w.start, w.joker_place, w.back_taken, w.front), set(w.in_use()))
        self.assertEqual(hand.phase, "end")
        return hand, notes

    def test_robots_play_seeded_hands_to_their_end(self):
        wins = drawn = melds = flowers = 0
        for seed in range(40):
            hand, notes = self.play(seed)
            codes = [n.code for n in notes]
            self.assertEqual(codes[-2:], [211080, 211030])
            self.assertEqual(codes.count(211040), 4)
            self.assertEqual(codes.count(221200), 4)
            if hand.winner >= 0:
                wins += 1
                self.assertTrue(mjrules.is_win(hand.concealed[hand.winner], hand.jokers))
            else:
                drawn += 1
                self.assertEqual(hand.wall.left(), 0)
            melds += sum(len(m) for m in hand.melds.values())
            flowers += sum(len(f) for f in hand.flowers.values())
            if hand.winner >= 0:
                for c in range(4):
                    self.assertEqual(len(hand.concealed[c]) + 3 * len(hand.melds[c]),
                                     14 if c == hand.winner else 13)
        self.assertGreater(wins, 0)
        self.assertGreater(melds, 0)
        self.assertGreater(flowers, 0)

    def test_a_seed_replays_a_hand_exactly(self):
        a, notes_a = self.play(7)
        b, notes_b = self.play(7)
        self.assertEqual(notes_a, notes_b)
        c, notes_c = self.play(8)
        self.assertNotEqual(notes_a, notes_c)

    def test_requests_out_of_turn_are_refused(self):
        hand = mjhand.Hand(3, robots=())
        hand.start()
        dealer = hand.dealer
        with self.assertRaises(mjhand.HandError):
            hand.discard(hand.next_chair(dealer), hand.concealed[hand.next_chair(dealer)][0])
        with self.assertRaises(mjhand.HandError):
            hand.draw(dealer)
        with self.assertRaises(mjhand.HandError):
            hand.discard(dealer, 143 if 143 not in hand.concealed[dealer] else 0)
        notes = hand.discard(dealer)
        self.assertEqual(notes[0].code, 221170)


if __name__ == "__main__":
    unittest.main()
