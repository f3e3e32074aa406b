"""The table's notices: what a player who enters is told and what the others
hear of him, chat and calls passed on, seats that only change between
hands whatever --shuffle does, robots that come and go, and the record of
one player's side."""

import argparse
import os
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "testserver"))

from varnel_testserver import codes, framework, mahjong, mjhand, mjplay, notices, record, seats, server  # noqa: E402
from varnel_testserver.server import Request  # noqa: E402


class FakeConnection:
    """Keeps what is sent to it as (code, body), a reply as ("reply", code),
    and how many writes it took."""

    def __init__(self):
        self.closed = False
        self.got = []
        self.writes = []  # the codes of each write

    def reply(self, request, code, body=b"", also=()):
        self.write([("reply", code)] + list(also))

    def push(self, code, body=b""):
        self.write([(code, body)])

    def push_many(self, messages):
        self.write(list(messages))

    def write(self, messages):
        self.writes.append([c for c, _b in messages])
        self.got += messages

    def codes(self):
        return [c for c, _b in self.got]


def options(*argv):
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    framework.add_options(p)
    mahjong.add_options(p)
    return p.parse_args(list(argv))


def enter_body(uid, chair, table=5, onlooker=0, entry=None):
    b = bytearray(108)
    struct.pack_into("<i", b, 0, uid)
    struct.pack_into("<4i", b, 8, 7, 3, table, chair)
    struct.pack_into("<i", b, 56, onlooker)
    return bytes(b) + (entry or b"")


def player_entry(uid, name, chair, silver=1234, score=56):
    b = bytearray(136)
    struct.pack_into("<i", b, 0, uid)
    struct.pack_into("<i", b, 16, chair)
    b[36:36 + len(name.encode("gbk"))] = name.encode("gbk")
    struct.pack_into("<3i", b, 84, silver, 0, score)
    return bytes(b)


def text_at(body, at):
    return body[at:].split(b"\0")[0].decode("gbk")


