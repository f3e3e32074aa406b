#!/usr/bin/python3
"""Writes the engine's ".pps" pictures and ".quad" palettes.

A ".pps" file is a 32-byte header, a palette part, then frames (a 20-byte
frame header and one or two planes each) and an optional u32 trailer; all
numbers little-endian. Colour planes hold B, G, R units; index and alpha
planes one byte per pixel. Codings: 1 raw decoded layout, 2 no data,
3 run-length planes, 4 run-length plane 1 and zlib alpha, 5 zlib planes,
6 plane 1 by frame flag (0x20 zlib, 1 byte code, else 3-byte code) and zlib
alpha.

Used by the tests and by the asset generator:
    ppsenc.py in.png out.pps [--coding N] [--indexed] [--alpha] [--key K]
              [--zlib-plane1] [--palette-name NAME] [--trailer T]
An animated input (GIF) gives one frame per image with its delay. A colour
picture with --key and without --alpha keys the pixels of that COLORREF
through an alpha plane of 0 and 255.
"""
import argparse
import struct
import sys
import zlib

# Header flags.
KEY, GLOBAL_PALETTE, OWN_PALETTE, ALPHA, DELAYS, TRAILER = 1, 2, 4, 8, 0x10, 0x20
# Frame flags.
F_INDEX, F_ALPHA_PLANE, F_ZLIB = 1, 4, 0x20

MAX_COUNT = 255 * 64 + 63


