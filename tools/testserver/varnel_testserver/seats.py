"""Who sits at the table and with what standing: one account per chair
(user id, name, silver, score, level), people and robots alike, and the
framework's notices made from them: a seat filled (the 136-byte player
entry), a seat emptied, and the score list with each player's level.

A chair's account comes from --seats and --names, else from the player
entry that the enter-game request carries, else from the defaults below
(a robot is named after its chair's wind). A person whose name the server
does not know gets no seat notice, so that his own record keeps the name
the lobby gave it; his figures still travel in the score list.

Robots come and go between hands when --churn is given: with the seeded
chance of --churn, after a hand, the robot of one robot chair leaves and a
new robot (a fresh user id and name) sits down.
"""

import random
import struct
import threading

ROBOT_USER = 3000           # the first robots' user id is this plus the chair
NEW_ROBOT_USER = 3100       # robots that sit down later count up from here
ENTRY_SIZE = 136
SCORE_ENTRY_SIZE = 52
START_SILVER = 20000
ROBOT_NAMES = ("东家", "南家", "西家", "北家")
NEW_ROBOT_NAMES = ("小王", "老李", "阿强", "大刘", "小芳", "老周", "阿梅", "小陈")
# The level ladder, by score: (least score, title); level n is the n-th.
LEVELS = ((-10 ** 9, "新手"), (0, "入门"), (200, "熟手"), (1000, "高手"), (5000, "大师"), (20000, "宗师"))


def gbk(text, size):
    data = text.encode("gbk")[:size - 1]
    return data + b"\0" * (size - len(data))


def level_of(score):
    """(level index, title) of a score."""
    index = max(i for i, (least, _) in enumerate(LEVELS) if score >= least)
    return index, LEVELS[index][1]


class Account:
    def __init__(self, uid, name="", silver=START_SILVER, score=0, robot=False, avatar=0, voice=0):
        self.uid = uid
        self.name = name
        self.silver = silver
        self.score = score
        self.robot = robot
        self.avatar = avatar
        self.voice = voice

    @property
    def level(self):
        return level_of(self.score)


def parse_entry(body):
    """An Account from a 136-byte player entry (as a client sends its own)."""
    uid, = struct.unpack_from("<i", body, 0)
    voice, avatar = struct.unpack_from("<2i", body, 20)
    name = body[36:68].split(b"\0")[0].decode("gbk", "replace")
    silver, _level, score = struct.unpack_from("<3i", body, 84)
    return Account(uid, name, silver, score, avatar=avatar, voice=voice)