class Entering(unittest.TestCase):
    def setUp(self):
        self.srv = server.Server(b"k" * 16, options("--names", ",,,北风"))
        self.addCleanup(self.srv.listener.close)
        framework.register(self.srv, self.srv.options, out=lambda line: None)
        self.enter = self.srv.handlers[codes.ENTER_GAME]

    def test_a_newcomer_hears_of_every_named_seat_right_behind_his_reply(self):
        me = FakeConnection()
        self.enter(me, Request(1, codes.ENTER_GAME, enter_body(1001, 2), True, []))
        # One write: the reply, then the robots' seats; the own seat is not
        # told (the server does not know his name).
        self.assertEqual(me.writes[0], ["reply", codes.SEAT_FILLED, codes.SEAT_FILLED, codes.SEAT_FILLED])
        seated = [struct.unpack_from("<i", b, 16)[0] for c, b in me.got if c == codes.SEAT_FILLED]
        self.assertEqual(seated, [0, 1, 3])
        north = [b for c, b in me.got if c == codes.SEAT_FILLED][2]
        self.assertEqual((struct.unpack_from("<i", north, 0)[0], text_at(north, 36), struct.unpack_from("<i", north, 12)[0]),
                         (3003, "北风", 5))
        # The score list names every chair with its level title; a welcome record.
        scores = next(b for c, b in me.got if c == codes.SCORE_LIST)
        self.assertEqual(struct.unpack_from("<i", scores, 0)[0], 4)
        self.assertEqual(struct.unpack_from("<i", scores, 4 + 2 * 52 + 16)[0], 1001)
        self.assertEqual(text_at(scores, 4 + 36), seats.level_of(0)[1])
        welcome = next(b for c, b in me.got if c == codes.SYSTEM_RECORD)
        self.assertEqual(struct.unpack_from("<i", welcome, 8)[0], 2)

    def test_the_others_hear_of_a_player_who_brings_his_entry_and_of_his_chat(self):
        first, second = FakeConnection(), FakeConnection()
        self.enter(first, Request(1, codes.ENTER_GAME, enter_body(1001, 2), True, []))
        self.enter(second, Request(1, codes.ENTER_GAME, enter_body(1002, 1, entry=player_entry(1002, "阿明", 1)), True, []))
        told = [b for c, b in first.got if c == codes.SEAT_FILLED and struct.unpack_from("<i", b, 0)[0] == 1002]
        self.assertEqual(len(told), 1)
        self.assertEqual((text_at(told[0], 36), struct.unpack_from("<i", told[0], 84)[0]), ("阿明", 1234))
        # The line typed by the second comes back to both as a record of kind 8.
        chat = bytearray(128)
        struct.pack_into("<4i", chat, 0, 1002, 3, 5, 1)
        chat[16:20] = b"mach"
        chat[48:54] = "你好".encode("gbk") + b"\0\0"
        first.got, second.got = [], []
        self.srv.handlers[codes.CHAT2](second, Request(2, codes.CHAT2, bytes(chat), False, []))
        for conn in (first, second):
            record_ = next(b for c, b in conn.got if c == codes.SYSTEM_RECORD)
            self.assertEqual(struct.unpack_from("<3i", record_, 0)[::2], (1002, 8))
            self.assertEqual(text_at(record_, 36), "你好\r\n")
        # A chat line goes to the others only, without the sender's machine id.
        self.srv.handlers[codes.CHAT](second, Request(3, codes.CHAT, bytes(chat), False, []))
        line = next(b for c, b in first.got if c == codes.CHAT_LINE)
        self.assertEqual((line[16:48], text_at(line, 48)), (bytes(32), "你好"))
        self.assertNotIn(codes.CHAT_LINE, second.codes())

    def test_an_onlooker_who_goes_is_announced_and_a_player_who_goes_empties_his_seat(self):
        me, looker, other = FakeConnection(), FakeConnection(), FakeConnection()
        self.enter(me, Request(1, codes.ENTER_GAME, enter_body(1001, 2), True, []))
        self.enter(other, Request(1, codes.ENTER_GAME, enter_body(1002, 1, entry=player_entry(1002, "阿明", 1)), True, []))
        self.enter(looker, Request(1, codes.ENTER_GAME, enter_body(4001, 2, onlooker=1), True, []))
        me.got = []
        for hook in self.srv.close_hooks:
            hook(looker)
            hook(other)
        self.assertEqual([(c, struct.unpack_from("<i", b, 0)[0]) for c, b in me.got],
                         [(codes.LOOKER_LEFT, 4001), (codes.SEAT_EMPTIED, 1002)])
        self.assertEqual(struct.unpack_from("<i", me.got[1][1], 4)[0], 1)


def hand_stream(outbox, conn, hands=3):
    """Plays `hands` short hands into the outbox, with notices of every kind
    made at every step; returns the codes of the notices made."""
    made = []
    seat = (codes.SEAT_FILLED, b"s"), (codes.SEAT_EMPTIED, b"e"), (codes.STARTED, b"r")
    chat = (codes.CHAT_LINE, b"c"), (codes.SYSTEM_RECORD, b"y")
    for _ in range(hands):
        outbox.notices(conn, list(seat))
        made += [c for c, _ in seat]
        outbox.send(conn, [(codes.NEW_HAND, b""), (codes.DEALT, b"")])
        for _ in range(5):
            outbox.notices(conn, list(seat + chat))
            made += [c for c, _ in seat + chat]
            outbox.send(conn, [(codes.DISCARDED, b""), (codes.COUNTDOWN_END, b"")])
        outbox.send(conn, [(codes.HAND_RESULT, b"")])
    return made


