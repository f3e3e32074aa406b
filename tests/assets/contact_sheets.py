#!/usr/bin/python3
"""Writes PNG contact sheets of the generated pictures for a person to look
at: every tile sheet (frames numbered, shown at 1x and 3x), the Common
pictures, and a table composed from the real sheets: the wall on four
sides, four hands, discards and melds, the clock, the dice and the claim
buttons. It also fails when a sheet is missing or has a size other than its
loader reads, so a broken generator cannot produce an empty artefact.

Usage: contact_sheets.py PROGRAM_DIR OUT_DIR
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = '/usr/share/fonts/truetype/arphic/uming.ttc'
KEY = (255, 0, 255)

# (file, frame width, frame height, pitch)
SHEETS = [('mj_large1024.bmp', 54, 88, 54), ('mj_large800.bmp', 42, 71, 42), ('mj_middle0.bmp', 33, 32, 33),
          ('mj_middle1.bmp', 26, 36, 26), ('mj_middle2.bmp', 33, 32, 33), ('mj_middle3.bmp', 26, 36, 26),
          ('mj_small0.bmp', 23, 22, 22), ('mj_small1.bmp', 16, 27, 17)]


def load(path, key=KEY):
    """A keyed picture as RGBA, the key colour transparent."""
    im = Image.open(path).convert('RGBA')
    if path.endswith('.png'):
        return im
    px = [(0, 0, 0, 0) if p[:3] == key else p for p in im.getdata()]
    im.putdata(px)
    return im


class Sheet:
    def __init__(self, folder, name, w, h, pitch):
        self.im = load(os.path.join(folder, name))
        self.name, self.w, self.h, self.pitch = name, w, h, pitch
        if self.im.width < pitch * 46 + w or self.im.height != h:
            sys.exit(f'{name}: {self.im.size} does not hold 47 frames of {w} x {h} at {pitch}')

    def frame(self, column, height=None):
        x = column * self.pitch
        return self.im.crop((x, 0, x + self.w, height or self.h))


def sheet_page(sheet, out):
    f = ImageFont.truetype(FONT, 12)
    scale = 3
    per_row = 16
    cell_w, cell_h = sheet.w * scale + 8, sheet.h * scale + sheet.h + 26
    rows = (47 + per_row - 1) // per_row
    page = Image.new('RGB', (per_row * cell_w + 8, rows * cell_h + 24), (210, 210, 200))
    d = ImageDraw.Draw(page)
    d.text((6, 4), f'{sheet.name}: 47 frames of {sheet.w} x {sheet.h}, step {sheet.pitch}', font=f, fill=(0, 0, 0))
    for c in range(47):
        x, y = 6 + (c % per_row) * cell_w, 22 + (c // per_row) * cell_h
        fr = sheet.frame(c)
        page.paste(fr.resize((sheet.w * scale, sheet.h * scale), Image.NEAREST), (x, y), fr.resize(
            (sheet.w * scale, sheet.h * scale), Image.NEAREST))
        page.paste(fr, (x, y + sheet.h * scale + 4), fr)
        d.text((x + sheet.w + 4, y + sheet.h * scale + 4), str(c), font=f, fill=(0, 0, 0))
    page.save(out)


def common_page(folder, out):
    f = ImageFont.truetype(FONT, 12)
    names = sorted(n for n in os.listdir(folder) if n.endswith(('.bmp', '.png')))
    pics = []
    for n in names:
        key = KEY
        if n == 'clock_digit.bmp':
            key = (0, 255, 0)
        elif n.startswith('dice') and n.endswith('.bmp'):
            key = (0, 0, 255)
        pics.append((n, load(os.path.join(folder, n), key)))
    width = 1000
    y, x, row_h = 8, 8, 0
    placed = []
    for n, im in pics:
        if x + im.width > width:
            x, y, row_h = 8, y + row_h + 22, 0
        placed.append((n, im, x, y))
        x += max(im.width, 90) + 12
        row_h = max(row_h, im.height)
    page = Image.new('RGB', (width, y + row_h + 30), (120, 120, 120))
    d = ImageDraw.Draw(page)
    for n, im, x, y in placed:
        page.paste(im, (x, y + 14), im)
        d.text((x, y), n, font=f, fill=(255, 255, 255))
    page.save(out)


def table_page(style_dir, common_dir, out):
    """A hand in progress on the 744 x 710 cloth."""
    table = Image.open(os.path.join(style_dir, 'TableCloth0.bmp')).convert('RGBA')
    S = {n: Sheet(style_dir, n, w, h, p) for n, w, h, p in SHEETS}
    back = {n: load(os.path.join(style_dir, n)) for n in
            ('mj_smallback0.bmp', 'mj_smallback1.bmp', 'mj_back0.bmp', 'mj_back1.bmp', 'mj_side0.bmp',
             'mj_side1.bmp', 'mj_side2.bmp')}

    def put(im, x, y):
        table.alpha_composite(im, (int(x), int(y)))

    # Walls: 17 stacks a side, two high (13 and 17 pixel stack steps).
    for k in range(17):
        put(back['mj_smallback1.bmp'], 230 + k * 16, 110)
        put(back['mj_smallback1.bmp'], 230 + k * 16, 104)
        put(back['mj_smallback1.bmp'], 230 + k * 16, 540)
        put(S['mj_small1.bmp'].frame(31 if k == 5 else (k * 3) % 34), 230 + k * 16, 534)
        put(back['mj_smallback0.bmp'], 150, 150 + k * 21)
        put(back['mj_smallback0.bmp'], 150, 144 + k * 21)
        put(back['mj_smallback0.bmp'], 570, 150 + k * 21)
        put(S['mj_small0.bmp'].frame((k * 5) % 34), 570, 144 + k * 21)
    # Own hand (large sheet), 13 standing tiles and the drawn one.
    hand = [0, 1, 2, 13, 14, 15, 22, 23, 24, 27, 27, 31, 32]
    for k, c in enumerate(hand):
        put(S['mj_large1024.bmp'].frame(c, 77), 40 + k * 54, 620)
    put(S['mj_large1024.bmp'].frame(17, 77), 40 + 13 * 54 + 10, 620)
    # Own meld: a pung of 發 taken from the left (crosswise first tile).
    put(S['mj_middle2.bmp'].frame(32), 40, 585 - 4)
    put(S['mj_middle3.bmp'].frame(32), 73, 581)
    put(S['mj_middle3.bmp'].frame(32), 99, 581)
    # The other hands: standing tiles seen from the side and from behind.
    for k in range(13):
        put(back['mj_side0.bmp'], 20, 90 + k * 28)
        put(back['mj_side2.bmp'], 705, 90 + k * 28)
        put(back['mj_side1.bmp'], 180 + k * 26, 20)
    # Top meld: a chow of circles 3-4-5, turned over.
    for k, c in enumerate((13, 12, 11)):
        put(S['mj_middle1.bmp'].frame(c), 540 + k * 26, 58)
    # Discards in front of each seat, in the seat's own orientation.
    for k in range(12):
        col = (k * 7 + 3) % 34
        put(S['mj_middle3.bmp'].frame(col), 270 + (k % 8) * 26, 430 + (k // 8) * 31)
        put(S['mj_middle1.bmp'].frame((col + 5) % 34), 270 + (k % 8) * 26, 200 - (k // 8) * 31)
        put(S['mj_middle0.bmp'].frame((col + 9) % 34), 210 - (k // 8) * 33, 230 + (k % 8) * 25)
        put(S['mj_middle2.bmp'].frame((col + 13) % 34), 500 + (k // 8) * 33, 230 + (k % 8) * 25)
    # Flowers of the left seat.
    for k in range(3):
        put(S['mj_middle0.bmp'].frame(34 + k), 75, 450 + k * 25)
    # Clock with the hand at the own seat and 12 seconds; dice; claim buttons.
    put(load(os.path.join(style_dir, 'clock.bmp')), 340, 300)
    hands = load(os.path.join(style_dir, 'clock_hand.bmp'))
    put(hands.crop((6 * 56, 0, 7 * 56, 56)), 344, 304)
    digits = load(os.path.join(common_dir, 'clock_digit.bmp'), (0, 255, 0))
    put(digits.crop((8, 0, 16, 17)), 364, 324)
    put(digits.crop((16, 0, 24, 17)), 372, 324)
    for k, v in enumerate((3, 5)):
        strip = load(os.path.join(common_dir, f'dice{v + 6 * k}.bmp'), (0, 0, 255))
        put(strip.crop((8 * 106, 0, 9 * 106, 99)), 420 + k * 106, 290)
    bar = [load(os.path.join(style_dir, f'frame0_{n}.bmp')) for n in ('left', 'main', 'right')]
    buttons = Image.open(os.path.join(style_dir, 'PGCHG.png')).convert('RGBA')
    x = 420
    put(bar[0], x, 560)
    x += bar[0].width
    for cell in (4, 3, 1, 0, 2):
        put(bar[1], x, 560)
        put(buttons.crop((cell * 40, 0, cell * 40 + 40, 40)), x + 2, 565)
        x += bar[1].width
    put(bar[2], x, 560)
    table.convert('RGB').save(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for style in ('Classic', 'Ocean'):
        style_dir = os.path.join(root, 'skins', style)
        for n, w, h, p in SHEETS:
            sheet_page(Sheet(style_dir, n, w, h, p), os.path.join(out, f'{style}-{n[:-4]}.png'))
        table_page(style_dir, os.path.join(root, 'skins', 'Common'), os.path.join(out, f'{style}-table.png'))
    common_page(os.path.join(root, 'skins', 'Common'), os.path.join(out, 'Common.png'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
