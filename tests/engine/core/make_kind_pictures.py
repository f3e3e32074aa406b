#!/usr/bin/python3
"""Pictures for the entity-kind tests.

Usage: make_kind_pictures.py OUTDIR
anim.gif    ImageMagick, 8 x 6, frames red, lime, blue (one shared colour map),
            delays 10, 20, 5 cs
strip3.pps  the project's encoder, 4 x 4, three frames red, lime, blue, 100 ms each
strip4.pps  4 x 4, four frames, delays 100, 200, 300, 400 ms
zero.pps    4 x 4, two frames whose delays are both 0
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'pps'))
import ppsenc  # noqa: E402

out = sys.argv[1]
subprocess.run(['/usr/bin/convert', '-size', '8x6', '-delay', '10', 'xc:#ff0000', '-delay', '20', 'xc:#00ff00',
                '-delay', '5', 'xc:#0000ff', '+map', os.path.join(out, 'anim.gif')], check=True)

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]


def frames(n):
    # B, G, R per pixel, no alpha.
    return [(bytes([COLOURS[k][2], COLOURS[k][1], COLOURS[k][0]]) * 16, None) for k in range(n)]


for name, n, delays in (('strip3', 3, [100, 100, 100]), ('strip4', 4, [100, 200, 300, 400]),
                        ('zero', 2, [0, 0])):
    with open(os.path.join(out, name + '.pps'), 'wb') as f:
        f.write(ppsenc.encode_pps(frames(n), 4, 4, coding=3, delays=delays))