class Shuffle(unittest.TestCase):
    def setUp(self):
        # Short waits, so that the held notices are all out soon.
        saved = notices.LATE_SECONDS, notices.BACKSTOP_SECONDS
        notices.LATE_SECONDS, notices.BACKSTOP_SECONDS = 0.2, 0.3
        self.addCleanup(lambda: setattr(notices, "LATE_SECONDS", saved[0]))
        self.addCleanup(lambda: setattr(notices, "BACKSTOP_SECONDS", saved[1]))

    def test_notices_move_but_seats_change_only_between_hands_and_nothing_is_lost(self):
        for seed in (1, 2, 3, 4, 5):
            conn = FakeConnection()
            outbox = notices.Outbox(seed)
            made = hand_stream(outbox, conn)
            for _ in range(40):
                time.sleep(0.1)
                outbox.flush(conn)
                if len(conn.got) == len(made) + 3 * 13:
                    break
            got = conn.codes()
            hand = [c for c in got if c in codes.HAND_CODES]
            self.assertEqual(hand, ([codes.NEW_HAND, codes.DEALT] + [codes.DISCARDED, codes.COUNTDOWN_END] * 5 +
                                    [codes.HAND_RESULT]) * 3)
            self.assertEqual(sorted(c for c in got if c not in codes.HAND_CODES), sorted(made), "seed %d" % seed)
            inside = False
            for c in got:
                inside = True if c == codes.NEW_HAND else False if c == codes.HAND_RESULT else inside
                self.assertFalse(inside and c in notices.BETWEEN_HANDS, "seed %d: %s inside a hand" % (seed, got))
            # Something went late or in among the hand's messages, and bursts came in one write.
            self.assertNotEqual([c for c in got if c not in codes.HAND_CODES], made)
            self.assertLess(len(conn.writes), len(got))

    def test_without_shuffle_every_notice_goes_when_it_is_made(self):
        conn = FakeConnection()
        made = hand_stream(notices.Outbox(), conn, hands=1)
        self.assertEqual(len(conn.got), len(made) + 13)


class Robots(unittest.TestCase):
    def test_a_robot_leaves_between_hands_and_another_sits_down(self):
        table = mahjong.Table(4, seats.Seats(4, {0: 1001}, churn=1.0, seed=3))
        lines = []

        class Leave:
            seats = {}
        game = mjplay.Game(1, 4, table, lines.append, leave_table=Leave)
        conn = FakeConnection()
        table.identities[conn] = (1001, 3, 5, 0)
        table.seats.entered(0, 1001, 5)
        game.hand = mjhand.Hand(1, robots=(1, 2, 3), seats=game.seat_users())
        game.hand.winner, game.hand.phase = -1, "end"
        notes = game.hand_over(game.hand)
        kinds = [n.code for n in notes]
        self.assertEqual(kinds[:3], [codes.SCORE_LIST, codes.SEAT_EMPTIED, codes.SEAT_FILLED])
        self.assertEqual(kinds[3:], [codes.STARTED] * 3)
        old, chair = struct.unpack_from("<2i", notes[1].body, 0)
        new = struct.unpack_from("<i", notes[2].body, 0)[0]
        self.assertEqual((old, struct.unpack_from("<i", notes[2].body, 16)[0]), (seats.ROBOT_USER + chair, chair))
        self.assertEqual(new, seats.NEW_ROBOT_USER)
        self.assertEqual((Leave.seats[chair], game.seat_users()[chair]), (new, new))
        self.assertIn("PLAY churn %d %d %d" % (chair, old, new), lines)
        self.assertEqual(table.seats.uid(0), 1001, "a person's chair is never churned")


class Recording(unittest.TestCase):
    def test_the_recorded_player_s_traffic_and_views_are_written_in_order(self):
        path = os.path.join(tempfile.mkdtemp(), "hand.txt")
        identities, mine, other = {}, FakeConnection(), FakeConnection()
        identities[mine] = (1001, 3, 5, 2)
        identities[other] = (1002, 3, 5, 1)
        rec = record.Recorder(2, path, identities, __import__("threading").Lock())
        req = Request(4, codes.DRAW, b"\x01\x02", True, [])
        rec.observe(mine, "request", codes.DRAW, req.body, req)
        rec.observe(other, "request", codes.DRAW, req.body, req)
        rec.observe(mine, "reply", codes.DONE, b"\xff", req)
        rec.observe(mine, "push", codes.DRAWN, b"\x07", None)
        rec.view(1, 'SEEN 1 3 {"x":1}')
        rec.view(2, 'SEEN 2 3 {"y":2}')
        rec.file.close()
        with open(path) as f:
            lines = [line.split(" ", 1)[1].rstrip("\n") for line in f]
        self.assertEqual(lines, ["Q 229000 1 0102", "R 229000 10 ff", "N 229160 07", 'SEEN 3 {"y":2}'])


if __name__ == "__main__":
    unittest.main()
