"""The test server's leave requests and table resync: the two-request limit
is the server's own, requests and answers reach the right players, robots
answer, the counts travel in the game data, and the resync answers as told."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "testserver"))

from varnel_testserver import fault, leave  # noqa: E402


class FakeConnection:
    def __init__(self):
        self.pushed = []

    def push(self, code, body=b""):
        self.pushed.append((code, body))


class Leave(unittest.TestCase):
    def setUp(self):
        self.lines = []
        self.table = leave.LeaveTable({0: 3000, 1: 1001, 2: 1002, 3: 3003}, "agree", self.lines.append)
        self.me, self.other = FakeConnection(), FakeConnection()
        self.table.entered(self.me, 1001, 1)
        self.table.entered(self.other, 1002, 2)

    def test_two_requests_a_game_whatever_the_client_says(self):
        reason = leave.reason_field("有事")
        self.assertTrue(self.table.request(1001, 1, reason))
        self.assertTrue(self.table.request(1001, 1, reason))
        self.assertFalse(self.table.request(1001, 1, reason))
        self.assertEqual(self.lines[-1], "LEAVEREFUSED 1001 1 limit")
        self.assertEqual(len(self.other.pushed), 2, "the refused one is not passed on")
        # Another chair has its own two.
        self.assertTrue(self.table.request(1002, 2, reason))

    def test_request_reaches_the_others_and_robots_answer(self):
        self.table.request(1001, 1, leave.reason_field("走了"))
        code, body = self.other.pushed[0]
        self.assertEqual(code, leave.EXIT_REQUEST)
        self.assertEqual(struct.unpack_from("<i", body, 0)[0], 1001)
        self.assertEqual(body[16:16 + 64].rstrip(b"\0").decode("gbk"), "走了")
        answers = [struct.unpack_from("<i12xii", b) for c, b in self.me.pushed if c == leave.EXIT_ANSWER]
        self.assertEqual(sorted(a[0] for a in answers), [3000, 3003])
        self.assertTrue(all(a[1:] == (1001, 1) for a in answers))
        self.assertFalse([p for p in self.me.pushed if p[0] == leave.EXIT_REQUEST], "not back to the requester")

    def test_the_requester_is_released_once_everybody_agreed(self):
        self.table.request(1001, 1, leave.reason_field("走了"))  # the robots agree
        self.assertFalse(self.table.is_released(self.me))
        self.table.answer(1002, 1001, 0)
        self.assertFalse(self.table.is_released(self.me))
        self.table.answer(1002, 1001, 1)
        self.assertTrue(self.table.is_released(self.me))
        self.assertFalse(self.table.is_released(self.other))
        self.assertEqual(self.lines.count("LEAVEGRANTED 1001"), 1)

    def test_answer_goes_to_the_requester(self):
        self.table.answer(1002, 1001, 0)
        self.assertEqual(self.me.pushed, [(leave.EXIT_ANSWER, struct.pack("<i12xii", 1002, 1001, 0))])
        self.table.answer(1002, 9999, 1)  # nobody here by that id: nothing to send
        self.assertEqual(len(self.me.pushed), 1)

    def test_robot_asks_and_counts_land_in_the_game_data(self):
        self.assertTrue(self.table.robot_request(3, "robot"))
        self.assertEqual([c for c, _ in self.me.pushed], [leave.EXIT_REQUEST])
        self.table.request(1001, 1, leave.reason_field(""))
        data = self.table.patch_game_data(bytes(range(256)) * 20)
        self.assertEqual(struct.unpack_from("<4i", data, leave.COUNTS_AT), (0, 1, 0, 1))
        self.assertEqual(len(data), 5120)
        self.assertEqual(self.table.patch_game_data(b"short"), b"short")

    def test_reason_field_is_sixty_four_bytes_with_its_zero(self):
        field = leave.reason_field("长" * 40)
        self.assertEqual(len(field), 64)
        self.assertEqual(field[-1], 0)


class Resync(unittest.TestCase):
    def test_modes(self):
        lines = []
        r = fault.Resync("after:3", lambda: b"table", lines.append)
        self.assertEqual([r.on_ask() for _ in range(4)], [None, None, b"table", b"table"])
        r.set_mode("never")
        self.assertEqual([r.on_ask() for _ in range(3)], [None, None, None])
        r.set_mode("answer")
        self.assertEqual(r.on_ask(), b"table")
        self.assertEqual(lines[:3], ["RESYNC 1 ignored", "RESYNC 2 ignored", "RESYNC 3 answered"])


if __name__ == "__main__":
    unittest.main()
