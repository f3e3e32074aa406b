"""The bodies of the mahjong requests, decoded on their own from the
protocol's layouts (not from the client's encoder): every field is a
little-endian int32 unless it is a text, every request has a fixed length
(the discard 104 + 4 n), and every byte no field names must be zero.

decode(code, body) gives a list of (name, value) in offset order, or raises
BodyError. describe(fields) writes them as one line: ints in decimal, a head
as user,room,table,chair, texts and id lists as given.
"""

import struct

from . import codes

HEAD = ("head", 0, "head")


class BodyError(Exception):
    pass


def _meld(kind_name="kind"):
    return [HEAD, ("chair", 16, "i"), ("tile", 20, "i"), ("a", 24, "i"), ("b", 28, "i"), ("c", 32, "i"),
            (kind_name, 36, "i")]


# code -> (length, fields); the discard's length and tile list depend on n.
LAYOUTS = {
    codes.LOOK_ON_ASK: (32, [HEAD]),
    codes.LOOK_ON_ANSWER: (40, [HEAD, ("watcher", 16, "i"), ("allow", 20, "i")]),
    codes.DRAW: (96, [HEAD, ("behalf", 16, "i"), ("table", 20, "i"), ("sender", 24, "i"), ("uid", 28, "i")]),
    codes.PASS: (40, [HEAD, ("chair", 16, "i"), ("tile", 20, "i")]),
    codes.PENG_CLAIM: (64, _meld()),
    codes.GANG_CLAIM: (64, _meld()),
    codes.CHI_CLAIM: (64, _meld()),
    codes.PENG_EXEC: (64, _meld()),
    codes.CHI_EXEC: (64, _meld()),
    codes.GANG_EXEC: (64, _meld()),
    codes.CONCEALED_GANG_EXEC: (64, _meld()),
    codes.ADDED_GANG_EXEC: (64, _meld()),
    codes.FLOWER: (44, [HEAD, ("tile", 16, "i")]),
    codes.WIN: (48, [HEAD, ("chair", 16, "i"), ("tile", 20, "i"), ("kind", 24, "i"), ("extra", 28, "i")]),
    codes.BACK_AT_TABLE: (32, [HEAD, ("kind", 16, "i")]),
    codes.EXIT_REQUEST: (80, [HEAD, ("reason", 16, "text64")]),
    codes.EXIT_ANSWER: (40, [HEAD, ("requester", 16, "i"), ("agree", 20, "i")]),
}

DISCARD = codes.DISCARD
DISCARD_FIELDS = [HEAD, ("behalf", 16, "i"), ("table", 20, "i"), ("sender", 24, "i"), ("uid", 28, "i"),
                  ("machine", 32, "text32"), ("own", 80, "i"), ("n", 100, "i")]

CODES = sorted(list(LAYOUTS) + [DISCARD])


def _int(body, offset):
    return struct.unpack_from("<i", body, offset)[0]


def _text(body, offset, width):
    raw = body[offset:offset + width]
    end = raw.find(b"\0")
    if end < 0:
        raise BodyError("text at +%d has no terminating zero" % offset)
    if any(raw[end:]):
        raise BodyError("text at +%d is not zero-padded" % offset)
    return raw[:end]


def _read(body, fields, named):
    out = []
    for name, offset, kind in fields:
        if kind == "head":
            out.append((name, struct.unpack_from("<4i", body, offset)))
            named.update(range(offset, offset + 16))
        elif kind == "i":
            out.append((name, _int(body, offset)))
            named.update(range(offset, offset + 4))
        else:
            width = int(kind[4:])
            out.append((name, _text(body, offset, width)))
            named.update(range(offset, offset + width))
    return out


def decode(code, body):
    named = set()
    if code == DISCARD:
        if len(body) < 104:
            raise BodyError("discard of %d bytes" % len(body))
        n = _int(body, 100)
        if not 0 <= n <= 64 or len(body) != 104 + 4 * n:
            raise BodyError("discard of %d bytes with n=%d" % (len(body), n))
        fields = _read(body, DISCARD_FIELDS, named)
        tiles = [_int(body, 104 + 4 * i) for i in range(n)]
        named.update(range(104, 104 + 4 * n))
        fields.append(("tiles", tiles))
    elif code in LAYOUTS:
        length, layout = LAYOUTS[code]
        if len(body) != length:
            raise BodyError("%d bytes, not %d" % (len(body), length))
        fields = _read(body, layout, named)
    else:
        raise BodyError("not a mahjong request")
    stray = [i for i in range(len(body)) if i not in named and body[i]]
    if stray:
        raise BodyError("nonzero bytes at %s" % ",".join("+%d" % i for i in stray[:8]))
    return fields


def describe(fields):
    parts = []
    for name, value in fields:
        if isinstance(value, (tuple, list)):
            parts.append("%s=%s" % (name, ",".join(str(v) for v in value)))
        elif isinstance(value, bytes):
            parts.append("%s=%s" % (name, value.hex()))
        else:
            parts.append("%s=%d" % (name, value))
    return " ".join(parts)


def field(fields, name):
    for n, v in fields:
        if n == name:
            return v
    raise KeyError(name)