class Seats:
    """The accounts by chair; thread-safe."""

    def __init__(self, players=4, uids=None, names=None, churn=0.0, seed=0):
        self.players = players
        self.lock = threading.Lock()
        self.table = 0
        self.churn = churn
        self.rng = random.Random(seed)
        self.next_robot = 0
        uids = uids or {}
        self.names = dict(names or {})  # chair -> the name --names gives
        self.accounts = {}
        self.people = set()  # chairs a person entered
        for c in range(players):
            name = self.names.get(c, ROBOT_NAMES[c % 4])
            self.accounts[c] = Account(uid=uids.get(c, ROBOT_USER + c), name=name, robot=True, avatar=1 + c % 4)

    def uid(self, chair):
        with self.lock:
            account = self.accounts.get(chair)
            return account.uid if account else 0

    def uids(self):
        with self.lock:
            return {c: a.uid for c, a in self.accounts.items()}

    def chair_of(self, uid):
        with self.lock:
            return next((c for c, a in self.accounts.items() if a.uid == uid), -1)

    def name(self, chair):
        with self.lock:
            account = self.accounts.get(chair)
            return account.name if account else ""

    def entered(self, chair, uid, table, entry=None):
        """A person entered the chair (with his own player entry, when his
        request carried one)."""
        with self.lock:
            self.table = table
            self.people.add(chair)
            account = entry if entry is not None and entry.uid == uid else Account(uid, avatar=1)
            account.name = self.names.get(chair, account.name)
            self.accounts[chair] = account

    def left(self, chair):
        with self.lock:
            self.people.discard(chair)

    def entry(self, chair):
        """The 136-byte player entry of the chair, or None when the server
        does not know the name of the one sitting there."""
        with self.lock:
            account = self.accounts.get(chair)
            if account is None:
                return None
            name = account.name
            if not name:
                return None
            b = bytearray(ENTRY_SIZE)
            struct.pack_into("<5i", b, 0, account.uid, 0, 0, self.table, chair)
            struct.pack_into("<2i", b, 20, account.voice, account.avatar)
            b[36:68] = gbk(name, 32)
            struct.pack_into("<3i", b, 84, account.silver, account.level[0], account.score)
            return bytes(b)

    def emptied(self, chair, uid):
        """The notice body of a seat emptied: user +0, chair +4, table +28."""
        b = bytearray(32)
        struct.pack_into("<2i", b, 0, uid, chair)
        struct.pack_into("<i", b, 28, self.table)
        return bytes(b)

    def settle(self, changes):
        """Pays a hand: chair -> (points, silver) added to the accounts."""
        with self.lock:
            for c, (points, silver) in changes.items():
                if c in self.accounts:
                    self.accounts[c].score += points
                    self.accounts[c].silver += silver

    def standing(self, chair):
        """(score, silver, level index, level title) of the chair."""
        with self.lock:
            a = self.accounts.get(chair)
            if a is None:
                return 0, 0, 0, ""
            return (a.score, a.silver) + a.level

    def score_list(self):
        """The score list of every seated player: a count, then per player
        his user id (+16), score (+24), silver (+28), level (+32) and level
        title (+36)."""
        with self.lock:
            accounts = [self.accounts[c] for c in sorted(self.accounts)]
            body = struct.pack("<i", len(accounts))
            for a in accounts:
                entry = bytearray(SCORE_ENTRY_SIZE)
                level, title = a.level
                struct.pack_into("<4i", entry, 16, a.uid, 0, a.score, a.silver)
                struct.pack_into("<i", entry, 32, level)
                entry[36:52] = gbk(title, 16)
                body += bytes(entry)
            return body

    def churn_robots(self):
        """Between hands: maybe a robot leaves and another sits down in its
        chair. Returns (chair, old uid, new uid) or None."""
        with self.lock:
            robots = [c for c in sorted(self.accounts) if c not in self.people]
            if not robots or self.churn <= 0 or self.rng.random() >= self.churn:
                return None
            chair = self.rng.choice(robots)
            old = self.accounts[chair].uid
            n = self.next_robot
            self.next_robot += 1
            new = Account(NEW_ROBOT_USER + n, NEW_ROBOT_NAMES[n % len(NEW_ROBOT_NAMES)],
                          silver=START_SILVER - 500 * (n % 7), score=150 * (n % 9), robot=True, avatar=1 + n % 4)
            self.accounts[chair] = new
            return chair, old, new.uid


def parse_list(text, convert=str):
    """chair -> value of a comma-separated list by chair; empty items skipped."""
    out = {}
    for chair, item in enumerate(text.split(",") if text else []):
        if item:
            out[chair] = convert(item)
    return out


def from_options(opts):
    return Seats(getattr(opts, "players", 4), parse_list(getattr(opts, "seats", ""), int),
                 parse_list(getattr(opts, "names", "")), getattr(opts, "churn", 0.0) or 0.0,
                 getattr(opts, "play", None) or 0)


def add_options(p):
    p.add_argument("--names", default="", help="names by chair, comma-separated (robots: their chair's wind)")
    p.add_argument("--churn", type=float, default=0.0, metavar="CHANCE",
                   help="after each hand, with this chance, a robot leaves and another sits down")
