"""The table resync (codes.RESYNC) after a network fault: a client whose waited
request timed out while its connection stood asks up to three times, 3 s
apart, for the whole table again. --resync says what the server does:
"answer" (10 and the game data), "never" (no answer: the client gives up and
closes), or "after:N" (no answer to the first N-1 asks, then the game data).
--resync-at OFFSET:HEX (repeated) lays bytes over the answer's game data.
While a hand is played (--play) the answer carries that hand's table as the
asking player sees it (mjresync), and the server prints it as VIEW lines.

--drop CODE[:N] (repeated) makes the fault: the N-th request of that code
(the first by default) is neither played nor answered, so the client's wait
for it runs out with the connection still standing.

Lines it prints:
  RESYNC <n> answered | RESYNC <n> ignored
  DROP <code>
Standard input (through the server's command loop) takes:
  resync answer | resync never | resync after:N
  drop <code>          the next request of that code is dropped
"""

import threading

from . import say
from .codes import RESYNC


class Resync:
    def __init__(self, mode, game_data, out=None, table=(), drops=(), live=None):
        self.mode = mode
        self.game_data = game_data  # () -> the bytes to send
        self.table = list(table)  # (offset, bytes) laid over the game data
        self.live = live  # conn -> [(offset, bytes)] of the hand in progress, or None
        self.out = out or (lambda line: None)
        self.asks = 0
        self.lock = threading.Lock()
        self.drops = {}  # code -> the ordinals of its requests to drop
        self.seen = {}  # code -> requests of it so far
        for code, n in drops:
            self.drops.setdefault(code, set()).add(n)

    def set_mode(self, mode):
        with self.lock:
            self.mode = mode
            self.asks = 0

    def drop_next(self, code):
        with self.lock:
            self.drops.setdefault(code, set()).add(self.seen.get(code, 0) + 1)

    def should_drop(self, code):
        """Counts a request of `code`; True when it is one to drop."""
        with self.lock:
            n = self.seen[code] = self.seen.get(code, 0) + 1
            drop = n in self.drops.get(code, ())
        if drop:
            self.out("DROP %d" % code)
        return drop

    def on_ask(self, conn=None):
        """The game data to answer with, or None for no answer."""
        with self.lock:
            self.asks += 1
            n, mode = self.asks, self.mode
        answer = mode == "answer" or (mode.startswith("after:") and n >= int(mode.split(":")[1]))
        self.out("RESYNC %d %s" % (n, "answered" if answer else "ignored"))
        return self.answer(conn) if answer else None

    def answer(self, conn=None):
        data = bytearray(self.game_data())
        live = self.live(conn) if self.live else None
        for offset, piece in (live or []) + self.table:
            end = offset + len(piece)
            if end > len(data):
                data.extend(b"\0" * (end - len(data)))
            data[offset:end] = piece
        return bytes(data)


def parse_table_piece(text):
    """OFFSET:HEX of --resync-at."""
    offset, _, hexdata = text.partition(":")
    return int(offset), bytes.fromhex(hexdata)


def parse_drop(text):
    """CODE[:N] of --drop."""
    code, _, n = text.partition(":")
    return int(code), int(n) if n else 1


def register(srv, opts, game_data, out=None):
    """Replaces the framework's resync answer; `game_data()` gives the table.
    A module that plays hands sets the returned object's `live`."""
    out = out or say
    table = [parse_table_piece(t) for t in getattr(opts, "resync_at", None) or []]
    drops = [parse_drop(t) for t in getattr(opts, "drop", None) or []]
    resync = Resync(getattr(opts, "resync", "answer"), game_data, out, table, drops)

    @srv.handler(RESYNC)
    def on_resync(conn, req):
        data = resync.on_ask(conn)
        if data is not None and req.need_reply:
            conn.reply(req, 10, data)

    return resync


def add_options(p):
    p.add_argument("--resync", default="answer",
                   help="the answer to a table resync: answer, never or after:N")
    p.add_argument("--resync-at", action="append", metavar="OFFSET:HEX",
                   help="bytes laid over the resync answer's game data at OFFSET (repeatable)")
    p.add_argument("--drop", action="append", metavar="CODE[:N]",
                   help="the N-th request of CODE is neither played nor answered (repeatable)")
