"""Command line of the test game server."""

import argparse
import os
import sys
import threading
import time

from . import server, transport


def parse_key(text):
    key = bytes.fromhex(text)
    if len(key) not in (16, 24, 32):
        raise argparse.ArgumentTypeError("the key is 32, 48 or 64 hex digits")
    return key


def build_parser(prog="testserver", description="Test game server on loopback."):
    """The options every flavour of the server takes; callers may add their own."""
    p = argparse.ArgumentParser(prog=prog, description=description)
    p.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    p.add_argument("--key", type=parse_key, help="cipher key in hex (else $VARNEL_TEST_KEY)")
    p.add_argument("--lifetime", type=float, default=60.0, help="seconds before the server stops by itself")
    p.add_argument("--compress", action="store_true", help="compress everything it sends")
    p.add_argument("--clear", action="store_true", help="send cipher stages with flags 0")
    p.add_argument("--no-crc", action="store_true", help="send frames without a CRC")
    p.add_argument("--greet", action="store_true", help="send a greeting of its own (a fault)")
    p.add_argument("--verbose", action="store_true")
    return p


def run(parser, opts, setup=None):
    """Serves on loopback until the lifetime ends; `setup(srv)` adds handlers."""
    key = opts.key or (parse_key(os.environ["VARNEL_TEST_KEY"]) if os.environ.get("VARNEL_TEST_KEY") else None)
    if key is None:
        parser.error("no key: pass --key or set VARNEL_TEST_KEY")

    # Never outlive the test that started us.
    deadline = time.monotonic() + max(opts.lifetime, 0.1)
    threading.Timer(opts.lifetime + 2.0, lambda: os._exit(3)).start()

    log = (lambda text: print(text, file=sys.stderr, flush=True)) if opts.verbose else None
    srv = server.Server(key, opts, log=log)
    transport.register(srv)
    if setup is not None:
        setup(srv)
    print("PORT %d" % srv.port, flush=True)
    try:
        srv.serve_forever(deadline)
    except KeyboardInterrupt:
        pass
    os._exit(0)


def main(argv=None):
    parser = build_parser()
    run(parser, parser.parse_args(argv))
