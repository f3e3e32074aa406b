"""The wire format, both directions, from the peer's side.

Greeting:  u32 length, bytes ("Hello! Game Channel." and a NUL).
Frame:     u32 n = piece + 56, 13 header words, u32 piece length, piece.
           Header: type (1 message, 2 reply), frame counter, CRC flag, CRC,
           0, 0, message id, chunk, last flag, 0, reply-expected, 0, 0.
           The CRC-32 covers the whole frame with the flag and CRC words zero.
Encoded:   [cipher stage [compression stage [message]]], each stage
           u32 flags, u32 input length, u32 0, u32 0, u32 data length, data.
Message:   six header words (word 1 the code), i32 body length, body.
All words are little-endian.
"""

import struct
import zlib

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

GREETING = b"Hello! Game Channel.\x00"
FRAME_MESSAGE = 1
FRAME_REPLY = 2
CIPHER_AES = 0x100
COMPRESS_ZLIB = 0x400
MAX_PIECE = 4000
HEADER_WORDS = 13
MIN_FRAME = 57


class WireError(Exception):
    """A frame or message that breaks the format."""


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


# ---- messages and stages -------------------------------------------------

def serialize(code, body):
    return struct.pack("<6Ii", 0, code, 0, 0, 0, 0, len(body)) + body


def parse_message(data):
    if len(data) < 28:
        raise WireError("message shorter than its head")
    words = struct.unpack_from("<6Ii", data)
    length = words[6]
    if length < 0 or length > len(data) - 28:
        raise WireError("bad body length %d" % length)
    return words[1], data[28:28 + length]


def stage(flags, input_length, data):
    return struct.pack("<5I", flags, input_length, 0, 0, len(data)) + data


def parse_stage(data):
    if len(data) < 20:
        raise WireError("stage shorter than its head")
    flags, input_length, _, _, data_length = struct.unpack_from("<5I", data)
    return flags, input_length, data_length, data[20:]


def aes_ecb(key, data, encrypt):
    cipher = Cipher(algorithms.AES(key), modes.ECB())
    op = cipher.encryptor() if encrypt else cipher.decryptor()
    return op.update(data) + op.finalize()


def deflate_sync(data):
    """Deflate with a sync flush after every 32 KiB and no end of stream."""
    if not data:
        return b""
    c = zlib.compressobj(-1)
    out = []
    for at in range(0, len(data), 32768):
        out.append(c.compress(data[at:at + 32768]))
        out.append(c.flush(zlib.Z_SYNC_FLUSH))
    return b"".join(out)


def encode(code, body, key, cipher=True, compress=False):
    return encode_plain(serialize(code, body), key, cipher, compress)


def encode_plain(plain, key, cipher=True, compress=False):
    """The stages around an already serialised message."""
    packed = deflate_sync(plain) if compress else b""
    inner = stage(COMPRESS_ZLIB, len(plain), packed) if packed else stage(0, len(plain), plain)
    if not cipher:
        return stage(0, len(inner), inner)
    padded = inner + b"\x00" * (16 - len(inner) % 16)
    return stage(CIPHER_AES, len(inner), aes_ecb(key, padded, True))


def decode(encoded, key, max_message=16 << 20):
    flags, input_length, data_length, rest = parse_stage(encoded)
    if flags:
        if flags != CIPHER_AES or data_length != len(rest) or len(rest) < input_length or len(rest) % 16:
            raise WireError("bad cipher stage")
        inner = aes_ecb(key, rest, False)[:input_length]
    else:
        inner = rest
    flags, input_length, data_length, rest = parse_stage(inner)
    if flags:
        if flags != COMPRESS_ZLIB or data_length != len(rest):
            raise WireError("bad compression stage")
        d = zlib.decompressobj()
        plain = d.decompress(rest, max_message)
    else:
        plain = rest
    return parse_message(plain)


def split_pieces(encoded, max_piece=MAX_PIECE):
    return [encoded[at:at + max_piece] for at in range(0, len(encoded), max_piece)]


# ---- frames --------------------------------------------------------------

def frame(ftype, counter, msg_id, chunk, last, need_reply, piece, crc=True,
          length_word=None, piece_length_word=None, crc_delta=0):
    """One frame; the keyword arguments after crc exist to break it."""
    n = len(piece) + 56 if length_word is None else length_word
    plen = len(piece) if piece_length_word is None else piece_length_word
    words = [ftype, counter, 0, 0, 0, 0, msg_id, chunk, 1 if last else 0, 0, 1 if need_reply else 0, 0, 0]
    raw = bytearray(u32(n) + struct.pack("<13I", *words) + u32(plen) + piece)
    if crc:
        struct.pack_into("<I", raw, 16, (crc32(bytes(raw)) + crc_delta) & 0xFFFFFFFF)
        struct.pack_into("<I", raw, 12, 1)
    return bytes(raw)


def parse_frame(raw, max_piece=MAX_PIECE):
    """raw is the whole frame, length word included. Returns a dict."""
    n = struct.unpack_from("<I", raw)[0]
    if not MIN_FRAME <= n <= max_piece + 56 or len(raw) != n + 4:
        raise WireError("bad frame length %d" % n)
    words = struct.unpack_from("<13I", raw, 4)
    plen = struct.unpack_from("<I", raw, 56)[0]
    if plen != n - 56:
        raise WireError("piece length %d in a frame of %d" % (plen, n))
    if words[2] == 1:
        zeroed = bytearray(raw)
        zeroed[12:20] = b"\x00" * 8
        if crc32(bytes(zeroed)) != words[3]:
            raise WireError("CRC mismatch")
    return {
        "type": words[0], "counter": words[1], "crc": words[2], "id": words[6], "chunk": words[7],
        "last": words[8], "need_reply": words[10], "piece": raw[60:],
    }
