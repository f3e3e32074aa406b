"""A record of one player's side of the table, to replay without a server:
--record CHAIR:FILE writes, for the connection that entered that chair,
every request it sends, every reply and notification it gets, with the
milliseconds since the record began, and the server's view of the table as
that player may see it after every batch of the hand's notifications
(mjplay's SEEN line). One line each, in the order they passed:

  <ms> Q <code> <need-reply 0/1> <body hex>     a request of the player
  <ms> R <code> <reply code> <body hex>         the reply to it
  <ms> N <code> <body hex>                      a notification to him
  <ms> SEEN <n> <json>                          the table after n of the hand's
                                                notifications (codes.HAND_CODES)

The file is written as the hand goes and flushed line by line.
"""

import threading
import time


class Recorder:
    def __init__(self, chair, path, identities, lock):
        self.chair = chair
        self.file = open(path, "w", encoding="utf-8")
        self.identities = identities  # connection -> (uid, room, table, chair)
        self.identities_lock = lock
        self.lock = threading.Lock()
        self.start = time.monotonic()

    def recorded(self, conn):
        with self.identities_lock:
            ident = self.identities.get(conn)
        return ident is not None and ident[3] == self.chair

    def write(self, text):
        with self.lock:
            ms = int((time.monotonic() - self.start) * 1000)
            self.file.write("%d %s\n" % (ms, text))
            self.file.flush()

    def observe(self, conn, kind, code, body, request):
        if not self.recorded(conn):
            return
        if kind == "request":
            self.write("Q %d %d %s" % (code, 1 if request.need_reply else 0, bytes(body).hex()))
        elif kind == "reply":
            self.write("R %d %d %s" % (request.code, code, bytes(body).hex()))
        else:
            self.write("N %d %s" % (code, bytes(body).hex()))

    def view(self, chair, line):
        """mjplay's SEEN line for a chair."""
        if chair == self.chair:
            _seen, _chair, n, view = line.split(" ", 3)
            self.write("SEEN %s %s" % (n, view))


def from_options(srv, opts, out):
    """The recorder --record asks for (None without it), observing the server."""
    spec = getattr(opts, "record", None)
    if not spec:
        return None
    chair, _, path = spec.partition(":")
    table = srv.mahjong_table
    recorder = Recorder(int(chair), path, table.identities, table.lock)
    srv.observers.append(recorder.observe)
    return recorder


def add_options(p):
    p.add_argument("--record", default="", metavar="CHAIR:FILE",
                   help="with --play: write what the player in CHAIR sends and gets, with the times (record.py)")
