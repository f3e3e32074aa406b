"""The table resync (201140) after a network fault: a client whose waited
request timed out while its connection stood asks up to three times, 3 s
apart, for the whole table again. --resync says what the server does:
"answer" (10 and the game data), "never" (no answer: the client gives up and
closes), or "after:N" (no answer to the first N-1 asks, then the game data).
--resync-at OFFSET:HEX (repeated) lays bytes over the answer's game data:
the table as it stands when the client asks again.

Lines it prints:
  RESYNC <n> answered | RESYNC <n> ignored
Standard input (through the server's command loop) takes:
  resync answer | resync never | resync after:N
"""

import threading

from . import say

RESYNC = 201140


class Resync:
    def __init__(self, mode, game_data, out=None, table=()):
        self.mode = mode
        self.game_data = game_data  # () -> the bytes to send
        self.table = list(table)  # (offset, bytes) laid over the game data
        self.out = out or (lambda line: None)
        self.asks = 0
        self.lock = threading.Lock()

    def set_mode(self, mode):
        with self.lock:
            self.mode = mode
            self.asks = 0

    def on_ask(self):
        """The game data to answer with, or None for no answer."""
        with self.lock:
            self.asks += 1
            n, mode = self.asks, self.mode
        answer = mode == "answer" or (mode.startswith("after:") and n >= int(mode.split(":")[1]))
        self.out("RESYNC %d %s" % (n, "answered" if answer else "ignored"))
        return self.answer() if answer else None

    def answer(self):
        data = bytearray(self.game_data())
        for offset, piece in self.table:
            end = offset + len(piece)
            if end > len(data):
                data.extend(b"\0" * (end - len(data)))
            data[offset:end] = piece
        return bytes(data)


def parse_table_piece(text):
    """OFFSET:HEX of --resync-at."""
    offset, _, hexdata = text.partition(":")
    return int(offset), bytes.fromhex(hexdata)


def register(srv, opts, game_data, out=None):
    """Replaces the framework's resync answer; `game_data()` gives the table."""
    out = out or say
    table = [parse_table_piece(t) for t in getattr(opts, "resync_at", None) or []]
    resync = Resync(getattr(opts, "resync", "answer"), game_data, out, table)

    @srv.handler(RESYNC)
    def on_resync(conn, req):
        data = resync.on_ask()
        if data is not None and req.need_reply:
            conn.reply(req, 10, data)

    return resync


def add_options(p):
    p.add_argument("--resync", default="answer",
                   help="the answer to a table resync: answer, never or after:N")
    p.add_argument("--resync-at", action="append", metavar="OFFSET:HEX",
                   help="bytes laid over the resync answer's game data at OFFSET (repeatable)")
