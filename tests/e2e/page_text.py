#!/usr/bin/python3
"""Reads the text of the pages that a running client's browser shows.

The client is started with QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:<port>;
its browser then answers the DevTools protocol on that loopback port. For
every page it prints one JSON line {"url": ..., "text": ...}, the text as
the page's body reads (UTF-8). Exits 1 with a line on standard error when
the browser cannot be read. Every step is bounded by a few seconds.

    page_text.py <port>
"""
import base64
import json
import os
import socket
import struct
import sys
import urllib.request

TIMEOUT = 5


def recv_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise OSError("the browser closed the connection")
        data += chunk
    return data


def ws_connect(url):
    """A WebSocket connection to a ws://host:port/path address."""
    if not url.startswith("ws://"):
        raise OSError("not a ws:// address: " + url)
    hostport, path = url[len("ws://"):].split("/", 1)
    host, port = hostport.rsplit(":", 1)
    sock = socket.create_connection((host, int(port)), timeout=TIMEOUT)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key)).encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += recv_exact(sock, 1)
        if len(head) > 65536:
            raise OSError("no end of the handshake")
    status = head.split(b"\r\n", 1)[0]
    if b" 101 " not in status:
        raise OSError("handshake refused: " + status.decode(errors="replace"))
    return sock


def ws_send_text(sock, text):
    data = text.encode()
    mask = os.urandom(4)
    if len(data) < 126:
        head = bytes([0x81, 0x80 | len(data)])
    else:
        head = bytes([0x81, 0x80 | 126]) + struct.pack(">H", len(data))
    sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))


def ws_recv(sock):
    """One frame: its opcode and payload (the browser sends them unmasked)."""
    first, second = recv_exact(sock, 2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack(">H", recv_exact(sock, 2))[0]
    elif length == 127:
        length = struct.unpack(">Q", recv_exact(sock, 8))[0]
    return first & 0x0F, recv_exact(sock, length)


def page_text(debugger_url):
    sock = ws_connect(debugger_url)
    try:
        ws_send_text(sock, json.dumps({"id": 1, "method": "Runtime.evaluate", "params": {
            "expression": "document.body ? document.body.innerText : ''", "returnByValue": True}}))
        for _ in range(1000):
            opcode, payload = ws_recv(sock)
            if opcode != 1:
                continue
            message = json.loads(payload)
            if message.get("id") == 1:
                return message.get("result", {}).get("result", {}).get("value", "")
        raise OSError("no answer to the evaluation")
    finally:
        sock.close()


def main():
    port = int(sys.argv[1])
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=TIMEOUT) as reply:
            targets = json.load(reply)
        for target in targets:
            if target.get("type") == "page" and "webSocketDebuggerUrl" in target:
                text = page_text(target["webSocketDebuggerUrl"])
                print(json.dumps({"url": target.get("url", ""), "text": text}, ensure_ascii=False), flush=True)
    except (OSError, ValueError) as error:
        print("page_text.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