def rle(data, unit):
    """Run-length codes `data` (bytes, a multiple of `unit` long) with
    control bytes c = n << 2 | op: 0 repeat n, 1 n literals, 2 repeat
    (next * 64 + n), 3 (next * 64 + n) literals."""
    units = [bytes(data[i:i + unit]) for i in range(0, len(data), unit)]
    out = bytearray()
    literals = []

    def count_head(count, short_op, long_op):
        if count < 64:
            out.append(count << 2 | short_op)
        else:
            out.append((count % 64) << 2 | long_op)
            out.append(count // 64)

    def flush():
        while literals:
            take = literals[:MAX_COUNT]
            del literals[:MAX_COUNT]
            count_head(len(take), 1, 3)
            for u in take:
                out.extend(u)

    i = 0
    while i < len(units):
        j = i
        while j < len(units) and units[j] == units[i] and j - i < MAX_COUNT:
            j += 1
        run = j - i
        if run >= 3:
            flush()
            count_head(run, 0, 2)
            out.extend(units[i])
            i = j
        else:
            literals.extend(units[i:j])
            i = j
    flush()
    return bytes(out)


def encode_plane(data, unit, coding, plane, zlib_plane1):
    """Plane 1 (colour or index) or plane 2 (alpha) under a coding."""
    if coding == 5 or (plane == 2 and coding in (4, 6)) or (plane == 1 and coding == 6 and zlib_plane1):
        return zlib.compress(bytes(data), 9)
    return rle(data, unit)


def encode_frame(pixels, alpha, indexed, coding, delay, zlib_plane1):
    """pixels: B, G, R bytes (or index bytes); alpha: bytes or None."""
    flags = (F_INDEX if indexed else 0) | (F_ALPHA_PLANE if alpha is not None else 0)
    n = len(pixels) // (1 if indexed else 3)
    if indexed:
        decoded = bytes(pixels) if alpha is None else bytes(b for pair in zip(pixels, alpha) for b in pair)
    else:
        a = alpha if alpha is not None else bytes([255]) * n
        decoded = b''.join(bytes(pixels[3 * i:3 * i + 3]) + bytes([a[i]]) for i in range(n))
    if coding == 1:
        plane1, plane2 = decoded, b''
    elif coding == 2:
        plane1, plane2 = b'', b''
    else:
        if coding == 6 and zlib_plane1:
            flags |= F_ZLIB
        plane1 = encode_plane(pixels, 1 if indexed else 3, coding, 1, zlib_plane1)
        plane2 = encode_plane(alpha, 1, coding, 2, False) if alpha is not None else b''
    head = struct.pack('<HHIIII', flags, 0, delay, len(plane1), len(plane2), len(decoded))
    return head + plane1 + plane2, len(decoded)


def encode_pps(frames, width, height, coding=3, indexed=False, palette=None, palette_name=None,
               key=None, delays=None, trailer=None, zlib_plane1=False, alpha_flag=None, palette_count=None):
    """frames: list of (pixels, alpha or None). palette: R, G, B bytes for an
    own palette; palette_name: a global palette instead, of which the picture
    uses palette_count colours."""
    flags = 0
    has_alpha = any(a is not None for _, a in frames)
    if alpha_flag if alpha_flag is not None else has_alpha:
        flags |= ALPHA
    if key is not None:
        flags |= KEY
    if palette_name is not None:
        flags |= GLOBAL_PALETTE
    elif palette is not None:
        flags |= OWN_PALETTE
    if delays is not None:
        flags |= DELAYS
    if trailer is not None:
        flags |= TRAILER
    body = bytearray()
    total = 0
    for k, (pixels, alpha) in enumerate(frames):
        delay = delays[k] if delays is not None else 0
        data, size = encode_frame(pixels, alpha, indexed, coding, delay, zlib_plane1)
        body += data
        total += size
    count = len(palette) // 3 if palette is not None else (palette_count or 0)
    header = b'pps' + struct.pack('<BIHHHHIIIHH', coding, flags, len(frames), width, height, 0,
                                  key if key is not None else 0, total, 0, count, 0)
    out = bytearray(header)
    if palette_name is not None:
        out += palette_name.encode('gbk')[:31].ljust(32, b'\0')
    elif palette is not None:
        out += bytes(palette)
    out += body
    if trailer is not None:
        out += struct.pack('<I', trailer)
    return bytes(out)


def encode_quad(name, colours):
    """colours: R, G, B bytes; the count field may claim more than given."""
    return name.encode('gbk')[:31].ljust(32, b'\0') + struct.pack('<H', len(colours) // 3) + bytes(colours)


def frames_from_image(path, indexed, alpha):
    from PIL import Image, ImageSequence
    im = Image.open(path)
    frames, delays, palette = [], [], None
    for frame in ImageSequence.Iterator(im):
        delays.append(frame.info.get('duration', 0))
        if indexed:
            p = frame if frame.mode == 'P' else frame.convert('RGB').quantize(256)
            palette = p.getpalette()[:768] if palette is None else palette
            a = frame.convert('RGBA').getchannel('A').tobytes() if alpha else None
            frames.append((p.tobytes(), a))
        else:
            rgba = frame.convert('RGBA')
            r, g, b, a = rgba.split()
            bgr = Image.merge('RGB', (b, g, r)).tobytes()
            frames.append((bgr, a.tobytes() if alpha else None))
    return im.size, frames, delays, palette


def key_plane(bgr, key):
    """A colour picture keyed by a COLORREF (0x00BBGGRR) carries its key as
    an alpha plane of 0 under the key colour and 255 elsewhere, without the
    alpha flag: a colour frame without an alpha plane reads as opaque."""
    unit = bytes([(key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF])
    return bytes(0 if bgr[i:i + 3] == unit else 255 for i in range(0, len(bgr), 3))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('input')
    ap.add_argument('output')
    ap.add_argument('--coding', type=int, default=3, choices=range(1, 7))
    ap.add_argument('--indexed', action='store_true')
    ap.add_argument('--alpha', action='store_true')
    ap.add_argument('--key', type=lambda s: int(s, 0))
    ap.add_argument('--zlib-plane1', action='store_true')
    ap.add_argument('--palette-name')
    ap.add_argument('--trailer', type=lambda s: int(s, 0))
    args = ap.parse_args()
    (w, h), frames, delays, palette = frames_from_image(args.input, args.indexed, args.alpha)
    alpha_flag = None
    if args.key is not None and not args.indexed and not args.alpha:
        frames = [(bgr, key_plane(bgr, args.key)) for bgr, _ in frames]
        alpha_flag = False
    data = encode_pps(frames, w, h, args.coding, args.indexed,
                      palette if args.indexed and not args.palette_name else None, args.palette_name,
                      args.key, delays if len(frames) > 1 else None, args.trailer, args.zlib_plane1,
                      alpha_flag=alpha_flag)
    with open(args.output, 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
