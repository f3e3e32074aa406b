"""The test server's hands, played by its robots alone: every tile stays
somewhere, the wall ends read back as the client rebuilds them, wins are
judged by the standard rules, and a seed replays a hand exactly."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "testserver"))

from varnel_testserver import mahjong, mjhand, mjplay, mjresync, mjrules, mjwall  # noqa: E402
from varnel_testserver import seats as seats_module  # noqa: E402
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
            self.assertEqual(codes[-1], 211080)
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

    def test_a_stacked_wall_deals_and_draws_the_tiles_it_names(self):
        hand = mjhand.Hand(3, jokers=False, stack=mjwall.parse_stack("0:5,6;52:7,8"))
        hand.start()
        # The dealer (chair 0) takes first and fourteenth, chair 3 second.
        self.assertIn(5, hand.concealed[0])
        self.assertIn(7, hand.concealed[0])
        self.assertIn(6, hand.concealed[3])
        self.assertEqual(hand.jokers, ())
        hand.discard(0)
        while hand.phase == "claim":
            hand.answer(min(hand.waiting), ("pass",))
        self.assertEqual(hand.draw(3)[1][4:8], mjplay.struct.pack("<i", 8))
        self.assertEqual(sorted(mjwall.Wall(3, False, {0: 5}).tiles), list(range(144)))

    def test_a_draw_tells_the_others_the_hidden_tile_id_it_is_given(self):
        for hidden in (mjhand.UNKNOWN, -1):
            hand = mjhand.Hand(3, jokers=False, stack=mjwall.parse_stack("0:5,6;52:7,8"), hidden_draw=hidden)
            hand.start()
            hand.discard(0)
            while hand.phase == "claim":
                hand.answer(min(hand.waiting), ("pass",))
            notes = hand.draw(3)[2]
            tiles = {n.target: mjplay.struct.unpack_from("<i", n.body, 4)[0] for n in notes}
            self.assertEqual(tiles, {0: hidden, 1: hidden, 2: hidden, 3: 8})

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

    def test_the_hand_end_reports_every_seat_before_and_after(self):
        seats = {0: 1001, 1: 3001, 2: 3002, 3: 3003}
        board = {0: (5, 50), 1: (-3, -30), 2: (0, 0), 3: (-2, -20)}
        accounts = {0: (300, 20000), 1: (0, 900), 2: (1200, 5), 3: (-40, 20000)}
        hand, notes = won_hand(seats, board, accounts)
        record = notes[-1].body
        self.assertEqual(len(record), 1676 + 4 * 172)
        self.assertEqual(ints(record, 8, 1) + ints(record, 724, 1), [4, 4])
        # The winning tile is in the winner's end tiles, and marked apart.
        self.assertTrue(ints(record, 0, 1)[0] & (1 << 25))
        self.assertIn(hand.win_tile, ints(record, 848 + 128 * hand.winner, 32))
        # Each player's own standing before, what the hand paid, his level after.
        self.assertEqual(ints(record, 160, 4), [accounts[c][0] for c in range(4)])
        self.assertEqual(ints(record, 192, 4), [accounts[c][1] for c in range(4)])
        points, silver = ints(record, 288, 4), ints(record, 320, 4)
        self.assertEqual(sum(points), 0)
        self.assertEqual(sum(silver), 0)
        self.assertGreater(points[hand.winner], 0)
        for c in range(4):
            level, title = seats_module.level_of(accounts[c][0] + points[c])
            self.assertEqual(ints(record, 384 + 4 * c, 1), [level])
            self.assertEqual(record[416 + 16 * c:432 + 16 * c].split(b"\0")[0].decode("gbk"), title)
        # The results board runs on from the table's own totals.
        self.assertEqual(hand.standings_after()[hand.winner], (board[hand.winner][0] + points[hand.winner],
                                                               board[hand.winner][1] + silver[hand.winner]))

    def test_the_entry_data_has_no_hand_and_the_board_so_far(self):
        game = mjplay.Game(1, 4, mahjong.Table(4, {}), [].append)
        pattern = bytes(i % 251 for i in range(5096))
        self.assertEqual(game.game_data(pattern), bytes(5096))
        game.hand, _ = won_hand({}, {c: (1, 10) for c in range(4)})
        data = game.game_data(pattern)
        won = [game.hand.hand_values(c) for c in range(4)]
        self.assertEqual(data[:5012], bytes(5012))
        self.assertEqual(ints(data, 5012, 16), [p for p, _ in won] + [1 + p for p, _ in won] + [s for _, s in won] +
                         [10 + s for _, s in won])
        self.assertEqual(data[5076:], bytes(20))


def ints(body, at, n):
    return list(mjplay.struct.unpack_from("<%di" % n, body, at))


def won_hand(seats, standings, accounts=None):
    """The first seeded hand the robots play to a win, with its notes."""
    for seed in range(40):
        hand = mjhand.Hand(seed, robots=range(4), seats=seats, standings=standings, accounts=accounts)
        notes = hand.start()
        for _ in range(400):
            if hand.phase == "end":
                break
            notes += hand.run_robots(limit=1)
        if hand.winner >= 0:
            return hand, notes
    raise AssertionError("no seed of 40 ends in a win")


# Chair 2 waits on the five of the first suit: 4 and 6 of it, three runs
# and a pair of white dragons.
WAITS_ON_FIVE = [S(0, 4), S(0, 6), S(1, 1), S(1, 2), S(1, 3), S(1, 4), S(1, 5), S(1, 6), S(2, 7), S(2, 8), S(2, 9),
                 H(5), H(5, 1)]
FIVES = [S(0, 5, c) for c in range(4)]


def rigged(chair1, chair2, turn, melds1=()):
    """A hand with chosen tiles for chairs 1 and 2, the rest dealt from what is left."""
    hand = mjhand.Hand(5, jokers=False)
    hand.start()
    held = set(chair1) | set(chair2) | {t for m in melds1 for t in m}
    free = [t for t in range(136) if t not in held]
    hand.concealed = {0: free[0:13], 1: list(chair1), 2: list(chair2), 3: free[13:26]}
    hand.melds = {0: [], 1: [(mjhand.PENG, list(m)) for m in melds1], 2: [], 3: []}
    hand.turn, hand.phase = turn, "discard"
    return hand


class Kongs(unittest.TestCase):
    def test_an_added_kong_is_made_when_nobody_may_rob_it(self):
        hand = rigged([FIVES[3]] + list(range(100, 110)), list(range(110, 123)), 1, [FIVES[:3]])
        self.assertEqual(hand.added_gang(1, FIVES[3])[0].code, 229180)
        self.assertEqual(hand.waiting, {})
        reply, notes = hand.finish_added_gang(1)
        self.assertEqual(notes[0].code, 229199)
        self.assertEqual(hand.melds[1][0], (mjhand.GANG, FIVES))
        self.assertEqual(hand.phase, "discard")
        self.assertEqual(mjplay.struct.unpack_from("<i", reply, 4)[0], hand.concealed[1][-1])

    def test_the_resync_lists_an_added_kong_with_its_pung(self):
        hand = rigged([FIVES[3]] + list(range(100, 110)), list(range(110, 123)), 1, [FIVES[:3]])
        hand.added_gang(1, FIVES[3])
        hand.finish_added_gang(1)
        # The pung's claimed tile and hand tiles, then the added one.
        self.assertEqual(mjresync.meld_entries(hand, 1),
                         [(mjresync.LIST_ADDED, [2, FIVES[2], FIVES[0], FIVES[1], FIVES[3], 0, 0])])
        self.assertIn("VIEW 1 hand=11 melds=2:%s " % ",".join(map(str, sorted(FIVES))), mjresync.view_lines(hand)[1])

    def test_a_player_waiting_on_the_tile_robs_the_kong(self):
        hand = rigged([FIVES[3]] + list(range(100, 110)), WAITS_ON_FIVE, 1, [FIVES[:3]])
        notes = hand.added_gang(1, FIVES[3])
        flags = mjplay.struct.unpack_from("<4i", notes[0].body, 16)
        self.assertEqual(flags[2] & mjhand.HU, mjhand.HU)
        self.assertIsNone(hand.finish_added_gang(1))  # the server answers 210050
        notes = hand.rob_answer(2, ("hu",))
        self.assertEqual([n.code for n in notes], [211080])
        self.assertEqual(hand.winner, 2)
        record = notes[0].body
        self.assertTrue(mjplay.struct.unpack_from("<i", record, 0)[0] & (1 << 26))
        self.assertEqual(mjplay.struct.unpack_from("<i", record, 684)[0], FIVES[3])


class FakeConnection:
    def __init__(self):
        self.closed = False
        self.pushed = []

    def push(self, code, body=b""):
        self.pushed.append(code)


class Pending(unittest.TestCase):
    def test_a_meld_waits_while_another_player_may_still_win(self):
        table = mahjong.Table(4, {})
        lines = []
        game = mjplay.Game(1, 4, table, lines.append, turn_seconds=0)
        conns = [FakeConnection() for _ in range(3)]
        for chair, conn in enumerate(conns):
            table.identities[conn] = (1000 + chair, 3, 5, chair)
        # Chair 0 discards the five: chair 1 may pung it, chair 2 may win on it.
        game.hand = rigged([FIVES[0], FIVES[1]] + list(range(100, 111)), WAITS_ON_FIVE, 0)
        game.hand.concealed[0][0] = FIVES[2]
        head = lambda c: [("head", (1000 + c, 3, 5, c))]
        self.assertEqual(game.on_request(conns[0], 221080, head(0) + [("tiles", [FIVES[2]])], False), (10, b""))
        self.assertEqual(game.hand.waiting[2] & mjhand.HU, mjhand.HU)
        self.assertEqual(game.on_request(conns[1], 229025, head(1), False), (210050, b""))
        self.assertEqual(game.on_request(conns[2], 229005, head(2), False), (10, b""))
        # Chair 3, the next to move, may chow the five: it passes too.
        if 3 in game.hand.waiting:
            game.hand.answer(3, ("pass",))
        self.assertEqual(game.on_request(conns[1], 229025, head(1), False), (10, b""))
        self.assertEqual(game.hand.melds[1][0][0], mjhand.PENG)
        self.assertEqual(game.hand.turn, 1)
        self.assertIn(229185, conns[0].pushed)
        self.assertNotIn(229185, conns[1].pushed)


class OwnTurn(unittest.TestCase):
    def test_the_last_one_who_may_claim_drawing_passes_and_draws(self):
        table = mahjong.Table(4, {})
        game = mjplay.Game(1, 4, table, [].append, turn_seconds=0)
        conn = FakeConnection()
        table.identities[conn] = (1002, 3, 5, 2)
        # Chair 3 discards a five that chair 2 (the next to move) may chow.
        game.hand = rigged(list(range(100, 113)), WAITS_ON_FIVE, 3)
        game.hand.concealed[3][0] = FIVES[0]
        game.hand.discard(3, FIVES[0])
        head = [("head", (1002, 3, 5, 2))]
        for other in [c for c in game.hand.waiting if c != 2]:
            game.hand.answer(other, ("pass",))
        self.assertEqual(list(game.hand.waiting), [2])
        rc, _body = game.on_request(conn, 229000, head, False)
        self.assertEqual(rc, 10)
        self.assertEqual((game.hand.turn, game.hand.phase), (2, "discard"))
        self.assertIn(229165, conn.pushed)

    def test_a_pass_for_an_earlier_discard_does_not_answer_the_open_one(self):
        hand = rigged([FIVES[1], FIVES[2]] + list(range(100, 111)), WAITS_ON_FIVE, 3)
        hand.concealed[3][0] = FIVES[0]
        hand.discard(3, FIVES[0])
        self.assertIn(1, hand.waiting)
        self.assertTrue(hand.late_pass(1, 0, 71))
        self.assertFalse(hand.late_pass(1, 3, FIVES[0]))
        self.assertFalse(hand.late_pass(1))

    def test_a_draw_while_another_may_still_claim_changes_nothing(self):
        table = mahjong.Table(4, {})
        game = mjplay.Game(1, 4, table, [].append, turn_seconds=0)
        conn = FakeConnection()
        table.identities[conn] = (1002, 3, 5, 2)
        game.hand = rigged([FIVES[1], FIVES[2]] + list(range(100, 111)), WAITS_ON_FIVE, 3)
        game.hand.concealed[3][0] = FIVES[0]
        game.hand.discard(3, FIVES[0])
        self.assertIn(1, game.hand.waiting)
        waiting = dict(game.hand.waiting)
        self.assertEqual(game.on_request(conn, 229000, [("head", (1002, 3, 5, 2))], False), (1010, b""))
        self.assertEqual(game.hand.waiting, waiting)
        self.assertEqual(game.hand.phase, "claim")


class ByItself(unittest.TestCase):
    def test_hands_start_by_themselves_and_robots_discard_at_a_pace(self):
        table = mahjong.Table(4, {})
        lines = []
        game = mjplay.Game(1, 4, table, lines.append, auto_start=0.05, clock=(3, 1, 1), pace=(0.2, 0.05))
        conn = FakeConnection()
        arrived = []
        conn.push = lambda code, body=b"": arrived.append((code, body, time.monotonic()))
        table.identities[conn] = (1002, 3, 5, 2)
        game.on_enter()
        for _ in range(200):
            if any(code == 221170 for code, _b, _t in arrived):
                break
            time.sleep(0.01)
        self.assertIn("PLAY start 1 dealer=0", lines)
        codes = [code for code, _b, _t in arrived]
        self.assertEqual(codes[:2], [211040, 221200])
        record = arrived[0][1]
        self.assertEqual(ints(record, 72, 1) + ints(record, 156, 2), [3, 1, 1])
        dealt = arrived[1][2]
        discard = next(t for code, _b, t in arrived if code == 221170)
        self.assertGreaterEqual(discard - dealt, 0.2)


if __name__ == "__main__":
    unittest.main()
