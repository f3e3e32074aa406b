"""The test game server: an independent implementation of the client's wire
format (greeting, frames, CRC-32, pieces, zlib and AES stages) that accepts
clients on loopback, answers their requests, pushes messages and can inject
faults. It shares no code with the client."""

import sys
import threading

_say_lock = threading.Lock()


def say(line):
    """Prints one line of the server's record; lines printed from several
    threads never run into each other."""
    with _say_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()
