"""Leave requests between players (codes.EXIT_REQUEST) and their answers
(codes.EXIT_ANSWER).

A player asks the others for leave at most twice in a game; the server
counts the requests of each chair itself (a client can lie about how many it
has made), refuses a third one, and writes the counts into the game data it
sends (the last 16 bytes, one int per chair at 5080). A request goes to the
other entered players as a notification of the same code; the robots in the chairs
nobody entered answer it as --robot-leave says. An answer goes to the
requester as a notification of the same code. Once every other player has agreed to a
request, the requester's game is over: the game-running query answers him
that no game runs, so he may leave.

Lines it prints:
  LEAVE <uid> <chair> <count> <reason hex>   a request passed on
  LEAVEREFUSED <uid> <chair> limit            a request past the limit
  LEAVEANSWER <uid> <requester> <agree>       an answer passed on
  LEAVEGRANTED <uid>                          every other player agreed
Standard input (through the server's command loop) takes:
  robot-leave <chair> <reason>                the robot in that chair asks
"""

import struct
import threading

from . import say
from .codes import ENTER_GAME, EXIT_ANSWER, EXIT_REQUEST
from .seats import ROBOT_USER

MAX_REQUESTS = 2
COUNTS_AT = 5080
REASON_SIZE = 64


def reason_field(text):
    data = text.encode("gbk")[:REASON_SIZE - 1]
    return data + b"\0" * (REASON_SIZE - len(data))


class LeaveTable:
    """The leave requests of one game. `seats` maps chair -> user id; a
    chair whose user has no connection here is a robot."""

    def __init__(self, seats, robot_answer="agree", out=None):
        self.seats = dict(seats)
        self.robot_answer = robot_answer
        self.out = out or (lambda line: None)
        self.lock = threading.Lock()
        self.counts = {}        # chair -> requests made
        self.connections = {}   # chair -> connection
        self.agreed = {}        # requester's chair -> chairs that agreed
        self.released = set()   # chairs whose game is over

    def entered(self, conn, uid, chair):
        with self.lock:
            self.connections[chair] = conn
            self.seats[chair] = uid

    def left(self, conn):
        with self.lock:
            for chair in [c for c, k in self.connections.items() if k is conn]:
                del self.connections[chair]

    def chair_of(self, uid):
        for chair, seated in self.seats.items():
            if seated == uid:
                return chair
        return -1

    def patch_game_data(self, data):
        """The game data with the request counts in its last 16 bytes."""
        if len(data) < COUNTS_AT + 16:
            return data
        with self.lock:
            counts = [self.counts.get(c, 0) for c in range(4)]
        return data[:COUNTS_AT] + struct.pack("<4i", *counts) + data[COUNTS_AT + 16:]

    def request(self, uid, chair, reason):
        """A request from the player in `chair`; passes it on unless it is
        past the limit. Returns True when it was passed on."""
        with self.lock:
            made = self.counts.get(chair, 0)
            if made >= MAX_REQUESTS:
                refused = True
            else:
                refused = False
                self.counts[chair] = made + 1
            others = [(c, k) for c, k in self.connections.items() if c != chair]
            robots = [c for c in self.seats if c != chair and c not in self.connections]
            requester = self.connections.get(chair)
        if refused:
            self.out("LEAVEREFUSED %d %d limit" % (uid, chair))
            return False
        self.out("LEAVE %d %d %d %s" % (uid, chair, made + 1, reason.hex()))
        body = struct.pack("<i", uid) + b"\0" * 12 + reason
        for _, conn in others:
            conn.push(EXIT_REQUEST, body)
        if self.robot_answer in ("agree", "refuse") and requester is not None:
            for robot in sorted(robots):
                requester.push(EXIT_ANSWER, struct.pack("<i", self.seats[robot]) + b"\0" * 12 +
                               struct.pack("<ii", uid, 1 if self.robot_answer == "agree" else 0))
                if self.robot_answer == "agree":
                    self.record_agree(chair, robot)
        return True

    def record_agree(self, chair, by_chair):
        """`by_chair` agreed to `chair`'s request; releases him once all did."""
        with self.lock:
            agreed = self.agreed.setdefault(chair, set())
            agreed.add(by_chair)
            done = chair not in self.released and all(c in agreed for c in self.seats if c != chair)
            if done:
                self.released.add(chair)
            uid = self.seats.get(chair, 0)
        if done:
            self.out("LEAVEGRANTED %d" % uid)

    def is_released(self, conn):
        """True when the game of the player on that connection is over."""
        with self.lock:
            return any(k is conn and c in self.released for c, k in self.connections.items())

    def answer(self, uid, requester_uid, agree):
        """An answer to `requester_uid`'s request; goes to him when he is here."""
        self.out("LEAVEANSWER %d %d %d" % (uid, requester_uid, agree))
        with self.lock:
            conn = self.connections.get(self.chair_of(requester_uid))
        if agree:
            self.record_agree(self.chair_of(requester_uid), self.chair_of(uid))
        if conn is not None:
            conn.push(EXIT_ANSWER, struct.pack("<i", uid) + b"\0" * 12 + struct.pack("<ii", requester_uid, agree))

    def robot_request(self, chair, text):
        """The robot in `chair` asks the entered players for leave."""
        with self.lock:
            uid = self.seats.get(chair, 0)
        return self.request(uid, chair, reason_field(text))


def parse_head(body):
    """(user id, room, table, chair) of a request head, or None."""
    if len(body) < 16:
        return None
    return struct.unpack_from("<4i", body, 0)


def register(srv, opts, out=None):
    """Adds the leave handlers; returns the table (for the command loop)."""
    out = out or say
    seats = {c: ROBOT_USER + c for c in range(getattr(opts, "players", 4))}
    for chair, uid in enumerate(s for s in getattr(opts, "seats", "").split(",")):
        if uid:
            seats[chair] = int(uid)
    table = LeaveTable(seats, getattr(opts, "robot_leave", "agree"), out)
    srv.game_data_patches = getattr(srv, "game_data_patches", []) + [table.patch_game_data]

    entered = srv.handlers.get(ENTER_GAME)

    @srv.handler(ENTER_GAME)
    def enter(conn, req):
        head = parse_head(req.body)
        if head is not None and len(req.body) >= 24:
            uid, = struct.unpack_from("<i", req.body, 0)
            chair, = struct.unpack_from("<i", req.body, 20)
            table.entered(conn, uid, chair)
        if entered:
            entered(conn, req)

    @srv.handler(EXIT_REQUEST)
    def exit_request(conn, req):
        head = parse_head(req.body)
        if head is None or len(req.body) < 16 + REASON_SIZE:
            out("LEAVEBAD %d %d" % (EXIT_REQUEST, len(req.body)))
            return
        uid, _, _, chair = head
        table.request(uid, chair, bytes(req.body[16:16 + REASON_SIZE]))

    @srv.handler(EXIT_ANSWER)
    def exit_answer(conn, req):
        head = parse_head(req.body)
        if head is None or len(req.body) < 24:
            out("LEAVEBAD %d %d" % (EXIT_ANSWER, len(req.body)))
            return
        requester, agree = struct.unpack_from("<ii", req.body, 16)
        table.answer(head[0], requester, 1 if agree else 0)

    return table


def add_options(p):
    p.add_argument("--robot-leave", default="agree", choices=("agree", "refuse", "none"),
                   help="how the robots answer a player's leave request")
