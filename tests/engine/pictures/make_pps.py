#!/usr/bin/python3
"""Writes ".pps" pictures of every coding and layout with the tools/ encoder,
and next to each the decoded pixel buffer the engine must read back.

Usage: make_pps.py OUTDIR
manifest.txt lines: case coding flags frames width height
<case>.raw is the expected pixel buffer of all frames.
"""
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'pps'))
import ppsenc  # noqa: E402

out = sys.argv[1]
rng = random.Random(1984)
W, H = 70, 5  # 350 pixels: long runs need the two-byte counts
manifest = []


def plane(kind, frame):
    """Pixel data with long runs and literal stretches."""
    n = W * H
    unit = 3 if kind == 'colour' else 1
    data = bytearray()
    i = 0
    while i < n:
        run = rng.choice([1, 2, 3, 70, 200]) if (i + frame) % 2 == 0 else rng.randint(1, 90)
        run = min(run, n - i)
        if rng.random() < 0.5:
            v = bytes(rng.randrange(256) for _ in range(unit))
            data += v * run
        else:
            data += bytes(rng.randrange(256) for _ in range(unit * run))
        i += run
    return bytes(data)


def expected(pixels, alpha, indexed, coding):
    n = W * H
    if coding == 2:
        return bytes(n * (1 if indexed and alpha is None else 2 if indexed else 4))
    if indexed:
        return pixels if alpha is None else bytes(b for p in zip(pixels, alpha) for b in p)
    a = alpha if alpha is not None else b'\xff' * n
    return b''.join(pixels[3 * i:3 * i + 3] + a[i:i + 1] for i in range(n))


def write(case, data, raw, coding, flags, frames):
    with open(os.path.join(out, case + '.pps'), 'wb') as f:
        f.write(data)
    with open(os.path.join(out, case + '.raw'), 'wb') as f:
        f.write(raw)
    manifest.append('%s %d %d %d %d %d' % (case, coding, flags, frames, W, H))


palette = bytes(rng.randrange(256) for _ in range(256 * 3))
for coding in range(1, 7):
    for layout in 'ABCD':
        for zlib1 in ([False, True] if coding == 6 else [False]):
            indexed = layout in 'CD'
            has_alpha = layout in 'BD'
            frames, raw = [], b''
            nframes = 2
            for k in range(nframes):
                pixels = plane('index' if indexed else 'colour', k)
                alpha = plane('alpha', k + 1) if has_alpha else None
                frames.append((pixels, alpha))
                raw += expected(pixels, alpha, indexed, coding)
            delays = [40, 250] if layout in 'AC' else None
            data = ppsenc.encode_pps(frames, W, H, coding, indexed, palette if indexed else None, None,
                                     key=7 if indexed else 0xff00ff, delays=delays,
                                     trailer=0x12345678 if layout == 'D' else None, zlib_plane1=zlib1)
            flags = struct.unpack_from('<I', data, 4)[0]
            write('c%d%s%s' % (coding, layout, 'z' if zlib1 else ''), data, raw, coding, flags, nframes)

# A picture on a global palette, without a key: its key becomes 256.
pixels = plane('index', 0)
data = ppsenc.encode_pps([(pixels, None)], W, H, 3, True, None, 'table', key=None)
write('global', data, pixels, 3, struct.unpack_from('<I', data, 4)[0], 1)
# One that needs 100 colours of the 40-colour palette "short".
data = ppsenc.encode_pps([(pixels, None)], W, H, 3, True, None, 'short', key=None, palette_count=100)
with open(os.path.join(out, 'needs100.pps'), 'wb') as f:
    f.write(data)
# A 300-colour ".quad" and a 40-colour one.
colours = bytes(rng.randrange(256) for _ in range(300 * 3))
with open(os.path.join(out, 'big.quad'), 'wb') as f:
    f.write(ppsenc.encode_quad('table', colours))
with open(os.path.join(out, 'big.quadraw'), 'wb') as f:
    f.write(colours[:768])
with open(os.path.join(out, 'short.quad'), 'wb') as f:
    f.write(ppsenc.encode_quad('short', colours[:120]))

# A magenta-keyed colour picture through the encoder's command line, and
# what it must read back as: B, G, R with alpha 0 under magenta.
from PIL import Image  # noqa: E402
im = Image.new('RGB', (7, 3))
im.putdata([(255, 0, 255) if (x + y) % 3 == 0 else (x * 30, y * 80, 200) for y in range(3) for x in range(7)])
im.save(os.path.join(out, 'keyed.png'))
subprocess.run([sys.executable, os.path.join(os.path.dirname(ppsenc.__file__), 'ppsenc.py'),
                os.path.join(out, 'keyed.png'), os.path.join(out, 'keyed.pps'), '--key', '0xff00ff'], check=True)
with open(os.path.join(out, 'keyed.raw'), 'wb') as f:
    f.write(b''.join(bytes([b, g, r, 0 if (r, g, b) == (255, 0, 255) else 255]) for r, g, b in im.getdata()))

with open(os.path.join(out, 'manifest.txt'), 'w') as f:
    f.write('\n'.join(manifest) + '\n')
